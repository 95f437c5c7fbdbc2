import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor

// The alphabet keyboard embedded in a window, editing its own text, which the window mirrors
// into a read-only field; a time-stamped log of the keyboard's signals.
ApplicationWindow {
    id: window
    objectName: "window"
    width: 760
    height: 520
    title: "AlphabetKeyboard Test"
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
                    placeholderText: "键盘输入会同步到这里"
                    text: window.inputText
                }

                RowLayout {
                    spacing: 8

                    Button {
                        objectName: "clearInputButton"
                        text: "清空"
                        onClicked: {
                            // The keyboard's own edits have replaced its binding to inputText.
                            window.inputText = ""
                            keyboard.text = ""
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

        AlphabetKeyboard {
            id: keyboard
            objectName: "keyboard"
            Layout.fillWidth: true
            uppercase: true
            text: window.inputText

            onKeyPressed: key => window.appendLog("keyPressed: " + key)
            onLetterPressed: letter => window.appendLog("letterPressed: " + letter)
            onBackspacePressed: window.appendLog("backspacePressed")
            onConfirmPressed: window.appendLog("confirmPressed")
            onTextChanged: window.inputText = text
        }

        GroupBox {
            objectName: "logGroup"
            title: "事件日志"
            Layout.fillWidth: true
            Layout.fillHeight: true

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
                    placeholderText: "这里会显示键盘事件"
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
                        text: "提示：按键事件会记录在上方"
                        color: Material.hintTextColor
                    }
                }
            }
        }
    }
}
