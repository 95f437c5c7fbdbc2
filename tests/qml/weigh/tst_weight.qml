import QtQuick
import QtTest
import Kelmor
import KelmorTest
import "qrc:/qt/qml/Kelmor/src/api/index.js" as Api

// The weighing page: the scale state on the weight panel, picked products as lines, the
// layout kept whatever the variant.
TestCase {
    id: testCase
    name: "WeightPage"
    width: 1280
    height: 640
    visible: true
    when: windowShown

    property var page: null

    TestServer {
        id: server
    }

    Component {
        id: pageComponent
        Weight {
            width: 1280
            height: 640
        }
    }

    function initTestCase() {
        server.setReply("/v1/sku/products", 200, JSON.stringify({ data: { Total: 2, Data: [
            { Id: 1, Name: "苹果", UnitType: "公斤", UnitPrice: 9.8, ImgUrl: "" },
            { Id: 2, Name: "香蕉", UnitType: "斤", UnitPrice: "4.5", ImgUrl: "" }
        ] } }))
        Api.setContext({ tools: Tools, network: Network, router: Router })
        Api.configure({ baseUrl: server.baseUrl + "/v1", token: "" })
    }

    function init() {
        failOnWarning(/.*/)
        SettingsStore.clear()
        page = createTemporaryObject(pageComponent, testCase)
        verify(page)
        tryVerify(function () { return picker() && !picker()._loading && picker().productModel.count === 2 }, 5000)
        waitForItemPolished(findChild(picker(), "productFlow"))
    }

    function panel() { return findChild(page, "weightDisplay") }
    function lines() { return findChild(page, "productDetailList") }
    function picker() { return findChild(page, "productList") }

    function test_layout() {
        verify(panel())
        verify(lines())
        compare(lines().weightDisplay, panel())
        verify(panel().height >= 160 && panel().height <= 180)
        verify(lines().height > 300)
        verify(picker().x > lines().x + lines().width)
        compare(panel().tareButtonColor, "#f39c12")
        compare(panel().stable, true)
    }

    function test_badge_data() {
        return [
            { tag: "defaults", stable: false, overload: false, text: "不稳定", color: "#f39c12" },
            { tag: "stable", stable: true, overload: false, text: "稳定", color: "#2ecc71" },
            { tag: "overload", stable: false, overload: true, text: "超载", color: "#e53935" },
            { tag: "overload wins over stable", stable: true, overload: true, text: "超载", color: "#e53935" }
        ]
    }

    function test_badge(data) {
        page.scaleStable = data.stable
        page.scaleOverload = data.overload
        compare(panel().stableText, data.text)
        compare(panel().badgeColor, data.color)
        compare(panel().stable, true)
    }

    function test_weightAndPortPassThrough() {
        page.scaleWeight = 1.234
        compare(panel().weightValue, 1.234)
        compare(panel().serialPort, null)
    }

    function test_pickMapping_data() {
        return [
            { tag: "full item", item: { Id: 5, Name: "苹果", UnitType: "公斤", UnitPrice: 9.8, ImgUrl: "" },
              id: 5, name: "苹果", unit: "公斤", price: "9.80" },
            { tag: "no Id", item: { Name: "a", UnitType: "kg", UnitPrice: 1 }, id: 0, name: "a", unit: "kg", price: "1.00" },
            { tag: "absent values", item: { Id: null, Name: false, UnitType: 0, UnitPrice: NaN }, id: 0, name: "", unit: "", price: "0.00" },
            { tag: "text id", item: { Id: "A7", Name: "b", UnitType: "斤", UnitPrice: 0 }, id: "A7", name: "b", unit: "斤", price: "0.00" },
            { tag: "not an object", item: "junk", id: 0, name: "", unit: "", price: "0.00" }
        ]
    }

    function test_pickMapping(data) {
        page._addPicked(data.item, lines())
        const line = lines().productModel.get(0)
        compare(line.productId, data.id)
        compare(line.name, data.name)
        compare(line.unit, data.unit)
        compare(line.price, data.price)
        compare(line.weight, "")
        compare(line.total, "0.00")
    }

    function test_itemsWithoutIdAreOneProduct() {
        page._addPicked({ Name: "a" }, lines())
        page._addPicked({ Id: 0, Name: "b" }, lines())
        compare(lines().productModel.count, 1)
        compare(lines().productModel.get(0).name, "a")
    }

    function test_pressingACardAddsALine() {
        const cards = findChild(picker(), "productCards")
        mousePress(cards.itemAt(0))
        mouseRelease(cards.itemAt(0))
        compare(lines().productModel.count, 1)
        const line = lines().productModel.get(0)
        compare(line.name, "苹果")
        compare(line.price, "9.80")
        compare(line.weight, "")
        compare(lines().selectedId, 1)
        mousePress(cards.itemAt(1))
        mouseRelease(cards.itemAt(1))
        compare(lines().productModel.get(1).price, "4.50")
        // Again: the first line is selected, nothing is added.
        mousePress(cards.itemAt(0))
        mouseRelease(cards.itemAt(0))
        compare(lines().productModel.count, 2)
        compare(lines().selectedId, 1)
        // A reading changes nothing until weighed.
        page.scaleWeight = 1.234
        compare(lines().productModel.get(0).weight, "")
        tryVerify(function () { return findChild(lines(), "selectedActions").visible })
        mouseClick(findChild(lines(), "weighBtn"))
        compare(lines().productModel.get(0).weight, "1.23")
        compare(lines().productModel.get(0).total, "12.09")
    }

    function test_variantKeepsTheLayout() {
        page._addPicked({ Id: 1, Name: "a" }, lines())
        const before = lines()
        page.variant = "compact"
        wait(0)
        compare(lines(), before)
        compare(lines().productModel.count, 1)
        page.variant = "default"
        compare(lines(), before)
    }
}
