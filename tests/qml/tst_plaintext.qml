import QtQuick
import QtQuick.Controls
import QtTest
import QtMultimedia
import Kelmor
import KelmorTest
import "loadcell"
import "qrc:/qt/qml/Kelmor/src/api/index.js" as Api

// Texts from outside the program (backend replies, settings, port names, what is typed) are
// drawn as typed: a picture tag in them fetches nothing and a bold tag stays two tags.
TestCase {
    id: testCase
    name: "PlainText"
    width: 1280
    height: 800
    visible: true
    when: windowShown

    TestServer { id: server }

    property int _serial: 0

    Component { id: plainRun; Text { textFormat: Text.PlainText } }
    // A text drawn with the default format: it fetches the picture its markup names.
    Component { id: markupRun; Text {} }

    Component { id: mediaDevicesComponent; MediaDevices {} }
    Component { id: portComponent; ScriptedSerialPort {} }
    Component { id: weighedLinesComponent; ProductDetailList { width: 760; height: 420 } }
    Component { id: stockLinesComponent; InventoryDetailList { width: 760; height: 420 } }
    Component { id: pickerComponent; ProductList { width: 820; height: 640 } }
    Component { id: headerComponent; Header { width: 1280 } }
    Component { id: footerComponent; Footer { width: 1280 } }
    Component { id: taskCardComponent; TaskCard { width: 1000; height: 90 } }
    Component { id: photoComponent; PhotoCapture { width: 1200; height: 320 } }
    Component { id: portSectionComponent; SerialPort { width: 1200 } }
    Component { id: networkWindowComponent; NetworkTest {} }
    Component { id: settingsWindowComponent; SettingsStoreTest {} }
    Component {
        id: goodsRowComponent
        GoodsRow {
            width: 1000
            // Wide enough for the whole text in both cells.
            columns: [{ title: "名称", width: 480 }, { title: "图片", width: 60 }, { title: "重量", width: 400 },
                      { title: "操作", width: -1 }]
        }
    }
    Component {
        id: printerHostComponent
        Item {
            width: 1280
            height: 720
            readonly property alias dialog: dialog
            PrinterConfig { id: dialog }
        }
    }

    // A picture tag naming a path of the server of its own, and a bold "A".
    function markup(key) {
        return '<img src="' + server.baseUrl + '/m/' + key + '.png"><b>A</b>'
    }

    function inWindow(component, props) {
        const made = createTemporaryObject(component, testCase.Window.window.contentItem, props || {})
        verify(made)
        return made
    }

    function loaded(component) {
        const c = Qt.createComponent(component)
        compare(c.status, Component.Ready, c.errorString())
        return c
    }

    // Every item under `item`, delegates and pop-ups included, that draws a text holding raw.
    function textsShowing(item, raw, out) {
        if (!item)
            return out
        if (item.textFormat !== undefined && typeof item.text === "string" && item.text.indexOf(raw) >= 0)
            out.push(item)
        for (let i = 0; i < item.children.length; ++i)
            textsShowing(item.children[i], raw, out)
        return out
    }

    function initTestCase() {
        // The camera framework starts once per process and reports then that this machine has
        // no sound server; that belongs to no test.
        createTemporaryObject(mediaDevicesComponent, testCase)
        Api.setContext({ tools: Tools, network: Network, router: Router })
        Api.configure({ baseUrl: server.baseUrl + "/v1", token: "" })
    }

    function init() {
        failOnWarning(/.*/)
        SettingsStore.clear()
        server.clearRequests()
        server.setReply("/v1/sku/products", 200, JSON.stringify({ Total: 0, Data: [] }))
    }

    function cleanupTestCase() {
        SettingsStore.clear()
        CredentialStore.remove(Def.userToken)
    }

    function weighedLines(name, unit) {
        const list = inWindow(weighedLinesComponent)
        list.addProduct(1, name, "", unit, 2)
        tryVerify(() => list._selectedOverlayVisible)
        return list
    }

    function stockLines(item) {
        const list = inWindow(stockLinesComponent)
        list.addInventoryItem(item)
        tryCompare(list.listView, "count", 1)
        return list
    }

    function picker(raw) {
        server.setReply("/v1/sku/products", 200, JSON.stringify({
            data: { Total: 1, Data: [{ Id: 7, Name: raw, UnitType: "公斤", UnitPrice: 2, ImgUrl: "" }] } }))
        const p = inWindow(pickerComponent)
        tryVerify(() => !p._loading && findChild(p, "productCards").count === 1, 5000)
        return p
    }

    function test_shownAsTyped_data() {
        return [
            { tag: "weighed lines: name", build: raw => weighedLines(raw, "公斤") },
            { tag: "weighed lines: unit", build: raw => weighedLines("苹果", raw) },
            { tag: "weighed lines: delete question", build: function (raw) {
                const list = weighedLines(raw, "公斤")
                findChild(list, "selectedActions").deleteClicked()
                tryCompare(list.deleteConfirmDialog, "opened", true)
            } },
            { tag: "stock lines: name", build: raw => stockLines({ idStr: "1", productName: raw, unitType: "公斤", unitPrice: "2" }) },
            { tag: "stock lines: unit", build: raw => stockLines({ idStr: "1", productName: "苹果", unitType: raw, unitPrice: "2" }) },
            { tag: "stock lines: price", build: raw => stockLines({ idStr: "1", productName: "苹果", unitType: "公斤", unitPrice: raw }) },
            { tag: "picker cards", build: raw => picker(raw) },
            { tag: "stock cards", build: function (raw) {
                server.setReply("/v1/sku/inventorys", 200, JSON.stringify({
                    Total: 1, Data: [{ Id: 1000, ProductId: 1, ProductName: raw, Quantity: 0.5, UnitType: "公斤",
                                       UnitPrice: 9.8, ImgUrl: "" }] }))
                const list = inWindow(loaded("qrc:/qt/qml/Kelmor/src/qml/views/stock/components/InventoryList.qml"),
                                      { width: 820, height: 600 })
                tryVerify(() => !list._loading && server.requestCount("/v1/sku/inventorys") > 0, 5000)
                tryVerify(() => textsShowing(list, raw, []).length > 0, 5000)
            } },
            { tag: "sign-in error line", build: function (raw) {
                server.setReply("/v1/session", 400, JSON.stringify({ Code: 123, Msg: raw }))
                const page = inWindow(loaded("qrc:/qt/qml/Kelmor/src/qml/views/Login.qml"), { width: 1280, height: 720 })
                // The page points the request layer at the configured backend; this test's server
                // stands in for it.
                Api.configure({ baseUrl: server.baseUrl + "/v1", token: "" })
                findChild(page, "phoneField").text = "13800138000"
                findChild(page, "passwordField").text = "pw"
                page.login()
                tryCompare(page, "loginError", raw, 5000)
                compare(server.requestCount("/v1/session"), 1)
            } },
            { tag: "header nickname", build: function (raw) {
                SettingsStore.setValue(Def.userNickName, raw)
                inWindow(headerComponent)
            } },
            { tag: "header avatar text", build: raw => inWindow(headerComponent, { userInitials: raw }) },
            { tag: "footer status", build: raw => inWindow(footerComponent, { statusText: raw }) },
            { tag: "goods row name", build: raw => inWindow(goodsRowComponent, { name: raw, weight: "1kg" }) },
            { tag: "goods row weight", build: raw => inWindow(goodsRowComponent, { name: "苹果", weight: raw }) },
            { tag: "task card title", build: raw => inWindow(taskCardComponent, { title: raw, countText: "1/2" }) },
            { tag: "task card count", build: raw => inWindow(taskCardComponent, { title: "美达小区", countText: raw }) },
            { tag: "receiving goods", build: function (raw) {
                const detail = inWindow(loaded("qrc:/qt/qml/Kelmor/src/qml/views/receiving/components/ReceivingDetail.qml"),
                                        { width: 1200, height: 700 })
                const model = findChild(detail, "receivingModel")
                model.setProperty(0, "photoLabel", raw)
            } },
            { tag: "camera status line", build: function (raw) {
                const panel = inWindow(photoComponent)
                waitForRendering(panel)
                panel.cameraStatusText = raw
            } },
            { tag: "printer names", build: function (raw) {
                const host = inWindow(printerHostComponent, {})
                host.dialog.printerList = [raw]
                host.dialog.open()
                tryCompare(host.dialog, "opened", true)
            } },
            { tag: "network window status", build: function (raw) {
                const win = createTemporaryObject(networkWindowComponent, testCase)
                win.statusText = raw
                return win.contentItem
            } },
            { tag: "settings window status", build: function (raw) {
                const win = createTemporaryObject(settingsWindowComponent, testCase)
                win.statusText = raw
                return win.contentItem
            } },
            // Last: the style's own entry takes the process down on such a name (Qt 6.4).
            { tag: "serial port list", build: function (raw) {
                const port = createTemporaryObject(portComponent, testCase, { portList: ["/dev/ttyS0", raw] })
                const section = inWindow(portSectionComponent, { serialPort: port })
                const combo = findChild(section, "portComboBox")
                combo.popup.open()
                tryCompare(combo.popup, "opened", true)
                tryVerify(() => combo.popup.contentItem.count === 2)
            } }
        ]
    }

    function test_shownAsTyped(data) {
        const key = "k" + (++_serial)
        const raw = markup(key)
        server.setImage("/m/" + key + ".png", 40, 40)
        const top = data.build(raw) || testCase.Window.window.contentItem
        waitForRendering(top)

        const shown = textsShowing(top, raw, [])
        verify(shown.length > 0, "an item shows the text")
        for (let i = 0; i < shown.length; ++i) {
            const item = shown[i]
            compare(item.textFormat, Text.PlainText, String(item) + " " + item.objectName)
            // Drawn as a plain run of the same text: the tags take their width, no picture
            // and no bold "A" take theirs.
            const run = createTemporaryObject(plainRun, testCase, { text: item.text, font: item.font })
            fuzzyCompare(item.implicitWidth - item.leftPadding - item.rightPadding, run.implicitWidth, 1,
                         String(item) + " " + item.objectName)
        }

        // A markup text made now fetches its picture; once that request is in, a fetch the
        // items above had started would be in too.
        const controlPath = "/c/" + key + ".png"
        server.setImage(controlPath, 4, 4)
        createTemporaryObject(markupRun, testCase, { text: '<img src="' + server.baseUrl + controlPath + '">' })
        tryVerify(() => server.requestCount(controlPath) > 0, 5000)
        wait(100)
        compare(server.requestCount("/m/" + key + ".png"), 0, "no request for the picture in the text")
    }
}
