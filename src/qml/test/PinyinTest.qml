import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor

// Exercises the Pinyin singleton: builds the word patterns on a timer, converts the input
// and tests it against the initials "wcdm", logging each action.
ApplicationWindow {
    id: window

    property string inputText: "五常大米"
    property string pinyinResult: ""
    property string matchResult: ""

    width: 520
    height: 720
    visible: true
    title: "Pinyin Test"
    Material.theme: Material.Light

    function _now() {
        const pad = (n) => (n < 10 ? "0" : "") + n;
        const t = new Date();
        return pad(t.getHours()) + ":" + pad(t.getMinutes()) + ":" + pad(t.getSeconds());
    }

    function appendLog(text) {
        logArea.text += "[" + _now() + "] " + text + "\n";
        logArea.cursorPosition = logArea.length;
    }

    function buildPatterns() {
        Pinyin.buildDefaultPatterns({ buildAllAtOnce: false, sizePerBuild: 200, interval: 100 });
        appendLog("开始构建拼音规则");
    }

    function convertInput() {
        const result = Pinyin.pinyin(inputText);
        pinyinResult = Array.isArray(result) ? result.join(" ") : String(result);
        appendLog("转拼音: " + pinyinResult);
    }

    function matchInput() {
        const positions = Pinyin.match(inputText, "wcdm");
        matchResult = Array.isArray(positions) ? "匹配" : "不匹配";
        appendLog("匹配 wcdm: " + matchResult);
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        GroupBox {
            title: "输入"
            Layout.fillWidth: true

            ColumnLayout {
                anchors.fill: parent

                TextField {
                    id: inputField
                    objectName: "inputField"
                    Layout.fillWidth: true
                    font.pixelSize: 18
                    placeholderText: "输入中文"
                    text: window.inputText
                    onTextChanged: window.inputText = text
                }

                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true

                    Button {
                        id: buildButton
                        objectName: "buildButton"
                        text: "构建拼音规则"
                        onClicked: window.buildPatterns()
                    }
                    Button {
                        id: convertButton
                        objectName: "convertButton"
                        text: "转拼音"
                        onClicked: window.convertInput()
                    }
                    Button {
                        id: matchButton
                        objectName: "matchButton"
                        text: "匹配: wcdm"
                        onClicked: window.matchInput()
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Label {
                        id: patternLabel
                        objectName: "patternLabel"
                        text: Pinyin.isPatternBuilt ? "规则: 已构建" : "规则: 未构建"
                        color: window.Material.hintTextColor
                    }
                }
            }
        }

        GroupBox {
            title: "结果"
            Layout.fillWidth: true

            ColumnLayout {
                anchors.fill: parent

                Text {
                    id: pinyinLabel
                    objectName: "pinyinLabel"
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: "拼音: " + (window.pinyinResult !== "" ? window.pinyinResult : "-")
                    color: window.Material.foreground
                }
                Text {
                    id: matchLabel
                    objectName: "matchLabel"
                    Layout.fillWidth: true
                    text: "匹配: " + (window.matchResult !== "" ? window.matchResult : "-")
                    color: window.Material.foreground
                }
            }
        }

        GroupBox {
            title: "事件日志"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 200

            ColumnLayout {
                anchors.fill: parent

                ScrollView {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    TextArea {
                        id: logArea
                        objectName: "logArea"
                        readOnly: true
                        wrapMode: TextEdit.Wrap
                        font.family: "Monaco"
                        font.pixelSize: 12
                        placeholderText: "这里会记录操作日志"
                    }
                }

                RowLayout {
                    Layout.fillWidth: true

                    Button {
                        id: clearLogButton
                        objectName: "clearLogButton"
                        text: "清空日志"
                        onClicked: logArea.text = ""
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
