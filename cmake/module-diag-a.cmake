# Diagnostic windows of the keypads and keyboards, the painted items, the icon font and a bare
# layout. Registered in the module; nothing in the program opens them.
list(APPEND KELMOR_QML_FILES
    src/qml/test/NumericKeypadTest.qml
    src/qml/test/NumericKeypadPopupTest.qml
    src/qml/test/AlphabetKeyboardTest.qml
    src/qml/test/AlphabetKeyboardPopupTest.qml
    src/qml/test/CustomRectangleTest.qml
    src/qml/test/QrCodeItemTest.qml
    src/qml/test/IconsTest.qml
    src/qml/test/UITest.qml
)
