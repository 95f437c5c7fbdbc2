import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor

// Serial port section: port and baud rate, connect and disconnect. A connect press stores
// the choice first, for the home page's automatic connection at its next start.
ColumnLayout {
    id: root
    spacing: 10

    required property QtObject serialPort
    property string preferredPortName: ""
    property int preferredBaudRate: 9600

    readonly property bool _connected: serialPort ? serialPort.isConnected === true : false
    readonly property var _baudRates: ["9600", "19200", "38400", "57600", "115200"]
    readonly property color _accent: Qt.rgba(0.23, 0.51, 0.96, 1.0)

    function _value(key, fallback) {
        const v = SettingsStore.value(key, fallback)
        return (v === undefined || v === null) ? fallback : v
    }

    function _ports() {
        const list = serialPort ? serialPort.portList : null
        if (!list)
            return []
        const out = []
        for (let i = 0; i < list.length; ++i)
            out.push(String(list[i]))
        return out
    }

    function loadSerialPreferences() {
        preferredPortName = String(_value(Def.serialPortName, ""))
        let rate = parseInt(String(_value(Def.serialBaudRate, "115200")), 10)
        if (isNaN(rate))
            rate = 9600
        preferredBaudRate = rate
        const at = _baudRates.indexOf(String(rate))
        baudRateComboBox.currentIndex = at >= 0 ? at : 0
        const ports = _ports()
        if (preferredPortName.length > 0 && ports.indexOf(preferredPortName) >= 0)
            portComboBox.currentIndex = ports.indexOf(preferredPortName)
    }

    // The entries are set here, not bound, so the selection can be carried over by name.
    function _onPortListChanged() {
        const previous = portComboBox.currentIndex >= 0 ? portComboBox.currentText : ""
        const ports = _ports()
        portComboBox.model = ports
        if (ports.length === 0)
            return
        if (preferredPortName.length > 0 && ports.indexOf(preferredPortName) >= 0) {
            portComboBox.currentIndex = ports.indexOf(preferredPortName)
            return
        }
        const kept = previous.length > 0 ? ports.indexOf(previous) : -1
        portComboBox.currentIndex = kept >= 0 ? kept : 0
    }

    function _connectPressed() {
        if (!serialPort)
            return
        if (_connected) {
            serialPort.disconnectSerialPort()
            return
        }
        const name = portComboBox.currentIndex >= 0 ? portComboBox.currentText : ""
        if (name.length === 0)
            return
        const rate = parseInt(baudRateComboBox.currentText, 10)
        SettingsStore.setValue(Def.serialPortName, name)
        SettingsStore.setValue(Def.serialBaudRate, rate)
        preferredPortName = name
        preferredBaudRate = rate
        serialPort.connectSerialPort(name, rate, 8, 0, 1, 0)
    }

    Connections {
        target: root.serialPort
        ignoreUnknownSignals: true
        function onPortListChanged() {
            root._onPortListChanged()
        }
    }

    Component.onCompleted: {
        portComboBox.model = _ports()
        loadSerialPreferences()
    }

    component DrawnButton: Button {
        id: drawn
        property real fontSize: 13
        property color baseColor: Qt.rgba(0.23, 0.51, 0.96, 1.0)
        property real fillAlpha: drawn.down ? 0.95 : (drawn.hovered ? 0.85 : 0.75)
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        hoverEnabled: true
        contentItem: Text {
            text: drawn.text
            color: "white"
            font.pixelSize: drawn.fontSize
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: 8
            color: Qt.rgba(drawn.baseColor.r, drawn.baseColor.g, drawn.baseColor.b, drawn.fillAlpha)
        }
    }

    Label {
        objectName: "serialTitle"
        text: qsTr("串口配置")
        font.pixelSize: 14
        font.bold: true
        color: root.Material.foreground
    }

    Rectangle {
        objectName: "serialCard"
        Layout.fillWidth: true
        Layout.preferredHeight: 68
        radius: 12
        color: Qt.rgba(0.25, 0.55, 1.0, 0.10)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.44)

        RowLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10

            RowLayout {
                spacing: 10
                Label {
                    text: qsTr("端口")
                    Layout.preferredWidth: 40
                    Layout.alignment: Qt.AlignVCenter
                    font.pixelSize: 12
                    font.bold: true
                    color: root.Material.foreground
                }
                ComboBox {
                    id: portComboBox
                    objectName: "portComboBox"
                    Layout.preferredWidth: 260
                    Layout.preferredHeight: 34
                    Material.accent: root._accent
                    enabled: !root._connected
                    onActivated: index => {
                        if (currentText.length > 0)
                            root.preferredPortName = currentText
                    }
                    // The style's entries would read a port name as markup: these draw it as it is.
                    delegate: MenuItem {
                        id: portEntry
                        required property int index
                        required property string modelData
                        width: ListView.view.width
                        text: modelData
                        Material.foreground: portComboBox.currentIndex === index ? ListView.view.contentItem.Material.accent
                                                                                 : ListView.view.contentItem.Material.foreground
                        highlighted: portComboBox.highlightedIndex === index
                        hoverEnabled: portComboBox.hoverEnabled
                        contentItem: Text {
                            text: portEntry.text
                            textFormat: Text.PlainText
                            font: portEntry.font
                            color: portEntry.enabled ? portEntry.Material.foreground : portEntry.Material.hintTextColor
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
                DrawnButton {
                    id: refreshButton
                    objectName: "refreshButton"
                    text: qsTr("刷新")
                    Layout.preferredWidth: 104
                    Layout.preferredHeight: 36
                    enabled: !root._connected
                    onClicked: if (root.serialPort) root.serialPort.refreshPorts()
                }
            }

            Item { Layout.preferredWidth: 40 }

            RowLayout {
                spacing: 10
                Label {
                    text: qsTr("波特率")
                    Layout.preferredWidth: 52
                    Layout.alignment: Qt.AlignVCenter
                    font.pixelSize: 12
                    font.bold: true
                    color: root.Material.foreground
                }
                ComboBox {
                    id: baudRateComboBox
                    objectName: "baudRateComboBox"
                    Layout.preferredWidth: 170
                    Layout.preferredHeight: 34
                    Material.accent: root._accent
                    model: root._baudRates
                    enabled: !root._connected
                    onActivated: index => root.preferredBaudRate = parseInt(currentText, 10)
                }
                DrawnButton {
                    id: connectButton
                    objectName: "connectButton"
                    text: root._connected ? qsTr("断开连接") : qsTr("连接")
                    fontSize: 14
                    Layout.preferredWidth: 132
                    Layout.preferredHeight: 36
                    background: Rectangle {
                        radius: 8
                        color: root._connected ? "#e74c3c" : "#2ecc71"
                    }
                    onClicked: root._connectPressed()
                }
            }

            Item { Layout.fillWidth: true }
        }
    }
}
