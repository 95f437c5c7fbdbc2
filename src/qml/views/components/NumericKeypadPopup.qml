import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelmor
import "popupPlacement.js" as Placement

// The numeric keypad in a non-modal pop-up with a close button; hosts open it next to a
// read-only field with openBelow() and commit their edit on closed.
Popup {
    id: popup

    signal keyPressed(string key)
    signal numberPressed(int number)
    signal dotPressed()
    signal backspacePressed()

    property string dotText: "."
    property string backspaceText: _iconFontReady ? keypad.iconChar(_backspaceIconCode) : "<-"
    property real cardRadius: 10
    property color cardColor: Material.background
    property color cardBorderColor: Material.dividerColor
    property int cardBorderWidth: 1
    property real buttonRadius: 6
    property int buttonWidth: 96
    property int buttonHeight: 72
    property real keySpacing: 8

    readonly property int _backspaceIconCode: keypad._backspaceIconCode
    readonly property int _closeIconCode: (typeof IconsDef !== "undefined" && IconsDef
                                           && IconsDef.Type
                                           && IconsDef.Type.BackToWindow !== undefined)
                                          ? IconsDef.Type.BackToWindow : 0xe73f
    readonly property bool _iconFontReady: iconFont.status === FontLoader.Ready

    function openBelow(item) {
        Placement.openBelow(popup, item, item ? item.Window.window : null)
    }

    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    FontLoader {
        id: iconFont
        source: "../../font/icons.ttf"
    }

    background: Item {}

    contentItem: Item {
        implicitWidth: keypad.implicitWidth
        implicitHeight: keypad.implicitHeight

        NumericKeypad {
            id: keypad
            objectName: "keypad"
            anchors.fill: parent
            dotText: popup.dotText
            backspaceText: popup.backspaceText
            cardRadius: popup.cardRadius
            cardColor: popup.cardColor
            cardBorderColor: popup.cardBorderColor
            cardBorderWidth: popup.cardBorderWidth
            buttonRadius: popup.buttonRadius
            buttonWidth: popup.buttonWidth
            buttonHeight: popup.buttonHeight
            keySpacing: popup.keySpacing
            onKeyPressed: key => popup.keyPressed(key)
            onNumberPressed: number => popup.numberPressed(number)
            onDotPressed: popup.dotPressed()
            onBackspacePressed: popup.backspacePressed()
        }

        ToolButton {
            id: closeButton
            objectName: "closeButton"
            width: 32
            height: 32
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: -20
            anchors.rightMargin: -20
            z: 20
            hoverEnabled: true
            display: AbstractButton.IconOnly
            onClicked: popup.close()

            contentItem: Text {
                text: popup._iconFontReady ? keypad.iconChar(popup._closeIconCode) : "×"
                font.family: popup._iconFontReady ? iconFont.name : ""
                font.pixelSize: 16
                font.bold: true
                color: "#4B5563"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }

            background: Rectangle {
                radius: 8
                color: closeButton.pressed ? Qt.rgba(0, 0, 0, 0.10) : Qt.rgba(1, 1, 1, 0.80)
                border.width: 1
                border.color: Qt.rgba(0, 0, 0, 0.12)
            }
        }
    }
}
