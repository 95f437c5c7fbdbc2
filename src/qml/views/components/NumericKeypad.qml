import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor

// On-screen number keys. Holds no value: every key emits keyPressed and then one typed
// signal; the host keeps and edits the text.
Control {
    id: keypad

    signal keyPressed(string key)
    signal numberPressed(int number)
    signal dotPressed()
    signal backspacePressed()

    property int columns: 3
    readonly property int rows: 4
    property real keySpacing: 8
    property int buttonWidth: 96
    property int buttonHeight: 72
    property real cardRadius: 10
    property color cardColor: Material.background
    property color cardBorderColor: Material.dividerColor
    property int cardBorderWidth: 1
    property real buttonRadius: 6
    property int numberFontPixelSize: 28
    property int actionFontPixelSize: 18
    property color numberButtonColor: "#cfe8ff"
    property color numberButtonDownColor: Qt.darker(numberButtonColor, 1.08)
    property color numberTextColor: "#25597a"
    property color actionLeftButtonColor: "#caa0e8"
    property color actionLeftButtonDownColor: Qt.darker(actionLeftButtonColor, 1.10)
    property color actionLeftTextColor: "white"
    property color actionRightButtonColor: "#67d6a0"
    property color actionRightButtonDownColor: Qt.darker(actionRightButtonColor, 1.10)
    property color actionRightTextColor: "white"
    property color buttonBorderColor: Qt.rgba(1, 1, 1, 0.35)
    property int buttonBorderWidth: 1
    property string dotText: "."
    property string backspaceText: _iconFontReady ? iconChar(_backspaceIconCode) : "<-"

    // The icon set may come without names; the code point is the same either way.
    readonly property int _backspaceIconCode: (typeof IconsDef !== "undefined" && IconsDef
                                               && IconsDef.Type
                                               && IconsDef.Type.BackSpaceQWERTY !== undefined)
                                              ? IconsDef.Type.BackSpaceQWERTY : 0xe750
    readonly property var _keys: ["7", "8", "9", "4", "5", "6", "1", "2", "3", ".", "0", "backspace"]
    readonly property bool _iconFontReady: iconFont.status === FontLoader.Ready

    function iconChar(code) {
        return String.fromCharCode(code)
    }

    function pressKey(key) {
        if (key === null || key === undefined)
            return
        const k = String(key)
        keyPressed(k)
        if (k === ".") {
            dotPressed()
        } else if (k === "backspace") {
            backspacePressed()
        } else {
            const number = parseInt(k, 10)
            if (!isNaN(number))
                numberPressed(number)
        }
    }

    padding: 12
    Material.elevation: 6
    implicitWidth: columns * buttonWidth + (columns - 1) * keySpacing + leftPadding + rightPadding
    implicitHeight: rows * buttonHeight + (rows - 1) * keySpacing + topPadding + bottomPadding

    FontLoader {
        id: iconFont
        source: "../../font/icons.ttf"
    }

    background: Rectangle {
        radius: keypad.cardRadius
        color: keypad.cardColor
        border.color: keypad.cardBorderColor
        border.width: keypad.cardBorderWidth
    }

    contentItem: GridLayout {
        columns: keypad.columns
        columnSpacing: keypad.keySpacing
        rowSpacing: keypad.keySpacing

        Repeater {
            model: keypad._keys

            Button {
                id: key
                required property string modelData
                readonly property bool isDot: modelData === "."
                readonly property bool isBackspace: modelData === "backspace"

                objectName: "key_" + modelData
                flat: true
                hoverEnabled: false
                // The style's insets would shrink the background inside the key.
                topInset: 0
                bottomInset: 0
                leftInset: 0
                rightInset: 0
                Layout.preferredWidth: keypad.buttonWidth
                Layout.preferredHeight: keypad.buttonHeight
                text: isDot ? keypad.dotText : isBackspace ? keypad.backspaceText : modelData
                onClicked: keypad.pressKey(modelData)

                background: Rectangle {
                    radius: keypad.buttonRadius
                    border.color: keypad.buttonBorderColor
                    border.width: keypad.buttonBorderWidth
                    color: key.isDot ? (key.pressed ? keypad.actionLeftButtonDownColor : keypad.actionLeftButtonColor)
                         : key.isBackspace ? (key.pressed ? keypad.actionRightButtonDownColor : keypad.actionRightButtonColor)
                         : (key.pressed ? keypad.numberButtonDownColor : keypad.numberButtonColor)
                }

                contentItem: Text {
                    text: key.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.bold: true
                    font.pixelSize: key.isDot || key.isBackspace ? keypad.actionFontPixelSize
                                                                 : keypad.numberFontPixelSize
                    font.family: key.isBackspace && keypad._iconFontReady ? iconFont.name : ""
                    color: key.isDot ? keypad.actionLeftTextColor
                         : key.isBackspace ? keypad.actionRightTextColor
                         : keypad.numberTextColor
                }
            }
        }
    }
}
