import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// Status bar of the home page: shows only the values its host binds.
Rectangle {
    id: root
    objectName: "footer"

    property bool sensorConnected: true
    property bool printerConnected: false
    property bool networkOnline: true
    property string statusText: ""

    property color successColor: "#2ecc71"
    property color errorColor: "#e74c3c"
    property color textColor: Material.foreground

    implicitHeight: 40
    height: 40
    color: Material.background
    border.width: 1
    border.color: Material.dividerColor

    component Separator: Rectangle {
        Layout.alignment: Qt.AlignVCenter
        Layout.preferredWidth: 1
        Layout.preferredHeight: row.height - 8
        color: Material.dividerColor
    }

    component Indicator: RowLayout {
        id: indicator
        property bool on: false
        property string label: ""
        property alias dot: dot
        property alias textItem: text
        spacing: 6
        Layout.alignment: Qt.AlignVCenter

        Rectangle {
            id: dot
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: 10
            Layout.preferredHeight: 10
            radius: 5
            color: indicator.on ? root.successColor : root.errorColor
        }
        Label {
            id: text
            Layout.alignment: Qt.AlignVCenter
            text: indicator.label
            font.pixelSize: 14
            color: root.textColor
        }
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 16

        Label {
            id: caption
            objectName: "footerCaption"
            Layout.alignment: Qt.AlignVCenter
            text: qsTr("状态")
            font.bold: true
            font.pixelSize: 14
            color: root.textColor
        }

        Separator {}

        Indicator {
            id: sensorIndicator
            objectName: "sensorIndicator"
            on: root.sensorConnected
            label: qsTr("称重传感器：") + (root.sensorConnected ? qsTr("已连接") : qsTr("未连接"))
        }

        Separator {}

        Indicator {
            id: printerIndicator
            objectName: "printerIndicator"
            on: root.printerConnected
            label: qsTr("打印机：") + (root.printerConnected ? qsTr("已连接") : qsTr("未连接"))
        }

        Separator {}

        Indicator {
            id: networkIndicator
            objectName: "networkIndicator"
            on: root.networkOnline
            label: qsTr("网络：") + (root.networkOnline ? qsTr("在线") : qsTr("离线"))
        }

        Item {
            Layout.fillWidth: true
        }

        Label {
            id: statusLabel
            objectName: "footerStatusText"
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignVCenter
            visible: root.statusText.length > 0
            text: root.statusText
            font.pixelSize: 12
            color: Material.hintTextColor
            horizontalAlignment: Text.AlignRight
        }
    }
}
