import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import "popupPlacement.js" as Placement

// The letter keyboard in a non-modal pop-up. Its text and the keyboard's are kept equal in
// both directions for the pop-up's whole life: the host writes the field's text here before
// opening and copies every change back.
Popup {
    id: popup

    signal keyPressed(string key)
    signal backspacePressed()
    signal confirmPressed()
    signal letterPressed(string letter)

    property string text: ""
    property bool autoInput: true
    property bool uppercase: true
    property string backspaceText: "⌫"
    property string confirmText: "↩"
    property real cardRadius: 10
    property color cardColor: Material.background
    property color cardBorderColor: Material.dividerColor
    property int cardBorderWidth: 1
    property real buttonRadius: 8
    property real keySpacing: 8
    property int buttonWidth: 64
    property int buttonHeight: 56

    function openBelow(item) {
        Placement.openBelow(popup, item, item ? item.Window.window : null)
    }

    // Not a binding: the keyboard's own edits would replace it.
    onTextChanged: {
        if (keyboard.text !== text)
            keyboard.text = text
    }

    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Item {}

    contentItem: AlphabetKeyboard {
        id: keyboard
        objectName: "keyboard"
        autoInput: popup.autoInput
        uppercase: popup.uppercase
        backspaceText: popup.backspaceText
        confirmText: popup.confirmText
        cardRadius: popup.cardRadius
        cardColor: popup.cardColor
        cardBorderColor: popup.cardBorderColor
        cardBorderWidth: popup.cardBorderWidth
        buttonRadius: popup.buttonRadius
        keySpacing: popup.keySpacing
        buttonWidth: popup.buttonWidth
        buttonHeight: popup.buttonHeight
        onKeyPressed: key => popup.keyPressed(key)
        onBackspacePressed: popup.backspacePressed()
        onConfirmPressed: popup.confirmPressed()
        onLetterPressed: letter => popup.letterPressed(letter)
        onTextChanged: {
            if (popup.text !== text)
                popup.text = text
        }
        Component.onCompleted: text = popup.text
    }
}
