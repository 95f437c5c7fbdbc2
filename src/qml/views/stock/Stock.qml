import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelmor

// Stock scenario page: the weight panel over the stock lines on the left, the stock cards on
// the right. A pressed card becomes a line (or selects its line); a batch with an accepted
// line reloads the cards.
Item {
    id: root
    objectName: "stockPage"

    property SerialPortManager serialPort: null
    property real scaleWeight: 0
    property bool scaleStable: false
    property bool scaleOverload: false
    property int spacing: 8
    property int leftPreferredWidth: 520
    property int rightPreferredWidth: 820

    anchors.fill: parent

    RowLayout {
        anchors.fill: parent
        spacing: root.spacing

        ColumnLayout {
            Layout.preferredWidth: root.leftPreferredWidth
            Layout.fillHeight: true
            spacing: root.spacing

            WeightDisplay {
                id: weightDisplay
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
            InventoryDetailList {
                id: inventoryDetailList
                objectName: "inventoryDetailList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: 1
                weightDisplay: weightDisplay
                onInventoryChanged: inventoryList.refresh()
            }
        }
        InventoryList {
            id: inventoryList
            objectName: "inventoryList"
            Layout.preferredWidth: root.rightPreferredWidth
            Layout.fillWidth: true
            Layout.fillHeight: true
            onInventorySelected: item => inventoryDetailList.addInventoryItem(item)
        }
    }
}
