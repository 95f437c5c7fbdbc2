import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelmor
import "../../protocol/WeighProtocol.js" as WeighProtocol

// A serial terminal over a port manager of its own: every line setting, text commands or
// hexadecimal bytes out, the manager's rendering of what comes back.
ApplicationWindow {
    id: window
    objectName: "window"
    width: 1000
    height: 800
    title: "串口调试工具"
    visible: true

    property color primaryColor: "#3498db"
    property color secondaryColor: "#2ecc71"
    property color accentColor: "#e74c3c"
    property color backgroundColor: "#f8f9fa"
    property color cardColor: "#ffffff"
    property color textColor: "#2c3e50"
    property color subTextColor: "#7f8c8d"
    property color borderColor: "#bdc3c7"
    property color successColor: "#27ae60"
    property color warningColor: "#f39c12"
    property color errorColor: "#e74c3c"

    // Qt Serial Port enumeration values, in the order of the boxes' entries.
    readonly property var parityValues: [0, 3, 2, 5, 4]
    readonly property var stopBitsValues: [1, 3, 2]
    readonly property var flowControlValues: [0, 1, 2]

    readonly property string _createdAt: Qt.formatDateTime(new Date(), "yyyy-MM-dd hh:mm:ss")

    function _connectOrDisconnect() {
        if (serialManager.isConnected) {
            serialManager.disconnectSerialPort()
            return
        }
        if (portComboBox.currentText === "")
            return
        serialManager.connectSerialPort(portComboBox.currentText,
                                        parseInt(baudRateComboBox.currentText, 10),
                                        parseInt(dataBitsComboBox.currentText, 10),
                                        parityValues[parityComboBox.currentIndex],
                                        stopBitsValues[stopBitsComboBox.currentIndex],
                                        flowControlValues[flowControlComboBox.currentIndex])
    }

    function _send() {
        if (hexSendCheckBox.checked)
            serialManager.sendData(sendArea.text, true)
        else
            serialManager.sendData(WeighProtocol.encodeCommand(sendArea.text, WeighProtocol.LineEnding.CR), false)
    }

    // What the receive view shows: the manager's text, taken at once after a quiet spell and
    // then at most every 100 ms while data streams in. Laying the whole text out again on each
    // of hundreds of reads a second would take the GUI thread for itself.
    property string _shownData: ""

    function _takeReceivedData() {
        _shownData = serialManager.receivedData
    }

    Timer {
        id: refreshTimer
        interval: 100
        onTriggered: {
            if (window._shownData !== serialManager.receivedData) {
                window._takeReceivedData()
                restart()
            }
        }
    }

    SerialPortManager {
        id: serialManager
        objectName: "serialManager"
        onReceivedDataChanged: {
            if (!refreshTimer.running || receivedData === "") {
                window._takeReceivedData()
                refreshTimer.restart()
            }
        }
    }

    background: Rectangle { color: window.backgroundColor }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 15
        spacing: 12

        Card {
            objectName: "settingsGroup"
            Layout.fillWidth: true

            GridLayout {
                width: parent.width
                columns: 6
                rowSpacing: 8
                columnSpacing: 8

                FieldLabel { text: "端口:" }
                OptionBox {
                    id: portComboBox
                    objectName: "portComboBox"
                    model: serialManager.portList
                    // The style's entries would read a port name as markup: these draw it as it is.
                    delegate: MenuItem {
                        id: portEntry
                        required property int index
                        required property string modelData
                        width: ListView.view.width
                        text: modelData
                        font.weight: portComboBox.currentIndex === index ? Font.DemiBold : Font.Normal
                        highlighted: portComboBox.highlightedIndex === index
                        hoverEnabled: portComboBox.hoverEnabled
                        contentItem: Text {
                            text: portEntry.text
                            textFormat: Text.PlainText
                            font: portEntry.font
                            color: portEntry.down || portEntry.highlighted ? portEntry.palette.highlightedText
                                                                           : portEntry.palette.text
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                    onCountChanged: {
                        if (count > 0 && currentIndex < 0)
                            currentIndex = 0
                    }
                    onModelChanged: {
                        if (count > 0 && currentIndex < 0)
                            currentIndex = 0
                    }
                }
                FieldLabel { text: "波特率:"; Layout.alignment: Qt.AlignHCenter }
                OptionBox {
                    id: baudRateComboBox
                    objectName: "baudRateComboBox"
                    model: ["9600", "19200", "38400", "57600", "115200"]
                    // The home page's default rate.
                    currentIndex: 4
                }
                FieldLabel { text: "数据位:" }
                OptionBox {
                    id: dataBitsComboBox
                    objectName: "dataBitsComboBox"
                    model: ["5", "6", "7", "8"]
                    currentIndex: 3
                }

                FieldLabel { text: "校验位:" }
                OptionBox {
                    id: parityComboBox
                    objectName: "parityComboBox"
                    model: ["无", "奇校验", "偶校验", "标记", "空格"]
                }
                FieldLabel { text: "停止位:" }
                OptionBox {
                    id: stopBitsComboBox
                    objectName: "stopBitsComboBox"
                    model: ["1", "1.5", "2"]
                }
                FieldLabel { text: "流控制:" }
                OptionBox {
                    id: flowControlComboBox
                    objectName: "flowControlComboBox"
                    model: ["无", "硬件", "软件"]
                }

                ColoredButton {
                    id: connectButton
                    objectName: "connectButton"
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    text: serialManager.isConnected ? "🔌 断开连接" : "🔗 连接"
                    fill: serialManager.isConnected ? window.accentColor : window.secondaryColor
                    onClicked: window._connectOrDisconnect()
                }
                ColoredButton {
                    objectName: "refreshButton"
                    Layout.fillWidth: true
                    text: "🔄 刷新端口"
                    fill: window.primaryColor
                    onClicked: serialManager.refreshPorts()
                }
            }
        }

        Card {
            objectName: "sendGroup"
            title: "📤 发送数据"
            Layout.fillWidth: true
            Layout.preferredHeight: 180

            ColumnLayout {
                anchors.fill: parent
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true
                    CheckBox {
                        id: hexSendCheckBox
                        objectName: "hexSendCheckBox"
                        text: "十六进制发送"
                    }
                    CheckBox {
                        objectName: "hexDisplayCheckBox"
                        text: "十六进制显示"
                    }
                    Item { Layout.fillWidth: true }
                    ColoredButton {
                        objectName: "clearReceiveButton"
                        text: "🧹 清空接收"
                        fill: window.warningColor
                        onClicked: serialManager.clearReceivedData()
                    }
                }

                ScrollView {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 80
                    Layout.fillHeight: true

                    TextArea {
                        id: sendArea
                        objectName: "sendArea"
                        placeholderText: "请输入要发送的数据..."
                        placeholderTextColor: window.subTextColor
                        wrapMode: TextEdit.Wrap
                        color: window.textColor
                        background: Rectangle {
                            color: window.cardColor
                            border.width: 1
                            border.color: window.borderColor
                            radius: 4
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            ColoredButton {
                objectName: "sendButton"
                text: "🚀 发送"
                fill: window.secondaryColor
                onClicked: window._send()
            }
            ColoredButton {
                objectName: "clearSendButton"
                text: "🗑️ 清空发送"
                fill: window.subTextColor
                onClicked: sendArea.text = ""
            }
            Item { Layout.fillWidth: true }
            BoxedLabel {
                id: statusLabel
                objectName: "statusLabel"
                textFormat: Text.PlainText
                padding: 8
                text: "状态: " + serialManager.statusMessage
                color: serialManager.isConnected ? window.successColor
                     : (serialManager.statusMessage.indexOf("错误") >= 0
                        || serialManager.statusMessage.indexOf("失败") >= 0) ? window.errorColor
                     : window.textColor
            }
        }

        Card {
            objectName: "receiveGroup"
            title: "📥 接收数据"
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                anchors.fill: parent
                spacing: 8

                ScrollView {
                    objectName: "receiveScrollView"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    background: Rectangle {
                        color: "#2c3e50"
                        border.width: 1
                        border.color: window.borderColor
                        radius: 4
                    }

                    TextArea {
                        id: receiveArea
                        objectName: "receiveArea"
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        text: window._shownData
                        // Consolas is not on every platform; the default font stands in.
                        font.family: "Consolas"
                        font.pixelSize: 12
                        color: "#ecf0f1"
                        background: null
                    }
                }

                RowLayout {
                    Layout.fillWidth: true

                    BoxedLabel {
                        objectName: "counterLabel"
                        padding: 6
                        text: "📊 接收字节数: " + receiveArea.text.length
                        color: window.textColor
                    }
                    Item { Layout.fillWidth: true }
                    CheckBox {
                        objectName: "autoScrollCheckBox"
                        text: "自动滚动"
                        checked: true
                    }
                    ColoredButton {
                        objectName: "saveButton"
                        text: "💾 保存数据"
                        fill: window.primaryColor
                        onClicked: console.debug("保存数据功能待实现")
                    }
                }
            }
        }
    }

    footer: ToolBar {
        background: Rectangle { color: window.primaryColor }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10

            Label {
                objectName: "footerTitle"
                text: "🔧 串口调试工具 v1.0 | 就绪"
                font.bold: true
                color: "white"
            }
            Item { Layout.fillWidth: true }
            Label {
                objectName: "footerTime"
                text: window._createdAt
                color: "white"
            }
        }
    }

    component Card: GroupBox {
        id: card
        background: Rectangle {
            y: card.topPadding - card.bottomPadding
            width: parent.width
            height: parent.height - card.topPadding + card.bottomPadding
            color: window.cardColor
            border.width: 1
            border.color: window.borderColor
            radius: 8
        }
        label: Label {
            x: card.leftPadding
            width: card.availableWidth
            text: card.title
            font.bold: true
            font.pixelSize: 14
            color: window.primaryColor
            // No room is kept for a label without a title.
            padding: card.title !== "" ? 5 : 0
            elide: Text.ElideRight
        }
    }

    component FieldLabel: Label {
        font.bold: true
        color: window.textColor
    }

    component OptionBox: ComboBox {
        Layout.fillWidth: true
        background: Rectangle {
            implicitWidth: 120
            implicitHeight: 32
            color: window.cardColor
            border.width: 1
            border.color: window.borderColor
            radius: 4
        }
    }

    component ColoredButton: Button {
        id: coloredButton
        property color fill: window.primaryColor
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        padding: 8
        leftPadding: 14
        rightPadding: 14
        background: Rectangle {
            implicitHeight: 34
            radius: 6
            color: coloredButton.down ? Qt.darker(coloredButton.fill, 1.1) : coloredButton.fill
        }
        contentItem: Text {
            text: coloredButton.text
            color: "white"
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    component BoxedLabel: Label {
        font.bold: true
        background: Rectangle {
            color: window.backgroundColor
            border.width: 1
            border.color: window.borderColor
            radius: 4
        }
    }
}
