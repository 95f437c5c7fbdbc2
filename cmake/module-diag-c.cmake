# Diagnostic windows of the serial port manager, the HTTP client, the API layer, the settings
# store and the router. Registered in the module; nothing in the program opens them.
list(APPEND KELMOR_QML_FILES
    src/qml/test/SerialPortManagerTest.qml
)
