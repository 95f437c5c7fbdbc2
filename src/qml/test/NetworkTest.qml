import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelmor

// One GET through the HTTP client's chained interface, every outcome signal on show.
ApplicationWindow {
    id: window
    objectName: "window"
    width: 900
    height: 640
    title: "Network Test"
    visible: true

    // The address to try first is a setting. By default it is the backend's product list, an
    // address of the program's own that a terminal without internet access can still reach;
    // this window sends no session token, so the backend answers it with its refusal.
    readonly property string urlSettingKey: "diagnostics/networkTestUrl"
    readonly property string defaultUrl: Def.apiBaseUrl.replace(/\/+$/, "") + "/sku/products"

    property string statusText: "Ready"
    property string responseText: ""
    property string urlText: String(SettingsStore.value(urlSettingKey, defaultUrl))
    readonly property alias callable: requestCallable

    function doGet() {
        statusText = "Sending GET..."
        responseText = ""
        Network.get(urlText)
            .addQuery("t", Date.now())
            .setTimeout(8000)
            .setRetry(1)
            .openLog(true)
            .bind(window)
            .go(requestCallable)
    }

    NetworkCallable {
        id: requestCallable
        objectName: "callable"
        onStart: window.statusText = "Request started"
        onSuccess: result => {
            window.statusText = "Success (len=" + result.length + ")"
            window.responseText = result
        }
        onError: (status, errorString, result) => {
            window.statusText = "Error " + status + ": " + errorString
            window.responseText = result
        }
        onCache: result => {
            window.statusText = "Cache hit"
            window.responseText = result
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Label { text: "URL" }
            TextField {
                id: urlField
                objectName: "urlField"
                Layout.fillWidth: true
                // Both ways: an edit writes the property, a change of the property shows here.
                Binding on text { value: window.urlText }
                onTextChanged: window.urlText = text
            }
            Button {
                objectName: "getButton"
                text: "GET"
                onClicked: window.doGet()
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

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TextArea {
                id: resultArea
                objectName: "resultArea"
                textFormat: TextEdit.PlainText
                readOnly: true
                wrapMode: TextEdit.Wrap
                text: window.responseText
            }
        }
    }
}
