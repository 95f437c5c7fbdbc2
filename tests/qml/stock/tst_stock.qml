import QtQuick
import QtTest
import Kelmor
import KelmorTest
import "qrc:/qt/qml/Kelmor/src/api/index.js" as Api

// The stock page: the weight panel's badge from the scale inputs, a pressed card becoming a
// line, and the cards reloaded after a batch with an accepted line.
TestCase {
    id: testCase
    name: "StockPage"
    width: 1280
    height: 640
    when: windowShown

    TestServer { id: server }

    property var page: null

    function reply(path, status, body) {
        server.setReply("/v1" + path, status, typeof body === "string" ? body : JSON.stringify(body))
    }
    function stock(id, name, unit, qty) {
        return { ProductId: id, ProductName: name, Quantity: qty, UnitType: unit, UnitPrice: 5, ImgUrl: "" }
    }
    function createPage(props, hostWidth) {
        var component = Qt.createComponent("qrc:/qt/qml/Kelmor/src/qml/views/stock/Stock.qml")
        compare(component.status, Component.Ready, component.errorString())
        // The page fills its parent, as it fills the home page's scenario area.
        var holder = createTemporaryObject(holderComponent, testCase.Window.window.contentItem,
                                           hostWidth === undefined ? {} : { width: hostWidth })
        var made = component.createObject(holder, props || {})
        verify(made)
        return made
    }
    Component {
        id: holderComponent
        Item { width: 1280; height: 640 }
    }
    function cards() {
        var flow = findChild(page, "cardFlow")
        var out = []
        for (var i = 0; i < flow.children.length; ++i) {
            if (flow.children[i].objectName === "card")
                out.push(flow.children[i])
        }
        out.sort(function (a, b) { return a.rowId - b.rowId })
        return out
    }

    function initTestCase() {
        Api.setContext({ tools: Tools, network: Network, router: Router })
        Api.configure({ baseUrl: server.baseUrl + "/v1", token: "" })
    }
    function init() {
        failOnWarning(/.*/)
        server.clearRequests()
        reply("/sku/products", 200, { Total: 0, Data: [] })
        reply("/sku/inventorys", 200, { Total: 2, Data: [stock(1, "苹果", "公斤", 0.5), stock(2, "草莓", "斤", 3)] })
        reply("/sku/add_inventory", 200, { Code: 0 })
        reply("/sku/sub_inventory", 200, { Code: 0 })
        page = createPage()
        var list = findChild(page, "inventoryList")
        tryVerify(function () { return !list._loading && list.inventoryModel.count === 2 }, 5000)
        waitForRendering(page)
    }

    function test_badge_data() {
        return [
            { tag: "before the first frame", props: {}, text: "不稳定", color: "#f39c12" },
            { tag: "stable", props: { scaleStable: true }, text: "稳定", color: "#2ecc71" },
            { tag: "overload wins over stable", props: { scaleStable: true, scaleOverload: true }, text: "超载", color: "#e53935" }
        ]
    }
    function test_badge(data) {
        for (var k in data.props)
            page[k] = data.props[k]
        var display = findChild(page, "weightDisplay")
        compare(display.stableText, data.text)
        compare(String(display.badgeColor), data.color)
        compare(display.stable, true)
        compare(String(display.tareButtonColor), "#f39c12")
        compare(display.weightValue, 0)
        page.scaleWeight = 1.5
        compare(display.weightValue, 1.5)
    }

    function test_layout() {
        var display = findChild(page, "weightDisplay")
        var lines = findChild(page, "inventoryDetailList")
        var list = findChild(page, "inventoryList")
        compare(page.width, 1280)
        compare(display.height, 170)
        verify(lines.height > 300)
        verify(list.x > lines.x + lines.width)
        compare(lines.weightDisplay, display)
        compare(list.y, 10)
    }

    // The left column keeps a nested layout's own fill flag, so it shares out a host wider
    // than the preferred widths with the card list: it grows past its 520, and the two columns
    // with the spacing and the card list's margins fill the host.
    function test_leftColumnFillsAWideHost_data() {
        return [
            { tag: "the program's window", width: 1280 },
            { tag: "wider than both preferred widths", width: 1600 },
            { tag: "twice as wide", width: 2560 }
        ]
    }
    function test_leftColumnFillsAWideHost(data) {
        var wide = createPage({}, data.width)
        var column = findChild(wide, "weightDisplay").parent
        var list = findChild(wide, "inventoryList")
        waitForItemPolished(column.parent)
        compare(wide.width, data.width)
        compare(column.width + wide.spacing + 10 + list.width + 10, data.width)
        if (data.width > 520 + 8 + 10 + 820 + 10)
            verify(column.width > 520, "left column " + column.width)
        // The page that init() made sits in a host as wide as the program's window.
        var windowColumn = findChild(page, "weightDisplay").parent
        if (data.width > 1280)
            verify(column.width > windowColumn.width, column.width + " against " + windowColumn.width)
    }

    function test_cardBecomesLine() {
        var lines = findChild(page, "inventoryDetailList")
        var c = cards()
        mouseClick(c[0], 60, 40)
        tryCompare(lines, "selectedIndex", 0)
        compare(lines.detailModel.count, 1)
        compare(lines.detailModel.get(0).idStr, "1")
        compare(lines.detailModel.get(0).price, "5")
        mouseClick(c[1], 60, 40)
        tryCompare(lines, "selectedIndex", 1)
        mouseClick(c[0], 60, 40)
        compare(lines.detailModel.count, 2)
        compare(lines.selectedIndex, 0)
    }

    // With the scale at 2 kg, a 公斤 line gets 2.00 and a 斤 line 4.00; a stock-in with them
    // reloads the cards; one in which nothing was accepted does not.
    function test_batchReloadsCards() {
        var lines = findChild(page, "inventoryDetailList")
        var list = findChild(page, "inventoryList")
        page.scaleWeight = 2
        page.scaleStable = true
        var c = cards()
        mouseClick(c[0], 60, 40)
        tryCompare(lines, "selectedIndex", 0)
        lines.weighSelected()
        mouseClick(c[1], 60, 40)
        tryCompare(lines, "selectedIndex", 1)
        lines.weighSelected()
        compare(lines.detailModel.get(0).weight, "2.00")
        compare(lines.detailModel.get(1).weight, "4.00")

        reply("/sku/add_inventory", 500, { Code: 500000 })
        server.clearRequests()
        lines.submitAddInventoryAll()
        tryCompare(lines, "_submitting", false)
        wait(50)
        compare(server.requests("/v1/sku/inventorys").length, 0)
        compare(lines.detailModel.count, 2)

        reply("/sku/add_inventory", 200, { Code: 0 })
        reply("/sku/inventorys", 200, { Total: 2, Data: [stock(1, "苹果", "公斤", 2.5), stock(2, "草莓", "斤", 7)] })
        server.clearRequests()
        lines.submitAddInventoryAll()
        tryCompare(lines, "_submitting", false)
        tryVerify(function () { return server.requests("/v1/sku/inventorys").length === 1 && !list._loading }, 5000)
        compare(server.requests("/v1/sku/add_inventory").length, 2)
        compare(lines.detailModel.count, 0)
        compare(list.inventoryModel.get(0).qty, "2.5公斤")
        compare(list.inventoryModel.get(1).qty, "7斤")
    }
}
