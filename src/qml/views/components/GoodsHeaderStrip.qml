import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// Header strip of a goods table: one cell per column record {title, width}; a width of 0 or
// less takes what the other cells leave.
Rectangle {
    id: root

    property var columns: []

    function _fixedWidth() {
        let sum = 0
        for (let i = 0; i < columns.length; ++i) {
            if (columns[i].width > 0)
                sum += columns[i].width
        }
        return sum
    }

    implicitHeight: 44
    radius: 8
    color: Material.dialogColor
    border.width: 1
    border.color: Material.dividerColor

    Row {
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: root.columns

            Item {
                id: cell
                required property var modelData
                required property int index
                objectName: "headerCell" + index
                width: modelData.width > 0 ? modelData.width : Math.max(0, root.width - root._fixedWidth())
                height: root.height

                Text {
                    anchors.fill: parent
                    // The first column reads from the left, the weight column from the right,
                    // as the cells of the rows do.
                    anchors.leftMargin: cell.index === 0 ? 12 : 0
                    anchors.rightMargin: cell.index === 2 ? 12 : 0
                    text: cell.modelData.title
                    font.pixelSize: 14
                    font.bold: true
                    color: root.Material.foreground
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: cell.index === 0 ? Text.AlignLeft
                                         : (cell.index === 2 ? Text.AlignRight : Text.AlignHCenter)
                    elide: Text.ElideRight
                }
            }
        }
    }
}
