import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// Small pill button of a goods-table row. Only the fill changes while it is held down.
Button {
    id: root

    property color fill: "#f3f4f6"
    property color pressedFill: "#e5e7eb"
    property color borderColor: Material.dividerColor
    property bool bordered: true
    property color labelColor: Material.foreground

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
