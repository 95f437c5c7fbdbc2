# Diagnostic windows of the serial port manager, the HTTP client, the API layer, the settings
# store and the router. Registered in the module; nothing in the program opens them.
list(APPEND KELMOR_QML_FILES
    src/qml/test/SerialPortManagerTest.qml
    src/qml/test/NetworkTest.qml
    src/qml/test/SettingsStoreTest.qml
    src/qml/test/RouterTest.qml
    src/qml/test/RouterDualModeTest.qml
    src/qml/test/ApiTest.qml
)
