# Scale link: serial port manager, transmitter protocol and the weight panel.
list(APPEND KELMOR_CPP_SOURCES
    src/native/SerialPortManager.h src/native/SerialPortManager.cpp
)
list(APPEND KELMOR_JS_FILES
    src/protocol/WeighProtocol.js
)
list(APPEND KELMOR_QML_FILES
    src/qml/views/components/WeightDisplay.qml
)
