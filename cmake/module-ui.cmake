# Shared UI components: painted rectangle and QR code, keypads, keyboards, confirmation dialog.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)

list(APPEND KELMOR_CPP_SOURCES
    src/native/CustomRectangle.h src/native/CustomRectangle.cpp
    src/native/QrCodeItem.h src/native/QrCodeItem.cpp
)
list(APPEND KELMOR_QML_FILES
    src/qml/views/components/NumericKeypad.qml
    src/qml/views/components/NumericKeypadPopup.qml
    src/qml/views/components/AlphabetKeyboard.qml
    src/qml/views/components/AlphabetKeyboardPopup.qml
    src/qml/views/components/ConfirmDialog.qml
)
list(APPEND KELMOR_JS_FILES
    src/qml/views/components/popupPlacement.js
)
list(APPEND KELMOR_LINK_LIBRARIES PkgConfig::QRENCODE)
