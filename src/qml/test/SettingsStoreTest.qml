import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.platform as Platform
import Kelmor

// Every operation of the settings store by hand, with the export of all keys to a JSON file
// and the import from it.
ApplicationWindow {
    id: window
    objectName: "window"
    width: 900
    height: 680
    title: "SettingsStore Test"
    visible: true

    property string keyText: "demo/key"
    property string valueText: "hello"
    property string statusText: "Ready"
    property string jsonPath: Tools.toLocalPath(Platform.StandardPaths.writableLocation(
                                                    Platform.StandardPaths.TempLocation)) + "/settings_store_test.json"
    property string loadedJson: ""
    readonly property alias clearAllDialog: clearDialog

    function refreshValue() {
        const value = SettingsStore.value(keyText, "<not set>")
        statusText = "value(" + keyText + ") -> " + value
        valueText = String(value)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label { text: "Key"; Layout.preferredWidth: 40 }
            TextField {
                objectName: "keyField"
                Layout.fillWidth: true
                // Both ways: an edit writes the property, a change of the property shows here.
                Binding on text { value: window.keyText }
                onTextChanged: window.keyText = text
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label { text: "Value"; Layout.preferredWidth: 40 }
            TextField {
                objectName: "valueField"
                Layout.fillWidth: true
                // Both ways: an edit writes the property, a change of the property shows here.
                Binding on text { value: window.valueText }
                onTextChanged: window.valueText = text
            }
        }

        RowLayout {
            spacing: 8

            Button {
                objectName: "setButton"
                text: "Set"
                onClicked: {
                    SettingsStore.setValue(window.keyText, String(window.valueText))
                    window.statusText = "setValue(" + window.keyText + ")"
                }
            }
            Button {
                objectName: "getButton"
                text: "Get"
                onClicked: window.refreshValue()
            }
            Button {
                objectName: "containsButton"
                text: "Contains?"
                onClicked: window.statusText = "contains(" + window.keyText + ") -> "
                           + (SettingsStore.contains(window.keyText) ? "true" : "false")
            }
            Button {
                objectName: "removeButton"
                text: "Remove"
                onClicked: {
                    SettingsStore.remove(window.keyText)
                    window.statusText = "remove(" + window.keyText + ")"
                    window.refreshValue()
                }
            }
            Button {
                objectName: "clearAllButton"
                text: "Clear All"
                // At once: the button beside it is the one that asks first.
                onClicked: {
                    SettingsStore.clear()
                    window.statusText = "clear()"
                    window.refreshValue()
                }
            }
            Button {
                objectName: "confirmClearButton"
                text: "一键清空"
                onClicked: clearDialog.open()
            }
        }

        GroupBox {
            objectName: "jsonGroup"
            title: "JSON Import/Export"
            Layout.fillWidth: true

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 8
                spacing: 6

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Label { text: "Path" }
                    TextField {
                        objectName: "pathField"
                        Layout.fillWidth: true
                        // Both ways: an edit writes the property, a change of the property shows here.
                        Binding on text { value: window.jsonPath }
                        onTextChanged: window.jsonPath = text
                    }
                }

                RowLayout {
                    spacing: 8

                    Button {
                        objectName: "saveJsonButton"
                        text: "Save to JSON"
                        onClicked: window.statusText = SettingsStore.saveToJson(window.jsonPath)
                                   ? "saveToJson ok -> " + window.jsonPath : "saveToJson failed"
                    }
                    Button {
                        objectName: "mergeJsonButton"
                        text: "Load JSON (merge)"
                        onClicked: {
                            window.statusText = SettingsStore.loadFromJson(window.jsonPath, true)
                                    ? "loadFromJson merge ok" : "loadFromJson failed"
                            window.refreshValue()
                        }
                    }
                    Button {
                        objectName: "replaceJsonButton"
                        text: "Load JSON (replace)"
                        onClicked: {
                            window.statusText = SettingsStore.loadFromJson(window.jsonPath, false)
                                    ? "loadFromJson replace ok" : "loadFromJson failed"
                            window.refreshValue()
                        }
                    }
                }

                TextArea {
                    objectName: "jsonArea"
                    textFormat: TextEdit.PlainText
                    Layout.fillWidth: true
                    Layout.preferredHeight: 160
                    readOnly: true
                    wrapMode: TextEdit.Wrap
                    placeholderText: "Use Save to JSON, then open the file to inspect contents."
                    text: window.loadedJson
                }

                Button {
                    objectName: "previewJsonButton"
                    text: "Preview JSON"
                    onClicked: {
                        try {
                            window.statusText = Qt.openUrlExternally(Tools.getUrlByFilePath(window.jsonPath))
                                    ? "opened " + window.jsonPath : "failed to open " + window.jsonPath
                        } catch (e) {
                            window.statusText = "open file failed: " + e
                        }
                    }
                }
            }
        }

        Label {
            objectName: "statusLabel"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: "Status: " + window.statusText
            font.bold: true
            elide: Text.ElideRight
        }

        Item { Layout.fillHeight: true }
    }

    Dialog {
        id: clearDialog
        objectName: "clearAllDialog"
        title: "确认清空"
        modal: true
        anchors.centerIn: parent
        width: Math.min(420, window.width - 40)
        standardButtons: Dialog.Ok | Dialog.Cancel
        closePolicy: Popup.CloseOnEscape

        Label {
            width: parent.width
            padding: 12
            wrapMode: Text.WordWrap
            text: "将删除所有本地存储的 SettingsStore 数据（不可恢复），确定继续？"
        }

        onAccepted: {
            SettingsStore.clear()
            window.statusText = "clear() - all keys removed"
            window.refreshValue()
        }
    }
}
