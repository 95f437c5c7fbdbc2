import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// One row of a goods table: name, picture cell, weight and a group of row buttons, over a
// click area that selects the row. The texts take no clicks; the buttons take their own.
Rectangle {
    id: root

    property int index: -1
    property string name
    property string weight
    property var columns: []
    property bool selected: false

    // What the picture column shows, laid into its cell.
    property alias photoContent: photoCell.data
    // The row buttons, centred as a group in the last cell.
    default property alias actions: actionRow.data

    signal clicked()

    function _columnWidth(i) {
        return columns && columns.length > i && columns[i].width > 0 ? columns[i].width : 0
    }

    height: 56
    color: Material.background

    Rectangle {
        objectName: "selectionOverlay"
        anchors.fill: parent
        radius: 6
        color: "#ffffff"
        opacity: root.selected ? 0.14 : 0
        border.width: root.selected ? 2 : 0
        border.color: root.selected ? root.Material.primary : "transparent"
    }

    MouseArea {
        objectName: "rowClickArea"
        anchors.fill: parent
        onClicked: root.clicked()
    }

    Row {
        anchors.fill: parent
        spacing: 0

        Item {
            width: root._columnWidth(0)
            height: parent.height
            Text {
                objectName: "nameText"
                textFormat: Text.PlainText
                anchors.fill: parent
                anchors.leftMargin: 12
                text: root.name
                font.pixelSize: 14
                color: root.Material.foreground
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
        Item {
            id: photoCell
            objectName: "photoCell"
            width: root._columnWidth(1)
            height: parent.height
        }
        Item {
            width: root._columnWidth(2)
            height: parent.height
            Text {
                objectName: "weightText"
                textFormat: Text.PlainText
                anchors.fill: parent
                anchors.rightMargin: 12
                text: root.weight
                font.pixelSize: 14
                color: root.Material.foreground
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
        Item {
            objectName: "actionCell"
            width: Math.max(0, root.width - root._columnWidth(0) - root._columnWidth(1) - root._columnWidth(2))
            height: parent.height
            Row {
                id: actionRow
                anchors.centerIn: parent
                spacing: 8
            }
        }
    }
}
