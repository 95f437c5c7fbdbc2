# Application core: start-up, router, main window, settings, platform utilities, log, icons, debug console.
list(APPEND KELMOR_CPP_SOURCES
    src/native/Singleton.h
    src/native/Startup.h src/native/Startup.cpp
    src/native/SettingsStore.h src/native/SettingsStore.cpp
    src/native/Tools.h src/native/Tools.cpp
    src/native/AndroidPermissions.h src/native/AndroidPermissions.cpp
    src/native/Log.h src/native/Log.cpp
)
list(APPEND KELMOR_QML_SINGLETONS
    src/qml/views/components/Router.qml
    src/qml/views/Def.qml
    src/qml/views/IconsDef.qml
)
list(APPEND KELMOR_QML_FILES
    src/qml/Main.qml
    src/qml/views/components/Router.qml
    src/qml/views/Login.qml
    src/qml/views/Home.qml
    src/qml/views/Def.qml
    src/qml/views/IconsDef.qml
    src/qml/views/Debug.qml
)
list(APPEND KELMOR_JS_FILES
    src/api/index.js
)

# Backend base URL compiled in as the default; KELMOR_API_BASE_URL in the environment
# overrides it at run time.
set(KELMOR_API_BASE_URL "https://api.kelmor.local:8001/v1" CACHE STRING "Default backend base URL")
set_property(SOURCE src/native/Tools.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS "KELMOR_DEFAULT_API_BASE_URL=\"${KELMOR_API_BASE_URL}\"")

# The icon font is generated from the Material Icons font packaged by Debian: the table
# src/qml/font/icons.map says which glyph goes to which code point.
set(KELMOR_ICON_SOURCE_FONT
    /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf
    CACHE FILEPATH "Icon font the program's icon font is built from")
# Debian's interpreter carries python3-fonttools; another python3 earlier on PATH may not.
find_program(KELMOR_FONT_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT KELMOR_FONT_PYTHON)
    find_program(KELMOR_FONT_PYTHON NAMES python3 REQUIRED)
endif()
execute_process(COMMAND ${KELMOR_FONT_PYTHON} -c "import fontTools"
    RESULT_VARIABLE kelmor_fonttools_missing OUTPUT_QUIET ERROR_QUIET)
if(kelmor_fonttools_missing)
    message(FATAL_ERROR "${KELMOR_FONT_PYTHON} cannot import fontTools: run scripts/setup.sh (python3-fonttools)")
endif()
if(NOT EXISTS ${KELMOR_ICON_SOURCE_FONT})
    message(FATAL_ERROR "${KELMOR_ICON_SOURCE_FONT} is missing: run scripts/setup.sh (fonts-material-design-icons-iconfont)")
endif()
set(kelmor_icon_font ${CMAKE_BINARY_DIR}/generated/src/qml/font/icons.ttf)
set(kelmor_icon_font_command ${KELMOR_FONT_PYTHON} ${CMAKE_SOURCE_DIR}/tools/iconfont/make_icon_font.py
    ${KELMOR_ICON_SOURCE_FONT} ${CMAKE_SOURCE_DIR}/src/qml/font/icons.map ${kelmor_icon_font})
# Made once at configure time as well: the module copies its resources while it is configured.
if(NOT EXISTS ${kelmor_icon_font})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated/src/qml/font)
    execute_process(COMMAND ${kelmor_icon_font_command} COMMAND_ERROR_IS_FATAL ANY)
endif()
add_custom_command(
    OUTPUT ${kelmor_icon_font}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/src/qml/font
    COMMAND ${kelmor_icon_font_command}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/iconfont/make_icon_font.py
            ${CMAKE_SOURCE_DIR}/src/qml/font/icons.map ${KELMOR_ICON_SOURCE_FONT}
    COMMENT "Generating the icon font"
    VERBATIM)
set_source_files_properties(${kelmor_icon_font} PROPERTIES
    GENERATED TRUE QT_RESOURCE_ALIAS src/qml/font/icons.ttf)
list(APPEND KELMOR_RESOURCE_FILES ${kelmor_icon_font})
