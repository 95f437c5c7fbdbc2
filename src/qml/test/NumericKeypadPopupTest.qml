import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor

// The numeric keypad pop-up, opened below whichever of three read-only fields is tapped and
// typing into it, with a time-stamped log of the pop-up's signals.
ApplicationWindow {
    id: window
    objectName: "window"
    width: 520
    height: 760
    title: "NumericKeypadPopup Test"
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
        keypadPopup.openBelow(field)
        appendLog("open keypad for: " + (field.objectName !== "" ? field.objectName : field.placeholderText))
    }

    function appendDigit(digit) {
        if (!activeField)
            return
        activeField.text = String(activeField.text) + String(digit)
    }

    function backspaceActive() {
        if (!activeField)
            return
        if (activeField.text.length > 0)
            activeField.text = activeField.text.slice(0, -1)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12

        GroupBox {
            objectName: "formGroup"
            title: "表单（点击输入框弹出数字键盘）"
            Layout.fillWidth: true

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 10

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10

                    Label {
                        text: "数量"
                        Layout.preferredWidth: 60
                    }
                    TextField {
                        id: fieldQty
                        objectName: "qty"
                        Layout.fillWidth: true
                        readOnly: true
                        inputMethodHints: Qt.ImhDigitsOnly
                        placeholderText: "请输入数量"
                        TapHandler {
                            acceptedButtons: Qt.LeftButton
                            onTapped: window.activateField(fieldQty)
                        }
                    }
                    Button {
                        objectName: "qtyClearButton"
                        text: "清空"
                        onClicked: fieldQty.text = ""
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10

                    Label {
                        text: "金额"
                        Layout.preferredWidth: 60
                    }
                    TextField {
                        id: fieldAmount
                        objectName: "amount"
                        Layout.fillWidth: true
                        readOnly: true
                        inputMethodHints: Qt.ImhDigitsOnly
                        placeholderText: "请输入金额"
                        TapHandler {
                            acceptedButtons: Qt.LeftButton
                            onTapped: window.activateField(fieldAmount)
                        }
                    }
                    Button {
                        objectName: "amountClearButton"
                        text: "清空"
                        onClicked: fieldAmount.text = ""
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10

                    Label {
                        text: "会员号"
                        Layout.preferredWidth: 60
                    }
                    TextField {
                        id: fieldMember
                        objectName: "member"
                        Layout.fillWidth: true
                        readOnly: true
                        inputMethodHints: Qt.ImhDigitsOnly
                        placeholderText: "请输入会员号"
                        TapHandler {
                            acceptedButtons: Qt.LeftButton
                            onTapped: window.activateField(fieldMember)
                        }
                    }
                    Button {
                        objectName: "memberClearButton"
                        text: "清空"
                        onClicked: fieldMember.text = ""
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
            Layout.minimumHeight: 160

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 10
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
                    placeholderText: "这里会记录弹出/按键/清空/走纸等事件"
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
                        text: "提示：点输入框弹出；点外部关闭"
                        color: Material.hintTextColor
                    }
                }
            }
        }
    }

    NumericKeypadPopup {
        id: keypadPopup
        objectName: "keypadPopup"

        onOpened: window.appendLog("popup opened")
        onClosed: window.appendLog("popup closed")
        onKeyPressed: key => window.appendLog("keyPressed: " + key)
        onNumberPressed: number => {
            window.appendLog("numberPressed: " + number)
            window.appendDigit(number)
        }
        onDotPressed: {
            window.appendLog("dotPressed")
            window.appendDigit(".")
        }
        onBackspacePressed: {
            window.appendLog("backspacePressed: <-")
            window.backspaceActive()
        }
    }
}
