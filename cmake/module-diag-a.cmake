# Diagnostic windows of the keypads and keyboards, the painted items, the icon font and a bare
# layout. Registered in the module; nothing in the program opens them.
list(APPEND KELMOR_QML_FILES
    src/qml/test/UITest.qml
)
