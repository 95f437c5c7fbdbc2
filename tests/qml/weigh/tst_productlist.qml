import QtQuick
import QtTest
import QtQuick.Controls.Material
import Kelmor
import KelmorTest
import "qrc:/qt/qml/Kelmor/src/api/index.js" as Api

// The product picker against a real HTTP server on 127.0.0.1: what it asks for, how it
// reads the replies, what a press on a card reports.
TestCase {
    id: testCase
    name: "ProductList"
    width: 900
    height: 700
    visible: true
    when: windowShown

    readonly property string path: "/v1/sku/products"
    property var picker: null

    TestServer {
        id: server
    }

    Component {
        id: pickerComponent
        ProductList {
            width: 820
            height: 640
        }
    }

    // A console for the request layer that takes the picker away the moment its reply is
    // logged: after the reply has come and before the picker's own callback runs.
    QtObject {
        id: dropOnReply
        property bool visible: true
        property bool paused: false
        property var victim: null
        function append(text) {
            if (victim && text.indexOf("[HTTP RES]") >= 0) {
                victim.destroy()
                victim = null
            }
        }
    }

    QtObject {
        id: routerWithConsole
        property var debugWindow: dropOnReply
    }

    SignalSpy {
        id: selectedSpy
        signalName: "itemSelected"
    }

    function reply(obj) {
        server.setReply(path, 200, typeof obj === "string" ? obj : JSON.stringify(obj))
    }

    function records(n) {
        var out = []
        for (var i = 0; i < n; ++i)
            out.push({ Id: 100 + i, Name: "商品" + i, UnitType: "公斤", UnitPrice: 1.5 + i, ImgUrl: "" })
        return out
    }

    function initTestCase() {
        server.setImage("/a.png", 200, 100)
        Api.setContext({ tools: Tools, network: Network, router: Router })
        Api.configure({ baseUrl: server.baseUrl + "/v1", token: "" })
    }

    function init() {
        failOnWarning(/.*/)
        server.setHold(path, false)
        server.releaseHeld()
        server.clearRequests()
        reply({ data: { Total: 3, Data: records(3) } })
        selectedSpy.clear()
    }

    // A picker whose creation load has finished.
    function createPicker() {
        picker = createTemporaryObject(pickerComponent, testCase)
        verify(picker)
        selectedSpy.target = picker
        tryVerify(function () { return !picker._loading }, 5000)
        // Cards are placed by the flow's next layout pass.
        waitForItemPolished(findChild(picker, "productFlow"))
        return picker
    }

    function lastQuery() {
        var reqs = server.requests(path)
        verify(reqs.length > 0)
        return reqs[reqs.length - 1]
    }

    function cardAt(i) {
        var cards = findChild(picker, "productCards")
        return cards.itemAt(i)
    }

    function test_creationLoadsTheFirstPage() {
        createPicker()
        compare(server.requestCount(path), 1)
        var q = lastQuery()
        compare(q.method, "GET")
        compare(q.keys, ["page_index", "page_size", "name", "code", "barcode", "pinyin"])
        compare(q.rawQuery, "page_index=0&page_size=60&name=&code=&barcode=&pinyin=")
        compare(picker.productModel.count, 3)
        compare(picker.selectedRowId, -1)
        compare(findChild(picker, "productCards").count, 3)
    }

    function test_keywordRouting_data() {
        return [
            { tag: "letters go as pinyin", keyword: "PG", name: "", pinyin: "PG" },
            { tag: "Chinese goes as name", keyword: "苹果", name: "苹果", pinyin: "" },
            { tag: "one Chinese character is enough", keyword: "A苹", name: "A苹", pinyin: "" },
            { tag: "blanks only send both empty", keyword: "  \t ", name: "", pinyin: "" },
            { tag: "blanks around are removed", keyword: " PG\n", name: "", pinyin: "PG" },
            { tag: "U+3007 lies outside the range", keyword: "〇", name: "", pinyin: "〇" },
            { tag: "U+9FFF is inside", keyword: "\u9fff", name: "\u9fff", pinyin: "" },
            { tag: "null keyword", keyword: null, name: "", pinyin: "" },
            { tag: "missing keyword", keyword: undefined, name: "", pinyin: "" }
        ]
    }

    function test_keywordRouting(data) {
        createPicker()
        picker.loadProducts(data.keyword)
        tryVerify(function () { return server.requestCount(path) === 2 && !picker._loading }, 5000)
        var q = lastQuery()
        compare(q.query.name, data.name)
        compare(q.query.pinyin, data.pinyin)
        compare(q.query.page_index, "0")
        compare(q.query.page_size, "60")
        compare(q.query.code, "")
        compare(q.query.barcode, "")
    }

    function test_replyShapes_data() {
        var two = [{ Id: 1, Name: "a" }, { Id: 2, Name: "b" }]
        return [
            { tag: "data holding Total and Data", body: { data: { Total: 2, Data: two } }, count: 2 },
            { tag: "data holding the array", body: { data: two }, count: 2 },
            { tag: "Total and Data", body: { Total: 2, Data: two }, count: 2 },
            { tag: "bare array", body: two, count: 2 },
            { tag: "data holding data", body: { data: { data: two } }, count: 2 },
            { tag: "data wins over an outer Data", body: { Data: [{ Id: 9 }], data: two }, count: 2 },
            { tag: "data holding Data null", body: { data: { Total: 0, Data: null } }, count: 0 },
            { tag: "data null", body: { data: null, Data: two }, count: 0 },
            { tag: "object without records", body: { Total: 5 }, count: 0 },
            { tag: "reply not JSON", body: "<html>oops</html>", count: 0 },
            { tag: "empty reply", body: "", count: 0 },
            { tag: "number", body: "42", count: 0 },
            { tag: "JSON null", body: "null", count: 0 },
            { tag: "Data holding a text", body: { Data: "abc" }, count: 0 },
            { tag: "data holding a text", body: { data: "abc" }, count: 0 },
            { tag: "Data holding an object", body: { Data: { Id: 1 } }, count: 0 },
            { tag: "Data holding true", body: { data: { Data: true } }, count: 0 },
            { tag: "more than 60 records", body: { data: { Data: records(75) } }, count: 75 }
        ]
    }

    function test_replyShapes(data) {
        createPicker()
        // A selection that a successful load clears.
        mousePress(cardAt(1))
        mouseRelease(cardAt(1))
        compare(picker.selectedRowId, 1)
        reply(data.body)
        picker.loadProducts("")
        tryVerify(function () { return server.requestCount(path) === 2 && !picker._loading }, 5000)
        compare(picker.productModel.count, data.count)
        compare(picker.selectedRowId, -1)
        for (var i = 0; i < data.count; ++i)
            compare(picker.productModel.get(i).rowId, i)
        compare(findChild(picker, "productCards").count, data.count)
    }

    function test_rowAndItemMapping_data() {
        return [
            { tag: "full record", rec: { Id: 5, Name: "苹果", UnitType: "公斤", UnitPrice: 9.8, ImgUrl: server.baseUrl + "/a.png" },
              item: { Id: 5, Name: "苹果", UnitType: "公斤", UnitPrice: 9.8, ImgUrl: server.baseUrl + "/a.png" } },
            { tag: "Id 0 keeps 0", rec: { Id: 0, Name: "a" }, item: { Id: 0, Name: "a", UnitType: "", UnitPrice: 0, ImgUrl: "" } },
            { tag: "only id, a text", rec: { id: "A-7" }, item: { Id: "A-7", Name: "", UnitType: "", UnitPrice: 0, ImgUrl: "" } },
            { tag: "Id wins over id", rec: { Id: 5, id: 7 }, item: { Id: 5, Name: "", UnitType: "", UnitPrice: 0, ImgUrl: "" } },
            { tag: "empty UnitType falls to unitType", rec: { Id: 1, UnitType: "", unitType: "kg" },
              item: { Id: 1, Name: "", UnitType: "kg", UnitPrice: 0, ImgUrl: "" } },
            { tag: "lower-case name is not read", rec: { Id: 1, name: "x", imgUrl: server.baseUrl + "/a.png" },
              item: { Id: 1, Name: "", UnitType: "", UnitPrice: 0, ImgUrl: "" } },
            { tag: "price text", rec: { Id: 1, UnitPrice: "12.50" }, item: { Id: 1, Name: "", UnitType: "", UnitPrice: 12.5, ImgUrl: "" } },
            { tag: "price text with blanks", rec: { Id: 1, UnitPrice: " 3.2 " }, item: { Id: 1, Name: "", UnitType: "", UnitPrice: 3.2, ImgUrl: "" } },
            { tag: "price not a number", rec: { Id: 1, UnitPrice: "abc" }, item: { Id: 1, Name: "", UnitType: "", UnitPrice: 0, ImgUrl: "" } },
            { tag: "price null", rec: { Id: 1, UnitPrice: null }, item: { Id: 1, Name: "", UnitType: "", UnitPrice: 0, ImgUrl: "" } },
            { tag: "lower-case price", rec: { Id: 1, unitPrice: 4 }, item: { Id: 1, Name: "", UnitType: "", UnitPrice: 4, ImgUrl: "" } },
            { tag: "negative price passes", rec: { Id: 1, UnitPrice: -2.5 }, item: { Id: 1, Name: "", UnitType: "", UnitPrice: -2.5, ImgUrl: "" } },
            { tag: "null element", rec: null, item: { Id: 0, Name: "", UnitType: "", UnitPrice: 0, ImgUrl: "" } },
            { tag: "text element", rec: "junk", item: { Id: 0, Name: "", UnitType: "", UnitPrice: 0, ImgUrl: "" } },
            { tag: "number name becomes text", rec: { Id: 3, Name: 12 }, item: { Id: 3, Name: "12", UnitType: "", UnitPrice: 0, ImgUrl: "" } }
        ]
    }

    function test_rowAndItemMapping(data) {
        reply({ data: { Data: [{ Id: 99, Name: "前" }, data.rec] } })
        createPicker()
        compare(picker.productModel.count, 2)
        var card = cardAt(1)
        mousePress(card)
        mouseRelease(card)
        compare(selectedSpy.count, 1)
        compare(picker.selectedRowId, 1)
        var item = selectedSpy.signalArguments[0][0]
        compare(Object.keys(item).sort(), ["Id", "ImgUrl", "Name", "UnitPrice", "UnitType"])
        compare(item.Id, data.item.Id)
        compare(typeof item.Id, typeof data.item.Id)
        compare(item.Name, data.item.Name)
        compare(item.UnitType, data.item.UnitType)
        compare(item.UnitPrice, data.item.UnitPrice)
        compare(typeof item.UnitPrice, "number")
        compare(item.ImgUrl, data.item.ImgUrl)
    }

    function test_rowKeepsIdAndPriceAsSent() {
        reply([{ Id: 7, UnitPrice: "12.50" }, { Id: "7", UnitPrice: 3 }])
        createPicker()
        compare(picker.productModel.get(0).productId, 7)
        compare(picker.productModel.get(0).unitPrice, "12.50")
        compare(picker.productModel.get(1).productId, "7")
        compare(picker.productModel.get(1).unitPrice, 3)
    }

    function test_placeholderAndPicture() {
        reply([{ Id: 1, Name: "苹果" }, { Id: 2 }, { Id: 3, Name: "梨", ImgUrl: server.baseUrl + "/a.png" }])
        createPicker()
        var named = findChild(cardAt(0), "placeholder")
        verify(named.visible)
        compare(named.text, "苹果")
        compare(findChild(cardAt(0), "nameLine").text, "苹果")
        compare(findChild(cardAt(1), "placeholder").text, "无图片")
        compare(findChild(cardAt(1), "nameLine").text, "")
        var pictured = findChild(cardAt(2), "picture")
        verify(pictured.visible)
        compare(pictured.fillMode, Image.PreserveAspectCrop)
        verify(!findChild(cardAt(2), "placeholder").visible)
        var frame = findChild(cardAt(2), "pictureFrame")
        verify(frame.clip)
        tryCompare(pictured, "status", Image.Ready)
        // Cropped to the frame: the 2:1 picture is scaled to the frame's height.
        compare(pictured.paintedHeight, frame.height)
        verify(pictured.paintedWidth > frame.width)
    }

    function test_pressingTheSelectedCardEmitsAgain() {
        createPicker()
        var card = cardAt(2)
        mousePress(card)
        mouseRelease(card)
        mousePress(card)
        mouseRelease(card)
        compare(selectedSpy.count, 2)
        compare(selectedSpy.signalArguments[1][0].Id, 102)
        compare(selectedSpy.signalArguments[1][0].UnitPrice, 3.5)
        tryCompare(card, "scale", 1.06)
        compare(card.z, 10)
        compare(card.border.width, 2)
    }

    function test_selectionHappensOnThePress() {
        createPicker()
        mousePress(cardAt(0))
        compare(selectedSpy.count, 1)
        compare(picker.selectedRowId, 0)
        mouseRelease(cardAt(0))
        compare(selectedSpy.count, 1)
    }

    function test_searchDroppedWhileALoadIsHeld() {
        server.setHold(path, true)
        picker = createTemporaryObject(pickerComponent, testCase)
        selectedSpy.target = picker
        tryVerify(function () { return server.heldCount() === 1 }, 5000)
        verify(picker._loading)
        picker.loadProducts("PG")
        mouseClick(findChild(picker, "findBtn"))
        wait(50)
        compare(server.requestCount(path), 1)
        server.setHold(path, false)
        compare(server.releaseHeld(), 1)
        tryVerify(function () { return !picker._loading }, 5000)
        compare(picker.productModel.count, 3)
        compare(server.requestCount(path), 1)
        // Once the load has ended a new search goes out.
        picker.loadProducts("PG")
        tryVerify(function () { return server.requestCount(path) === 2 && !picker._loading }, 5000)
        compare(lastQuery().query.pinyin, "PG")
    }

    function test_failureKeepsTheCards_data() {
        return [
            { tag: "HTTP 500", status: 500, body: "{\"Msg\":\"boom\"}" },
            { tag: "HTTP 404", status: 404, body: "" }
        ]
    }

    function test_failureKeepsTheCards(data) {
        createPicker()
        mousePress(cardAt(1))
        mouseRelease(cardAt(1))
        server.setReply(path, data.status, data.body)
        picker.loadProducts("PG")
        tryVerify(function () { return server.requestCount(path) === 2 && !picker._loading }, 5000)
        compare(picker.productModel.count, 3)
        compare(picker.selectedRowId, 1)
        // The picker still answers searches.
        reply([{ Id: 1 }])
        picker.loadProducts("")
        tryVerify(function () { return server.requestCount(path) === 3 && !picker._loading }, 5000)
        compare(picker.productModel.count, 1)
    }

    function test_keyboardSearch() {
        createPicker()
        var field = findChild(picker, "searchField")
        var keyboard = findChild(picker, "alphaKeyboard")
        verify(!keyboard.opened)
        mouseClick(field)
        tryCompare(keyboard, "opened", true)
        var fieldBottom = field.mapToItem(null, 0, field.height).y
        var keyboardTop = keyboard.contentItem.mapToItem(null, 0, 0).y - keyboard.topPadding
        fuzzyCompare(keyboardTop, fieldBottom + 8, 1)
        mouseClick(findChild(keyboard.contentItem, "key_P"))
        mouseClick(findChild(keyboard.contentItem, "key_G"))
        compare(field.text, "PG")
        mouseClick(findChild(keyboard.contentItem, "key_confirm"))
        tryCompare(keyboard, "visible", false)
        tryVerify(function () { return server.requestCount(path) === 2 && !picker._loading }, 5000)
        compare(lastQuery().query.pinyin, "PG")
        compare(lastQuery().query.name, "")
        compare(field.text, "PG")
        // Reopening starts from the field's text; Escape keeps the text and searches nothing.
        mouseClick(field)
        tryCompare(keyboard, "opened", true)
        compare(keyboard.text, "PG")
        mouseClick(findChild(keyboard.contentItem, "key_backspace"))
        compare(field.text, "P")
        keyClick(Qt.Key_Escape)
        tryCompare(keyboard, "visible", false)
        compare(field.text, "P")
        compare(server.requestCount(path), 2)
        // 查找 searches with the field's text.
        mouseClick(findChild(picker, "findBtn"))
        tryVerify(function () { return server.requestCount(path) === 3 && !picker._loading }, 5000)
        compare(lastQuery().query.pinyin, "P")
    }

    function test_pressOnACardWhileTheKeyboardIsOpen() {
        reply(records(40))
        createPicker()
        var keyboard = findChild(picker, "alphaKeyboard")
        mouseClick(findChild(picker, "searchField"))
        tryCompare(keyboard, "opened", true)
        // The first card that the keyboard does not cover.
        var keyboardBottom = keyboard.contentItem.mapToItem(null, 0, keyboard.contentItem.height).y + keyboard.bottomPadding
        var index = -1
        for (var i = 0; i < 40 && index < 0; ++i) {
            if (cardAt(i).mapToItem(null, 0, 0).y > keyboardBottom + 4)
                index = i
        }
        verify(index >= 0)
        var card = cardAt(index)
        mousePress(card)
        mouseRelease(card)
        tryCompare(keyboard, "visible", false)
        compare(selectedSpy.count, 1)
        compare(picker.selectedRowId, index)
    }

    function test_replyJustBeforeThePickerGoes() {
        Api.setContext({ tools: Tools, network: Network, router: routerWithConsole })
        try {
            dropOnReply.victim = pickerComponent.createObject(testCase)
            verify(dropOnReply.victim)
            tryVerify(function () { return dropOnReply.victim === null }, 5000)
            // The callback runs now, with the picker gone; failOnWarning catches what it says.
            wait(100)
        } finally {
            dropOnReply.victim = null
            Api.setContext({ tools: Tools, network: Network, router: Router })
        }
    }

    // A colour the style defines is taken from the style as the picker sees it; only the
    // surface, which the style does not define here, takes its fallback.
    function test_fallbackColours() {
        createPicker()
        compare(picker._surface, "#f7f7f7")
        const roles = [["_primary", "primary"], ["_bg", "background"], ["_divider", "dividerColor"],
                       ["_hint", "hintTextColor"]]
        for (let i = 0; i < roles.length; ++i)
            compare(String(picker[roles[i][0]]), String(picker.Material[roles[i][1]]), roles[i][0])
        picker.Material.primary = "#123456"
        compare(String(picker._primary), "#123456")
        picker.Material.background = "#abcdef"
        compare(String(picker._bg), "#abcdef")
    }
}
