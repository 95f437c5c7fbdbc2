import QtQuick
import QtTest
import Kelmor
import KelmorTest
import "qrc:/qt/qml/Kelmor/src/api/index.js" as Api

// The product picker of a page that is still sliding in: its request goes out at once, its
// cards are made only once the page stack stands.
TestCase {
    id: testCase
    name: "PickerAfterSlide"
    width: 900
    height: 700
    visible: true
    when: windowShown

    readonly property string path: "/v1/sku/products"
    property var picker: null

    TestServer {
        id: server
    }

    // Stands in for the page stack of the window.
    QtObject {
        id: stack
        property bool busy: false
    }

    // The request layer's console: tells when a reply has been logged, which happens just
    // before the picker's callback runs.
    QtObject {
        id: replyLog
        property bool visible: true
        property bool paused: false
        property int replies: 0
        function append(text) {
            if (text.indexOf("[HTTP RES]") >= 0)
                replies += 1
        }
    }

    QtObject {
        id: routerWithConsole
        property var debugWindow: replyLog
    }

    Component {
        id: pickerComponent
        ProductList {
            width: 820
            height: 640
        }
    }

    function records(n) {
        var out = []
        for (var i = 0; i < n; ++i)
            out.push({ Id: 100 + i, Name: "商品" + i, UnitType: "公斤", UnitPrice: 1.5 + i, ImgUrl: "" })
        return out
    }

    function initTestCase() {
        Api.setContext({ tools: Tools, network: Network, router: routerWithConsole })
        Api.configure({ baseUrl: server.baseUrl + "/v1", token: "" })
    }

    function init() {
        failOnWarning(/.*/)
        server.clearRequests()
        server.setReply(path, 200, JSON.stringify({ data: { Total: 3, Data: records(3) } }))
        replyLog.replies = 0
        stack.busy = true
        Router.stackView = stack
    }

    function cleanup() {
        Router.stackView = null
        stack.busy = false
    }

    function cards() {
        return findChild(picker, "productCards")
    }

    // The picker created while the stack moves, its reply in.
    function createWhileSliding() {
        picker = createTemporaryObject(pickerComponent, testCase)
        verify(picker)
        tryVerify(function () { return server.requestCount(path) === 1 }, 5000)
        tryCompare(replyLog, "replies", 1, 5000)
        // A few turns of the event loop and frames for the callback to act on the reply.
        wait(100)
    }

    function test_cardsAreMadeOnceTheStackStands() {
        createWhileSliding()
        compare(picker.productModel.count, 0)
        compare(cards().count, 0)

        stack.busy = false
        tryCompare(cards(), "count", 3, 5000)
        compare(picker.productModel.get(2).name, "商品2")
        verify(!picker._loading)
        compare(server.requestCount(path), 1)

        // Once in place, a search fills at once as before.
        server.setReply(path, 200, JSON.stringify({ data: { Total: 1, Data: records(1) } }))
        picker.loadProducts("PG")
        tryCompare(cards(), "count", 1, 5000)
    }

    function test_pickerGoneBeforeTheStackStands() {
        createWhileSliding()
        picker.destroy()
        wait(0)
        stack.busy = false
        // Nothing is left to fill, and nothing complains.
        wait(100)
        compare(server.requestCount(path), 1)
    }
}
