import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor

// The alphabet keyboard pop-up opened below a read-only field. The window, not the keyboard,
// edits the text: the pop-up's text is the working copy, written through to the field.
ApplicationWindow {
    id: window
    objectName: "window"
    width: 760
    height: 520
    title: "AlphabetKeyboardPopup Test"
    visible: true
    Material.theme: Material.Light

    property var activeField: null

    function _now() {
        const d = new Date()
        const two = n => (n < 10 ? "0" : "") + n
        return two(d.getHours()) + ":" + two(d.getMinutes()) + ":" + two(d.getSeconds())
    }

    function appendLog(line) {
        logArea.text += "[" + _now() + "] " + line + "\n"
        logArea.cursorPosition = logArea.length
    }

    function activateField(field) {
        activeField = field
        keypadPopup.text = field.text
        keypadPopup.openBelow(field)
        appendLog("open keypad for: " + (field.objectName !== "" ? field.objectName : field.placeholderText))
    }

    function applyText(newText) {
        keypadPopup.text = newText
        if (activeField)
            activeField.text = newText
    }

    function appendLetter(letter) {
        applyText(keypadPopup.text + letter)
    }

    function backspaceActive() {
        if (keypadPopup.text.length > 0)
            applyText(keypadPopup.text.slice(0, -1))
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        GroupBox {
            objectName: "formGroup"
            title: "表单（点击输入框弹出字母键盘）"
            Layout.fillWidth: true

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 10

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10

                    Label {
                        text: "商品"
                        Layout.preferredWidth: 60
                    }
                    TextField {
                        id: fieldProduct
                        objectName: "product"
                        Layout.fillWidth: true
                        readOnly: true
                        placeholderText: "请输入商品首字母"
                        TapHandler {
                            acceptedButtons: Qt.LeftButton
                            onTapped: window.activateField(fieldProduct)
                        }
                    }
                    Button {
                        objectName: "productClearButton"
                        text: "清空"
                        onClicked: window.applyText("")
                    }
                }

                RowLayout {
                    spacing: 8

                    Button {
                        objectName: "closeKeypadButton"
                        text: "关闭键盘"
                        onClicked: keypadPopup.close()
                    }
                    Item { Layout.fillWidth: true }
                    Label {
                        objectName: "currentFieldLabel"
                        text: "当前输入：" + (window.activeField ? window.activeField.objectName : "无")
                        color: Material.hintTextColor
                    }
                }
            }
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
                        text: "提示：点击输入框弹出键盘"
                        color: Material.hintTextColor
                    }
                }
            }
        }
    }

    AlphabetKeyboardPopup {
        id: keypadPopup
        objectName: "keypadPopup"
        autoInput: false

        onOpened: window.appendLog("popup opened")
        onClosed: window.appendLog("popup closed")
        onKeyPressed: key => window.appendLog("keyPressed: " + key)
        onLetterPressed: letter => {
            window.appendLog("letterPressed: " + letter)
            window.appendLetter(letter)
        }
        onBackspacePressed: {
            window.appendLog("backspacePressed")
            window.backspaceActive()
        }
        onConfirmPressed: {
            window.appendLog("confirmPressed")
            keypadPopup.close()
        }
    }
}
