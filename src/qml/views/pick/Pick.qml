import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelmor

// Picking scenario page: the live weight above the picking tasks, and the goods of a task at
// the right. Tasks and goods are sample rows.
Item {
    id: root
    objectName: "pickPage"

    property SerialPortManager serialPort: null
    property real scaleWeight: 0
    property bool scaleStable: false
    property bool scaleOverload: false
    property int spacing: 8
    property int leftPreferredWidth: 520
    property int rightPreferredWidth: 820

    RowLayout {
        anchors.fill: parent
        spacing: root.spacing

        ColumnLayout {
            Layout.preferredWidth: root.leftPreferredWidth
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: root.spacing

            WeightDisplay {
                objectName: "weightDisplay"
                Layout.fillWidth: true
                Layout.preferredHeight: 170
                Layout.minimumHeight: 160
                Layout.maximumHeight: 180
                serialPort: root.serialPort
                weightValue: root.scaleWeight
                stable: true
                stableText: root.scaleOverload ? "超载" : (root.scaleStable ? "稳定" : "不稳定")
                badgeColor: root.scaleOverload ? "#E53935" : (root.scaleStable ? "#2ECC71" : "#F39C12")
                tareButtonColor: "#F39C12"
            }
            PickList {
                objectName: "pickList"
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
        PickDetail {
            objectName: "pickDetail"
            Layout.preferredWidth: root.rightPreferredWidth
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
