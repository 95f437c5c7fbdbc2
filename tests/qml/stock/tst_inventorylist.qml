import QtQuick
import QtTest
import Kelmor
import KelmorTest
import "qrc:/qt/qml/Kelmor/src/api/index.js" as Api

// The stock card list against a loopback server: paging, reply shapes, rows, searching,
// card presses and registering a product.
TestCase {
    id: testCase
    name: "InventoryList"
    width: 900
    height: 640
    when: windowShown

    TestServer { id: server }
    MessageLog { id: log }

    property var list: null

    // A console for the request layer that takes the list away the moment a matching reply is
    // logged: after the reply has come and before the list's own callback runs.
    QtObject {
        id: dropOnReply
        property bool visible: true
        property bool paused: false
        property var victim: null
        property string match: ""
        property string path: ""
        function append(text) {
            if (victim && text.indexOf(match + " ") >= 0 && text.indexOf(path) >= 0) {
                victim.destroy()
                victim = null
            }
        }
    }
    QtObject {
        id: routerWithConsole
        property var debugWindow: dropOnReply
    }

    SignalSpy { id: selectedSpy; signalName: "inventorySelected" }

    // A reply for a path below the base URL; a body that is not a text goes out as JSON.
    function reply(path, status, body) {
        server.setReply("/v1" + path, status, typeof body === "string" ? body : JSON.stringify(body))
    }
    function record(i, extra) {
        var r = { Id: 1000 + i, ProductId: i + 1, ProductName: "货品" + i, Quantity: 0.5, UnitType: "公斤",
                  UnitPrice: 9.8, ImgUrl: "" }
        for (var k in extra)
            r[k] = extra[k]
        return r
    }
    function records(from, count) {
        var out = []
        for (var i = 0; i < count; ++i)
            out.push(record(from + i))
        return out
    }
    // Pages of `sizes` records; total: a value for every page, or undefined for none.
    function servePages(sizes, total, failAt) {
        server.setHandler("/v1/sku/inventorys", function (req) {
            var index = Number(req.query.page_index)
            if (failAt !== undefined && index === failAt)
                return { status: 500, body: { Code: 500000, Msg: "boom" } }
            var size = index < sizes.length ? sizes[index] : 0
            var start = 0
            for (var i = 0; i < index && i < sizes.length; ++i)
                start += sizes[i]
            var body = { Data: records(start, size) }
            if (total !== undefined)
                body.Total = total
            return { body: body }
        })
    }
    function createList(props) {
        var component = Qt.createComponent("qrc:/qt/qml/Kelmor/src/qml/views/stock/components/InventoryList.qml")
        compare(component.status, Component.Ready, component.errorString())
        var p = { width: 820, height: 600 }
        for (var k in props)
            p[k] = props[k]
        var made = createTemporaryObject(component, testCase.Window.window.contentItem, p)
        verify(made)
        selectedSpy.target = made
        selectedSpy.clear()
        return made
    }
    function waitIdle(l) {
        tryVerify(function () { return !(l || list)._loading }, 5000)
    }
    function inventoryRequests() {
        return server.requests("/v1/sku/inventorys")
    }

    readonly property string picture: "qrc:/qt/qml/Kelmor/src/qml/image/btn_close_normal.png"

    function initTestCase() {
        Api.setContext({ tools: Tools, network: Network, router: Router })
        Api.configure({ baseUrl: server.baseUrl + "/v1", token: "" })
    }
    function init() {
        failOnWarning(/.*/)
        server.clearRequests()
        log.clear()
        reply("/sku/products", 200, { Total: 0, Data: [] })
    }

    function test_paging_data() {
        return [
            { tag: "no total: a full page, then an empty one", sizes: [60], total: undefined, requests: 2, rows: 60 },
            { tag: "total 60: one request", sizes: [60, 60], total: 60, requests: 1, rows: 60 },
            { tag: "total 0 ends after the first page", sizes: [5, 60], total: 0, requests: 1, rows: 5 },
            { tag: "total null ends after the first page", sizes: [60, 60], total: null, requests: 1, rows: 60 },
            { tag: "59 records end the load whatever the total", sizes: [59, 60], total: 500, requests: 1, rows: 59 },
            { tag: "146 records in three pages", sizes: [60, 60, 26], total: 146, requests: 3, rows: 146 },
            { tag: "total below the records received", sizes: [60, 60], total: 10, requests: 1, rows: 60 },
            { tag: "total as text", sizes: [60, 60, 60], total: "120", requests: 2, rows: 120 },
            { tag: "total not a number is unknown", sizes: [60, 30], total: "many", requests: 2, rows: 90 },
            { tag: "a failed second page keeps the first", sizes: [60, 60], total: undefined, failAt: 1, requests: 2, rows: 60 },
            { tag: "a failed first page leaves no cards", sizes: [60], total: 60, failAt: 0, requests: 1, rows: 0 }
        ]
    }
    function test_paging(data) {
        servePages(data.sizes, data.total, data.failAt)
        list = createList()
        waitIdle()
        wait(50) // a further page would have been asked for by now
        var got = inventoryRequests()
        compare(got.length, data.requests)
        for (var i = 0; i < got.length; ++i) {
            compare(got[i].query.page_index, String(i))
            compare(got[i].query.page_size, "60")
            compare(got[i].rawQuery.indexOf("page_index=" + i + "&page_size=60&product_name=&pinyin="), 0)
        }
        compare(list.inventoryModel.count, data.rows)
        if (data.rows > 0)
            compare(list.inventoryModel.get(data.rows - 1).rowId, data.rows - 1)
        compare(log.count("getInventoryList failed:"), data.failAt !== undefined ? 1 : 0)
    }

    // Full pages without a total forever: the load stops at its page cap with a warning.
    function test_pagingCap() {
        servePages([60, 60, 60, 60, 60, 60, 60, 60], undefined)
        var component = Qt.createComponent("qrc:/qt/qml/Kelmor/src/qml/views/stock/components/InventoryList.qml")
        ignoreWarning(/\[Kelmor\] 库存列表已达 4 页上限/)
        list = createTemporaryObject(component, testCase.Window.window.contentItem, { width: 820, height: 600, _maxPages: 4 })
        waitIdle()
        compare(inventoryRequests().length, 4)
        compare(list.inventoryModel.count, 240)
    }

    function test_replyShapes_data() {
        var two = [record(0), record(1)]
        return [
            { tag: "data holding Total and Data", reply: { data: { Total: 2, Data: two } }, rows: 2 },
            { tag: "data holding total and data", reply: { data: { total: 2, data: two } }, rows: 2 },
            { tag: "data holding the list", reply: { data: two }, rows: 2 },
            { tag: "Total and Data", reply: { Total: 2, Data: two }, rows: 2 },
            { tag: "a bare list", reply: two, rows: 2 },
            { tag: "data null", reply: { data: null }, rows: 0 },
            { tag: "Data null", reply: { Total: 3, Data: null }, rows: 0 },
            { tag: "a text", reply: "not json at all", rows: 0 },
            { tag: "Data a text", reply: { Total: 1, Data: "x" }, rows: 0 },
            { tag: "Data a lone record", reply: { Total: 1, Data: record(0) }, rows: 0 },
            // A reply's own data is always descended into, so both keys meet in that payload;
            // an empty Data still wins over a full data.
            { tag: "Data before data", reply: { data: { Total: 2, Data: null, data: two } }, rows: 0 },
            { tag: "inner Data before inner data", reply: { data: { Data: [record(0)], data: two } }, rows: 1 }
        ]
    }
    function test_replyShapes(data) {
        reply("/sku/inventorys", 200, data.reply)
        list = createList()
        waitIdle()
        compare(list.inventoryModel.count, data.rows)
        compare(log.count("getInventoryList failed:"), 0)
    }

    function test_rows_data() {
        return [
            { tag: "numbers as text", rec: { ProductId: 7, ProductName: "苹果", Quantity: 12.5, UnitType: "公斤", UnitPrice: 9.8, ImgUrl: testCase.picture },
              row: { idStr: "7", name: "苹果", unitType: "公斤", unitPrice: "9.8", qty: "12.5公斤", img: testCase.picture } },
            { tag: "whole numbers without a point", rec: { ProductId: 3, Quantity: 3, UnitType: "斤", UnitPrice: 25 },
              row: { idStr: "3", name: "", unitType: "斤", unitPrice: "25", qty: "3斤", img: "" } },
            { tag: "texts unchanged", rec: { ProductId: "A-1", Quantity: "0.50", UnitType: "kg", UnitPrice: "3.50" },
              row: { idStr: "A-1", unitType: "kg", unitPrice: "3.50", qty: "0.50kg" } },
            { tag: "lower-case id and price", rec: { productId: 9, unitPrice: 4.5, productName: "ignored" },
              row: { idStr: "9", name: "", unitPrice: "4.5", qty: "" } },
            { tag: "a null ProductId is not replaced", rec: { ProductId: null, productId: 9, UnitPrice: null, unitPrice: 2 },
              row: { idStr: "", unitPrice: "" } },
            { tag: "no quantity shows the unit alone", rec: { ProductId: 1, UnitType: "公斤" }, row: { qty: "公斤" } },
            { tag: "no quantity and no unit", rec: { ProductId: 1 }, row: { qty: "", unitType: "" } },
            { tag: "empty values", rec: { ProductId: 0, ProductName: 0, UnitType: false, ImgUrl: null, Quantity: 0 },
              row: { idStr: "0", name: "", unitType: "", img: "", qty: "0" } },
            { tag: "null element", rec: null, row: { idStr: "", name: "", unitType: "", unitPrice: "", qty: "", img: "" } },
            { tag: "text element", rec: "x", row: { idStr: "", name: "", qty: "" } }
        ]
    }
    function test_rows(data) {
        reply("/sku/inventorys", 200, { Total: 2, Data: [record(100), data.rec] })
        list = createList()
        waitIdle()
        compare(list.inventoryModel.count, 2)
        var row = list.inventoryModel.get(1)
        compare(row.rowId, 1)
        for (var k in data.row)
            compare(row[k], data.row[k], k)
    }

    function test_keywordRouting_data() {
        return [
            { tag: "empty", keyword: "", name: "", pinyin: "" },
            { tag: "blanks only", keyword: "   ", name: "", pinyin: "" },
            { tag: "letters go as pinyin, trimmed", keyword: "  PG ", name: "", pinyin: "PG" },
            { tag: "Chinese goes as product name", keyword: "苹果", name: "苹果", pinyin: "" },
            { tag: "one character of the range is enough", keyword: "A苹", name: "A苹", pinyin: "" },
            { tag: "U+3007 is outside the range", keyword: "〇", name: "", pinyin: "〇" }
        ]
    }
    function test_keywordRouting(data) {
        reply("/sku/inventorys", 200, { Total: 0, Data: [] })
        list = createList()
        waitIdle()
        server.clearRequests()
        reply("/sku/inventorys", 200, { Total: 0, Data: [] })
        list.loadInventory(data.keyword)
        waitIdle()
        var got = inventoryRequests()
        compare(got.length, 1)
        compare(got[0].query.product_name, data.name)
        compare(got[0].query.pinyin, data.pinyin)
    }

    // A load asked for while one runs is dropped; the running one finishes as it would.
    function test_loadDroppedWhileHeld() {
        reply("/sku/inventorys", 200, { Total: 2, Data: [record(0), record(1)] })
        server.setHold("/v1/sku/inventorys", true)
        list = createList()
        tryVerify(function () { return server.heldCount("/v1/sku/inventorys") === 1 }, 5000)
        verify(list._loading)
        list.loadInventory("PG")
        list.refresh()
        mouseClick(findChild(list, "findBtn"))
        wait(50)
        compare(inventoryRequests().length, 1)
        server.setHold("/v1/sku/inventorys", false)
        compare(server.releaseHeld("/v1/sku/inventorys"), 1)
        waitIdle()
        compare(list.inventoryModel.count, 2)
        compare(inventoryRequests().length, 1)
        compare(inventoryRequests()[0].query.pinyin, "")
    }

    function test_cardPress() {
        reply("/sku/inventorys", 200, { Total: 2, Data: [record(0, { UnitPrice: "3.5" }), record(1, { ProductId: null })] })
        list = createList()
        waitIdle()
        waitForRendering(list)
        var cards = findCards()
        compare(cards.length, 2)
        mousePress(cards[0], 60, 40)
        mouseRelease(cards[0], 60, 40)
        compare(selectedSpy.count, 1)
        compare(list.selectedRowId, 0)
        var sel = selectedSpy.signalArguments[0][0]
        compare(sel.idStr, "1")
        compare(sel.productName, "货品0")
        compare(sel.unitType, "公斤")
        compare(sel.unitPrice, "3.5")
        compare(Object.keys(sel).sort().join(","), "idStr,productName,unitPrice,unitType")
        compare(cards[0].border.width, 2)
        compare(cards[1].border.width, 1)
        // Again on the same card: emitted again; on the press, not the release.
        mousePress(cards[0], 60, 40)
        compare(selectedSpy.count, 2)
        mouseRelease(cards[0], 60, 40)
        // The card's own 10-pixel margin is not part of the press area.
        mousePress(cards[1], 3, 3)
        mouseRelease(cards[1], 3, 3)
        compare(selectedSpy.count, 2)
        mouseClick(cards[1], 60, 120)
        compare(selectedSpy.count, 3)
        compare(selectedSpy.signalArguments[2][0].idStr, "")
        // A reload selects nothing.
        list.refresh()
        waitIdle()
        compare(list.selectedRowId, -1)
    }

    function test_cardTexts() {
        reply("/sku/inventorys", 200, [record(0), record(1, { ImgUrl: testCase.picture })])
        list = createList()
        waitIdle()
        waitForRendering(list)
        var cards = findCards()
        compare(findChild(cards[0], "cardQty").text, "0.5公斤")
        compare(findChild(cards[0], "cardName").text, "货品0")
        compare(findChild(cards[0], "cardImage").visible, false)
        verify(findChild(cards[1], "cardImage").visible)
        compare(cards[0].width, 120)
        compare(cards[0].height, 152)
    }

    // Cards flow left to right and wrap, 12 apart inside a padding of 4; the scroll area holds
    // them all, and cards far from the view are left out of drawing until scrolled to.
    function test_grid() {
        servePages([60, 60, 26], 146)
        list = createList()
        waitIdle()
        waitForRendering(list)
        var cards = findCards()
        compare(cards.length, 146)
        var flow = findChild(list, "cardFlow")
        var columns = flow.columns
        compare(columns, Math.floor((flow.width - 8 + 12) / 132))
        for (var i = 0; i < cards.length; ++i) {
            compare(cards[i].x, 4 + (i % columns) * 132, "x of " + i)
            compare(cards[i].y, 4 + Math.floor(i / columns) * 164, "y of " + i)
        }
        var last = cards[145]
        compare(flow.implicitHeight, last.y + last.height + 4)
        verify(cards[0].visible)
        compare(last.visible, false)
        var scroller = findChild(list, "scrollArea").contentItem
        scroller.contentY = scroller.contentHeight - scroller.height
        verify(last.visible)
        compare(cards[0].visible, false)
        mouseClick(last, 60, 40)
        compare(selectedSpy.count, 1)
        compare(selectedSpy.signalArguments[0][0].idStr, "146")
    }

    // One press area serves the whole grid: only a press on a card inside its 10-pixel margin
    // selects; the gaps, the padding and the empty places after the last card do not.
    function test_pressBesideCards_data() {
        return [
            { tag: "padding", x: 2, y: 60 },
            { tag: "gap between columns", x: 4 + 120 + 6, y: 60 },
            { tag: "gap between rows", x: 60, y: 4 + 152 + 6 },
            { tag: "card margin right", x: 4 + 115, y: 60 },
            { tag: "card margin bottom", x: 60, y: 4 + 147 },
            { tag: "after the last card", x: 4 + 2 * 132 + 60, y: 4 + 164 + 60 }
        ]
    }
    function test_pressBesideCards(data) {
        reply("/sku/inventorys", 200, { Total: 0, Data: [] })
        list = createList()
        waitIdle()
        var flow = findChild(list, "cardFlow")
        // Fill the first row and two cards of the second, whatever the width.
        reply("/sku/inventorys", 200, { Data: records(0, flow.columns + 2) })
        list.refresh()
        waitIdle()
        waitForRendering(list)
        mousePress(flow, data.x, data.y)
        mouseRelease(flow, data.x, data.y)
        compare(selectedSpy.count, 0)
        compare(list.selectedRowId, -1)
        // The first place inside the margin of the card next to the point selects it.
        mouseClick(flow, 4 + 10, 4 + 10)
        compare(selectedSpy.count, 1)
        compare(selectedSpy.signalArguments[0][0].idStr, "1")
    }

    // Every card exists from its page on; a picture is asked for once its card comes near the
    // view, and is kept when the card scrolls away again.
    function test_picturesNearTheView() {
        server.setHandler("/v1/sku/inventorys", function (req) {
            var body = { Total: 146, Data: [] }
            var index = Number(req.query.page_index)
            var count = index < 2 ? 60 : 26
            for (var i = 0; i < count; ++i)
                body.Data.push(record(index * 60 + i, { ImgUrl: testCase.picture }))
            return { body: body }
        })
        list = createList()
        waitIdle()
        waitForRendering(list)
        var cards = findCards()
        compare(cards.length, 146)
        var first = findChild(cards[0], "cardImage")
        var last = findChild(cards[145], "cardImage")
        compare(String(first.source), testCase.picture)
        compare(String(last.source), "")
        var scroller = findChild(list, "scrollArea").contentItem
        scroller.contentY = scroller.contentHeight - scroller.height
        compare(String(last.source), testCase.picture)
        tryCompare(last, "status", Image.Ready)
        scroller.contentY = 0
        compare(String(last.source), testCase.picture)
        compare(last.status, Image.Ready)
    }

    function test_keyboardSearch() {
        reply("/sku/inventorys", 200, { Total: 0, Data: [] })
        list = createList()
        waitIdle()
        server.clearRequests()
        reply("/sku/inventorys", 200, { Total: 1, Data: [record(0)] })
        var field = findChild(list, "searchField")
        var keyboard = findChild(list, "alphaKeyboard")
        mouseClick(field)
        tryCompare(keyboard, "opened", true)
        var below = field.mapToItem(null, 0, field.height)
        verify(Math.abs(keyboard.y - (below.y + 8)) < 1 || keyboard.y < below.y) // below, or above when no room
        keyboard.text = "PG"
        compare(field.text, "PG")
        keyboard.confirmPressed()
        tryCompare(keyboard, "visible", false)
        waitIdle()
        compare(inventoryRequests().length, 1)
        compare(inventoryRequests()[0].query.pinyin, "PG")
        compare(list.inventoryModel.count, 1)
        // 查找 with the field's text.
        server.clearRequests()
        reply("/sku/inventorys", 200, { Total: 0, Data: [] })
        mouseClick(findChild(list, "findBtn"))
        waitIdle()
        compare(inventoryRequests().length, 1)
        compare(inventoryRequests()[0].query.pinyin, "PG")
    }

    function test_register_data() {
        return [
            { tag: "Id", item: { Id: 12, Name: "x" }, sent: "12" },
            { tag: "Id 0 is sent", item: { Id: 0 }, sent: "0" },
            { tag: "id as text", item: { id: "7" }, sent: "7" },
            { tag: "Id before id", item: { Id: 5, id: 7 }, sent: "5" },
            { tag: "Id null is ignored even with id", item: { Id: null, id: 5 }, sent: null },
            { tag: "empty id is ignored", item: { Id: "" }, sent: null },
            { tag: "no id at all", item: { Name: "x" }, sent: null },
            { tag: "no item", item: null, sent: null }
        ]
    }
    function test_register(data) {
        reply("/sku/inventorys", 200, { Total: 0, Data: [] })
        reply("/sku/inventory", 200, { ProductId: 1, Quantity: 0 })
        list = createList()
        waitIdle()
        server.clearRequests()
        reply("/sku/inventorys", 200, { Total: 0, Data: [] })
        reply("/sku/inventory", 200, { ProductId: 1, Quantity: 0 })
        var drawer = findChild(list, "createDrawer")
        drawer.open()
        tryCompare(drawer, "opened", true)
        list._registerProduct(data.item)
        if (data.sent === null) {
            wait(100)
            compare(server.requests("/v1/sku/inventory").length, 0)
            compare(drawer.visible, true)
            return
        }
        tryCompare(drawer, "visible", false)
        var posts = server.requests("/v1/sku/inventory")
        compare(posts.length, 1)
        compare(posts[0].method, "POST")
        compare(posts[0].form.ProductId, data.sent)
        compare(posts[0].form.Quantity, "0")
        compare(posts[0].form.Custom, "")
        waitIdle()
        compare(inventoryRequests().length, 1) // refreshed
    }

    // The drawer holds the product picker, loaded with the panel; pressing a product there
    // registers it, closes the drawer and reloads the cards.
    function test_registerThroughPicker() {
        reply("/sku/products", 200, { Total: 1, Data: [{ Id: 42, Name: "苹果", UnitType: "公斤", UnitPrice: 9.8, ImgUrl: "" }] })
        reply("/sku/inventorys", 200, { Total: 0, Data: [] })
        reply("/sku/inventory", 200, { ProductId: 42, Quantity: 0 })
        list = createList()
        waitIdle()
        var picker = findChild(list, "productList")
        verify(picker)
        tryVerify(function () { return !picker._loading && picker.productModel.count === 1 }, 5000)
        compare(server.requests("/v1/sku/products").length, 1)
        var drawer = findChild(list, "createDrawer")
        mouseClick(findChild(list, "createBtn"))
        tryCompare(drawer, "opened", true)
        compare(drawer.width, Math.min(list.width * 0.65, 720))
        compare(drawer.height, list.height)
        server.clearRequests()
        reply("/sku/inventorys", 200, { Total: 1, Data: [record(0, { ProductId: 42, Quantity: 0 })] })
        var card = findChild(picker, "card")
        mouseClick(card)
        tryCompare(drawer, "visible", false)
        compare(server.requests("/v1/sku/inventory")[0].form.ProductId, "42")
        waitIdle()
        compare(list.inventoryModel.count, 1)
        compare(list.inventoryModel.get(0).qty, "0公斤")
        // Opened again: the picker kept its results and asked for nothing new.
        drawer.open()
        tryCompare(drawer, "opened", true)
        compare(picker.productModel.count, 1)
        compare(server.requests("/v1/sku/products").length, 0)
        drawer.close()
        tryCompare(drawer, "visible", false)
    }

    function test_registerFails() {
        reply("/sku/inventorys", 200, { Total: 0, Data: [] })
        reply("/sku/inventory", 404, { Code: 404900, Msg: "记录不存在" })
        list = createList()
        waitIdle()
        server.clearRequests()
        reply("/sku/inventory", 404, { Code: 404900, Msg: "记录不存在" })
        var drawer = findChild(list, "createDrawer")
        drawer.open()
        tryCompare(drawer, "opened", true)
        list._registerProduct({ Id: 3 })
        tryVerify(function () { return log.count("createInventory failed:") === 1 }, 5000)
        compare(drawer.visible, true)
        compare(inventoryRequests().length, 0)
        drawer.close()
    }

    // Replies that settle just before the list goes: their callbacks then find nothing to fill,
    // and failOnWarning catches anything they say about it.
    function test_replyJustBeforeTheListGoes_data() {
        return [
            { tag: "a page", path: "/sku/inventorys?", status: 200, match: "[HTTP RES] GET" },
            { tag: "a failed page", path: "/sku/inventorys?", status: 500, match: "[HTTP ERR] GET" },
            { tag: "a registration", path: "/sku/inventory\n", status: 200, match: "[HTTP RES] POST_FORM", register: true },
            { tag: "a failed registration", path: "/sku/inventory status=", status: 500, match: "[HTTP ERR] POST_FORM", register: true }
        ]
    }
    function test_replyJustBeforeTheListGoes(data) {
        if (data.register)
            reply("/sku/inventorys", 200, { Total: 0, Data: [] })
        else
            reply("/sku/inventorys", data.status, { Data: records(0, 60) })
        reply("/sku/inventory", data.status, {})
        var component = Qt.createComponent("qrc:/qt/qml/Kelmor/src/qml/views/stock/components/InventoryList.qml")
        compare(component.status, Component.Ready, component.errorString())
        Api.setContext({ tools: Tools, network: Network, router: routerWithConsole })
        try {
            dropOnReply.match = data.match
            dropOnReply.path = data.path
            var made = component.createObject(testCase.Window.window.contentItem, { width: 820, height: 600 })
            verify(made)
            if (data.register) {
                tryVerify(function () { return !made._loading }, 5000)
                made._registerProduct({ Id: 3 })
            }
            dropOnReply.victim = made
            tryVerify(function () { return dropOnReply.victim === null }, 5000)
            // The callback runs now, with the list gone.
            wait(100)
        } finally {
            dropOnReply.victim = null
            Api.setContext({ tools: Tools, network: Network, router: Router })
        }
    }

    function findCards() {
        var flow = findChild(list, "cardFlow")
        var out = []
        for (var i = 0; i < flow.children.length; ++i) {
            if (flow.children[i].objectName === "card")
                out.push(flow.children[i])
        }
        out.sort(function (a, b) { return a.rowId - b.rowId })
        return out
    }
}
