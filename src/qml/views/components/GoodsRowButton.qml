import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// Small pill button of a goods-table row. Only the fill changes while it is held down.
// `kind` picks one of the goods tables' row buttons, with its label and colours.
Button {
    id: root

    property string kind: "edit"
    readonly property var _look: ({
        "weigh": { text: "称重", fill: "#ffedd5", pressedFill: "#fed7aa", border: "#fdba74", label: "#9a3412" },
        "accumulate": { text: "累加", fill: "#dcfce7", pressedFill: "#bbf7d0", border: "#bbf7d0", label: "#14532d" },
        "edit": { text: "修改", fill: "#f3f4f6", pressedFill: "#e5e7eb", border: "", label: "" },
        "print": { text: "打印", fill: "", pressedFill: "#1d4ed8", border: null, label: "white" }
    })[kind] || ({ text: "", fill: "#f3f4f6", pressedFill: "#e5e7eb", border: "", label: "" })

    property color fill: _look.fill ? _look.fill : Material.primary
    property color pressedFill: _look.pressedFill
    property color borderColor: _look.border ? _look.border : Material.dividerColor
    property bool bordered: _look.border !== null
    property color labelColor: _look.label ? _look.label : Material.foreground

    text: _look.text
    implicitWidth: 56
    implicitHeight: 28
    padding: 0
    // The style's insets would shrink the pill inside the button.
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0

    contentItem: Text {
        text: root.text
        font.pixelSize: 12
        color: root.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        objectName: "buttonFill"
        radius: 14
        color: root.down ? root.pressedFill : root.fill
        border.width: root.bordered ? 1 : 0
        border.color: root.bordered ? root.borderColor : "transparent"
    }
}
