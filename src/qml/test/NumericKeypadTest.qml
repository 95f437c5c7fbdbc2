import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor

// The numeric keypad embedded in a window, typing into one read-only field, with a
// time-stamped log of the keypad's signals.
ApplicationWindow {
    id: window
    objectName: "window"
    width: 420
    height: 720
    title: "NumericKeypad Test"
    visible: true
    Material.theme: Material.Light

    property string inputText: ""

    function _now() {
        const d = new Date()
        const two = n => (n < 10 ? "0" : "") + n
        return two(d.getHours()) + ":" + two(d.getMinutes()) + ":" + two(d.getSeconds())
    }

    function appendLog(line) {
        logArea.text += "[" + _now() + "] " + line + "\n"
        logArea.cursorPosition = logArea.length
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        GroupBox {
            objectName: "inputGroup"
            title: "输入"
            Layout.fillWidth: true

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 8
                spacing: 8

                TextField {
                    id: inputField
                    objectName: "inputField"
                    Layout.fillWidth: true
                    readOnly: true
                    font.pixelSize: 20
                    placeholderText: "点击下方数字键盘输入"
                    text: window.inputText
                }

                RowLayout {
                    spacing: 8

                    Button {
                        objectName: "copyButton"
                        text: "复制"
                        onClicked: {
                            inputField.selectAll()
                            inputField.copy()
                            window.appendLog("复制输入文本")
                        }
                    }
                    Button {
                        objectName: "clearInputButton"
                        text: "清空输入"
                        onClicked: {
                            window.inputText = ""
                            window.appendLog("清空输入")
                        }
                    }
                    Item { Layout.fillWidth: true }
                    Label {
                        objectName: "lengthLabel"
                        text: "长度: " + window.inputText.length
                        color: Material.hintTextColor
                    }
                }
            }
        }

        NumericKeypad {
            id: keypad
            objectName: "keypad"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            Layout.minimumHeight: implicitHeight
            Layout.maximumHeight: implicitHeight
            keySpacing: 10
            buttonRadius: 7

            onKeyPressed: key => window.appendLog("keyPressed: " + key)
            onNumberPressed: number => window.inputText += String(number)
            onDotPressed: window.inputText += "."
            onBackspacePressed: {
                window.appendLog("backspacePressed: <-")
                if (window.inputText.length > 0)
                    window.inputText = window.inputText.slice(0, -1)
            }
        }

        GroupBox {
            objectName: "logGroup"
            title: "事件日志"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 140

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 8
                spacing: 8

                TextArea {
                    id: logArea
                    objectName: "logArea"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    readOnly: true
                    wrapMode: TextEdit.Wrap
                    font.family: "Monaco"
                    font.pixelSize: 12
                    placeholderText: "这里会显示 keyPressed / numberPressed / clear / action 等事件"
                }

                RowLayout {
                    spacing: 8

                    Button {
                        objectName: "clearLogButton"
                        text: "清空日志"
                        onClicked: logArea.text = ""
                    }
                    Item { Layout.fillWidth: true }
                    Label {
                        text: "提示：按清空/走纸应触发对应信号"
                        color: Material.hintTextColor
                    }
                }
            }
        }
    }
}
