# Application core: start-up, router, main window, settings, platform utilities, log, icons, debug console.
list(APPEND KELMOR_CPP_SOURCES
    src/native/Singleton.h
    src/native/Startup.h src/native/Startup.cpp
)
list(APPEND KELMOR_QML_SINGLETONS
    src/qml/views/components/Router.qml
)
list(APPEND KELMOR_QML_FILES
    src/qml/Main.qml
    src/qml/views/components/Router.qml
    src/qml/views/Login.qml
    src/qml/views/Home.qml
)
list(APPEND KELMOR_JS_FILES
    src/api/index.js
)
