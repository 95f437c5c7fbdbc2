import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor

// Weighing-sensor dialog. Only its serial section is built so far: choosing a port saves it
// for the home page's automatic connection at its next start.
Dialog {
    id: root
    objectName: "scaleSensorConfig"

    required property SerialPortManager serialPort

    signal backRequested()

    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    standardButtons: Dialog.NoButton
    Material.theme: Material.Light
    width: parent ? Math.min(980, parent.width - 60) : 980
    height: parent ? Math.min(720, parent.height - 30) : 720
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0

    readonly property bool _connected: root.serialPort ? root.serialPort.isConnected : false
    readonly property var _baudRates: [9600, 19200, 38400, 57600, 115200]

    function _connectOrDisconnect() {
        if (!root.serialPort)
            return
        if (root._connected) {
            root.serialPort.disconnectSerialPort()
            return
        }
        const name = portBox.currentText
        if (name.length === 0)
            return
        const rate = root._baudRates[baudBox.currentIndex]
        SettingsStore.setValue(Def.serialPortName, name)
        SettingsStore.setValue(Def.serialBaudRate, rate)
        root.serialPort.connectSerialPort(name, rate, 8, 0, 1, 0)
    }

    header: RowLayout {
        Item { Layout.fillWidth: true }
        ToolButton {
            objectName: "scaleSensorCloseButton"
            text: "×"
            font.pixelSize: 22
            onClicked: {
                root.backRequested()
                root.close()
            }
        }
    }

    RowLayout {
        id: serialSection
        objectName: "serialPortSection"
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        ComboBox {
            id: portBox
            objectName: "portComboBox"
            Layout.preferredWidth: 260
            enabled: !root._connected
            model: root.serialPort ? root.serialPort.portList : []
            Component.onCompleted: {
                const saved = String(SettingsStore.value(Def.serialPortName, ""))
                const i = model.indexOf ? model.indexOf(saved) : -1
                if (i >= 0)
                    currentIndex = i
            }
        }
        Button {
            objectName: "refreshPortsButton"
            text: "刷新"
            enabled: !root._connected
            onClicked: if (root.serialPort) root.serialPort.refreshPorts()
        }
        ComboBox {
            id: baudBox
            objectName: "baudRateComboBox"
            Layout.preferredWidth: 140
            enabled: !root._connected
            model: root._baudRates
            currentIndex: {
                const saved = parseInt(String(SettingsStore.value(Def.serialBaudRate, "115200")))
                const i = root._baudRates.indexOf(isNaN(saved) ? 9600 : saved)
                return i >= 0 ? i : root._baudRates.length - 1
            }
        }
        Button {
            objectName: "connectButton"
            text: root._connected ? "断开" : "连接"
            highlighted: true
            onClicked: root._connectOrDisconnect()
        }
        Label {
            objectName: "serialStatusLabel"
            Layout.fillWidth: true
            text: root.serialPort ? root.serialPort.statusMessage : ""
            elide: Text.ElideRight
        }
    }
}
