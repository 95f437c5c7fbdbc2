import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// On-screen letter keys in three staggered rows, with backspace and confirm. Every key emits
// keyPressed and then one typed signal; only after both does it edit text (while autoInput).
Control {
    id: keyboard

    signal keyPressed(string key)
    signal backspacePressed()
    signal confirmPressed()
    signal letterPressed(string letter)

    property string text: ""
    property bool autoInput: true
    property bool uppercase: true
    property string backspaceText: "⌫"
    property string confirmText: "↩"
    property real keySpacing: 8
    property int buttonWidth: 64
    property int buttonHeight: 56
    property real cardRadius: 10
    property color cardColor: Material.background
    property color cardBorderColor: Material.dividerColor
    property int cardBorderWidth: 1
    property real buttonRadius: 8
    property int keyFontPixelSize: 20
    property color keyButtonColor: "#e9f3ff"
    property color keyButtonDownColor: Qt.darker(keyButtonColor, 1.08)
    property color keyTextColor: "#2b4c66"
    property color backspaceButtonColor: "#ffd7c2"
    property color backspaceButtonDownColor: Qt.darker(backspaceButtonColor, 1.12)
    property color backspaceTextColor: "#7a3b1f"
    property color confirmButtonColor: "#a7f0c2"
    property color confirmButtonDownColor: Qt.darker(confirmButtonColor, 1.12)
    property color confirmTextColor: "#1f5b3a"

    readonly property var _row1: ["Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"]
    readonly property var _row2: ["A", "S", "D", "F", "G", "H", "J", "K", "L"]
    readonly property var _row3: ["Z", "X", "C", "V", "B", "N", "M"]

    function pressKey(key) {
        const raw = (key === null || key === undefined) ? key : String(key)
        const k = _normalizeKey(raw)
        keyPressed(k)
        if (k === "backspace")
            backspacePressed()
        else if (k === "confirm")
            confirmPressed()
        else
            letterPressed(k)
        _applyKey(raw)
    }

    function _normalizeKey(key) {
        if (key === null || key === undefined)
            return ""
        const s = String(key)
        const lower = s.toLowerCase()
        if (lower === "backspace" || lower === "confirm")
            return lower
        return uppercase ? s.toUpperCase() : lower
    }

    function _applyKey(key) {
        if (!autoInput)
            return
        const k = _normalizeKey(key)
        if (k === "backspace") {
            if (text.length > 0)
                text = text.slice(0, -1)
        } else if (k !== "confirm" && k !== "") {
            text = text + k
        }
    }

    padding: 12
    Material.elevation: 6
    // Row 1 sets the width; rows 2 and 3 are narrowed to it by their layouts.
    implicitWidth: 10 * buttonWidth + 9 * keySpacing + leftPadding + rightPadding
    implicitHeight: topPadding + bottomPadding + 2 * keySpacing + 3 * buttonHeight

    background: Rectangle {
        radius: keyboard.cardRadius
        color: keyboard.cardColor
        border.color: keyboard.cardBorderColor
        border.width: keyboard.cardBorderWidth
    }

    Component {
        id: keyDelegate

        Button {
            id: key
            required property string modelData
            readonly property bool isBackspace: modelData === "backspace"
            readonly property bool isConfirm: modelData === "confirm"

            objectName: "key_" + modelData
            flat: true
            hoverEnabled: false
            // The style's insets would shrink the background inside the key.
            topInset: 0
            bottomInset: 0
            leftInset: 0
            rightInset: 0
            // Fill lets the layout narrow the keys of the staggered rows to the card's width;
            // in a wider host they keep their preferred width.
            Layout.fillWidth: true
            Layout.preferredWidth: keyboard.buttonWidth
            Layout.maximumWidth: keyboard.buttonWidth
            Layout.preferredHeight: keyboard.buttonHeight
            text: isBackspace ? keyboard.backspaceText
                : isConfirm ? keyboard.confirmText
                : keyboard._normalizeKey(modelData)
            onClicked: keyboard.pressKey(modelData)

            background: Rectangle {
                radius: keyboard.buttonRadius
                border.color: Qt.rgba(1, 1, 1, 0.35)
                border.width: 1
                color: key.isBackspace ? (key.pressed ? keyboard.backspaceButtonDownColor : keyboard.backspaceButtonColor)
                     : key.isConfirm ? (key.pressed ? keyboard.confirmButtonDownColor : keyboard.confirmButtonColor)
                     : (key.pressed ? keyboard.keyButtonDownColor : keyboard.keyButtonColor)
            }

            contentItem: Text {
                text: key.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.bold: true
                font.pixelSize: keyboard.keyFontPixelSize
                color: key.isBackspace ? keyboard.backspaceTextColor
                     : key.isConfirm ? keyboard.confirmTextColor
                     : keyboard.keyTextColor
            }
        }
    }

    // A row is never wider than it asks to be: in a host wider than the card it stays centred
    // and its keys keep their preferred size.
    contentItem: ColumnLayout {
        spacing: keyboard.keySpacing

        RowLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            Layout.alignment: Qt.AlignHCenter
            spacing: keyboard.keySpacing
            Repeater {
                model: keyboard._row1
                delegate: keyDelegate
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            Layout.alignment: Qt.AlignHCenter
            spacing: keyboard.keySpacing
            Item { Layout.fillWidth: true; Layout.preferredWidth: (keyboard.buttonWidth + keyboard.keySpacing) / 2; Layout.maximumWidth: Layout.preferredWidth }
            Repeater {
                model: keyboard._row2
                delegate: keyDelegate
            }
            Item { Layout.fillWidth: true; Layout.preferredWidth: (keyboard.buttonWidth + keyboard.keySpacing) / 2; Layout.maximumWidth: Layout.preferredWidth }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            Layout.alignment: Qt.AlignHCenter
            spacing: keyboard.keySpacing
            Item { Layout.fillWidth: true; Layout.preferredWidth: keyboard.buttonWidth + keyboard.keySpacing; Layout.maximumWidth: Layout.preferredWidth }
            Repeater {
                model: keyboard._row3.concat(["backspace", "confirm"])
                delegate: keyDelegate
            }
        }
    }
}
