import QtQuick
import QtQuick.Controls
import QtTest
import Kelmor
import KelmorTest
import "qrc:/qt/qml/Kelmor/src/api/index.js" as Api

// The stock lines: adding, weighing with unit conversion, keypad edits, the batches against
// a loopback server, the action card's placement and the presses around it.
TestCase {
    id: testCase
    name: "InventoryDetailList"
    width: 560
    height: 520
    when: windowShown

    TestServer { id: server }
    MessageLog { id: log }

    // Stands in for the weight panel: the lists read only these members.
    QtObject {
        id: panel
        property real displayWeight: 0
        property string displayUnitText: "公斤"
    }

    SignalSpy { id: changedSpy; signalName: "inventoryChanged" }

    property var list: null

    // A console for the request layer that takes the list away the moment a matching reply is
    // logged: after the reply has come and before the list's own callback runs.
    QtObject {
        id: dropOnReply
        property bool visible: true
        property bool paused: false
        property var victim: null
        property string match: ""
        function append(text) {
            if (victim && text.indexOf(match) >= 0) {
                victim.destroy()
                victim = null
            }
        }
    }
    QtObject {
        id: routerWithConsole
        property var debugWindow: dropOnReply
    }

    function createList(props) {
        var component = Qt.createComponent("qrc:/qt/qml/Kelmor/src/qml/views/stock/components/InventoryDetailList.qml")
        compare(component.status, Component.Ready, component.errorString())
        var p = { width: 500, height: 460, weightDisplay: panel }
        for (var k in props)
            p[k] = props[k]
        var made = createTemporaryObject(component, testCase.Window.window.contentItem, p)
        verify(made)
        changedSpy.target = made
        changedSpy.clear()
        return made
    }
    function line(i) {
        return list.detailModel.get(i)
    }
    function add(id, name, unit, price) {
        list.addInventoryItem({ idStr: id, productName: name, unitType: unit, unitPrice: price })
        wait(0)
    }
    // Adds a line and gives it a weight in its own unit by weighing.
    function addWeighed(id, weight, unit) {
        add(id, "货" + id, unit === undefined ? "公斤" : unit, "2")
        list.selectedIndex = list.detailModel.count - 1
        panel.displayUnitText = unit === undefined ? "公斤" : unit
        panel.displayWeight = weight
        list.weighSelected()
    }
    function stockPosts(path) {
        return server.requests("/v1/sku/" + path)
    }
    function serve(path, statusOf, hold) {
        server.setHandler("/v1/sku/" + path, function (req) {
            var status = statusOf ? statusOf(req.form.ProductId) : 200
            return { status: status, body: { ProductId: Number(req.form.ProductId) }, hold: !!hold }
        })
    }

    function initTestCase() {
        Api.setContext({ tools: Tools, network: Network, router: Router })
        Api.configure({ baseUrl: server.baseUrl + "/v1", token: "" })
    }
    function init() {
        failOnWarning(/.*/)
        log.clear()
        server.clearRequests()
        server.setHold("/v1/sku/add_inventory", false)
        server.setHold("/v1/sku/sub_inventory", false)
        server.releaseHeld()
        serve("add_inventory")
        serve("sub_inventory")
        panel.displayWeight = 0
        panel.displayUnitText = "公斤"
        list = createList()
    }

    // ---- adding ---------------------------------------------------------------------------

    function test_addLine_data() {
        return [
            { tag: "stock selection", item: { idStr: "7", productName: "苹果", unitType: "公斤", unitPrice: "3.5" },
              line: { idStr: "7", name: "苹果", unit: "公斤", price: "3.5", weight: "", total: "" } },
            { tag: "capitalised alternatives", item: { idStr: "8", ProductName: "梨", UnitType: "斤", UnitPrice: 4 },
              line: { idStr: "8", name: "梨", unit: "斤", price: "4" } },
            { tag: "lower case first", item: { idStr: "8", productName: "a", ProductName: "b", unitPrice: "1", UnitPrice: "2" },
              line: { name: "a", price: "1" } },
            { tag: "an empty unitPrice stays empty", item: { idStr: "9", unitPrice: "", UnitPrice: "5" }, line: { price: "" } },
            { tag: "no price at all", item: { idStr: "9" }, line: { price: "", name: "", unit: "" } },
            { tag: "no id", item: { productName: "x" }, line: { idStr: "", name: "x" } },
            { tag: "id as number", item: { idStr: 12 }, line: { idStr: "12" } }
        ]
    }
    function test_addLine(data) {
        list.addInventoryItem(data.item)
        compare(list.detailModel.count, 1)
        compare(list.selectedIndex, -1) // deferred
        tryCompare(list, "selectedIndex", 0)
        for (var k in data.line)
            compare(line(0)[k], data.line[k], k)
        verify(list._selectedOverlayVisible)
    }

    function test_addExistingSelectsIt() {
        add("1", "苹果", "公斤", "3")
        add("2", "梨", "斤", "4")
        compare(list.selectedIndex, 1)
        list.addInventoryItem({ idStr: "1", productName: "别的", unitType: "斤", unitPrice: "99" })
        compare(list.selectedIndex, 0) // at once
        compare(list.detailModel.count, 2)
        compare(line(0).name, "苹果")
        compare(line(0).price, "3")
        // Lines without an id are never merged.
        add("", "散货", "", "")
        add("", "散货", "", "")
        compare(list.detailModel.count, 4)
        list.addInventoryItem(null)
        list.addInventoryItem(undefined)
        compare(list.detailModel.count, 4)
    }

    // ---- weighing -----------------------------------------------------------------------------

    function test_weigh_data() {
        return [
            { tag: "jin line from kilograms", unit: "斤", price: "3", reading: 1.25, panelUnit: "公斤", weight: "2.50", total: "7.50" },
            { tag: "empty unit counts as kilograms", unit: "", price: "2", reading: 3, panelUnit: "斤", weight: "1.50", total: "3.00" },
            { tag: "grams from jin", unit: "克", price: "0.01", reading: 1.25, panelUnit: "斤", weight: "625.00", total: "6.25" },
            { tag: "zero", unit: "公斤", price: "9.8", reading: 0, panelUnit: "公斤", weight: "0.00", total: "0.00" },
            { tag: "negative", unit: "公斤", price: "2", reading: -0.5, panelUnit: "公斤", weight: "-0.50", total: "-1.00" },
            { tag: "price not a number", unit: "公斤", price: "abc", reading: 1, panelUnit: "公斤", weight: "1.00", total: "0.00" },
            { tag: "no price", unit: "公斤", price: "", reading: 1.234, panelUnit: "公斤", weight: "1.23", total: "0.00" },
            { tag: "total from the unrounded weight", unit: "斤", price: "10", reading: 1.234, panelUnit: "公斤", weight: "2.47", total: "24.68" }
        ]
    }
    function test_weigh(data) {
        add("1", "货", data.unit, data.price)
        panel.displayWeight = data.reading
        panel.displayUnitText = data.panelUnit
        list.weighSelected()
        compare(line(0).weight, data.weight)
        compare(line(0).total, data.total)
    }

    function test_accumulate() {
        add("1", "货", "斤", "3")
        panel.displayWeight = 1.25
        list.accumulateSelected() // onto an empty weight: like weigh
        compare(line(0).weight, "2.50")
        panel.displayWeight = 0.5
        list.accumulateSelected()
        compare(line(0).weight, "3.50")
        compare(line(0).total, "10.50")
        // Nothing selected: nothing changes.
        list.selectedIndex = -1
        list.accumulateSelected()
        list.weighSelected()
        compare(line(0).weight, "3.50")
    }

    function test_readingFallbacks() {
        var fallback = Qt.createQmlObject('import QtQuick; QtObject { property real _displayWeight: 2; property string _displayUnitText: "斤" }', testCase)
        list.weightDisplay = fallback
        add("1", "货", "公斤", "1")
        list.weighSelected()
        compare(line(0).weight, "1.00")
        var plain = Qt.createQmlObject('import QtQuick; QtObject { property real weightValue: 3; property string unitText: "公斤" }', testCase)
        list.weightDisplay = plain
        list.weighSelected()
        compare(line(0).weight, "3.00")
        fallback.destroy()
        plain.destroy()
    }

    function test_noWeightPanel() {
        list.weightDisplay = null
        add("1", "货", "公斤", "1")
        ignoreWarning("[Kelmor] 未绑定 WeightDisplay，无法回填称重值")
        list.weighSelected()
        ignoreWarning("[Kelmor] 未绑定 WeightDisplay，无法累加称重值")
        list.accumulateSelected()
        compare(line(0).weight, "")
    }

    // The real weight panel in jin: its displayed reading is what the lines convert.
    function test_realWeightPanel() {
        SettingsStore.setValue(Def.weightUnit, 0)
        var display = createTemporaryObject(Qt.createComponent("qrc:/qt/qml/Kelmor/src/qml/views/components/WeightDisplay.qml"),
                                            testCase, { weightValue: 2 })
        list.weightDisplay = display
        add("1", "货", "公斤", "1")
        add("2", "货", "斤", "1")
        list.selectedIndex = 0
        list.weighSelected()
        list.selectedIndex = 1
        list.weighSelected()
        compare(line(0).weight, "2.00")
        compare(line(1).weight, "4.00")
        SettingsStore.remove(Def.weightUnit)
    }

    // ---- keypad edits -------------------------------------------------------------------------

    function test_edit_data() {
        return [
            { tag: "1 . 5", start: "", keys: [1, ".", 5], shown: "1.5", weight: "1.50", total: "3.00" },
            { tag: "dot on empty", start: "", keys: ["."], shown: "0.", weight: "0.00", total: "0.00" },
            { tag: "second dot ignored", start: "", keys: [".", 5, "."], shown: "0.5", weight: "0.50", total: "1.00" },
            { tag: "backspace on empty", start: "", keys: ["<"], shown: "", weight: "", total: "" },
            { tag: "appends to the stored weight", start: 2.5, keys: [7], shown: "2.507", weight: "2.51", total: "5.01" },
            { tag: "emptied", start: 2.5, keys: ["<", "<", "<", "<"], shown: "", weight: "", total: "" },
            { tag: "lone minus", start: -0.5, keys: ["<", "<", "<", "<"], shown: "-", weight: "", total: "" },
            { tag: "leading zeros", start: "", keys: [0, 0, 7], shown: "007", weight: "7.00", total: "14.00" }
        ]
    }
    function test_edit(data) {
        if (data.start === "")
            add("1", "货", "公斤", "2")
        else
            addWeighed("1", data.start)
        list._beginEditSelected()
        var keypad = list.weightKeypad
        tryCompare(keypad, "opened", true)
        for (var i = 0; i < data.keys.length; ++i) {
            var k = data.keys[i]
            if (k === ".")
                keypad.dotPressed()
            else if (k === "<")
                keypad.backspacePressed()
            else
                keypad.numberPressed(k)
        }
        compare(list._editingText, data.shown)
        var field = list.listView.itemAtIndex(0).weightFieldItem
        compare(field.text, data.shown)
        keypad.close()
        tryCompare(keypad, "visible", false)
        compare(line(0).weight, data.weight)
        compare(line(0).total, data.total)
        compare(list._editingIndex, -1)
        compare(field.text, data.weight)
    }

    // toFixed writes 10^21 and more with an exponent ("1e+21"), and Infinity as a word: an
    // entry whose weight or total has no fixed-point text is refused at the commit, the line
    // keeps the value it had, and a stock-in sends that value.
    function test_tooLargeEntry_data() {
        var e20 = "1" + "0".repeat(20)
        return [
            { tag: "10^21", stored: 2.5, price: "2", typed: "1" + "0".repeat(21), weight: "2.50", total: "5.00", refused: true },
            { tag: "a total of 10^21", stored: null, price: "10", typed: e20, weight: "", total: "", refused: true },
            { tag: "beyond any number", stored: 2, price: "1", typed: "9".repeat(400), weight: "2.00", total: "2.00", refused: true },
            { tag: "10^20 still fits", stored: null, price: "1", typed: e20, weight: e20 + ".00", total: e20 + ".00", refused: false }
        ]
    }
    function test_tooLargeEntry(data) {
        add("1", "货", "公斤", data.price)
        if (data.stored !== null) {
            panel.displayWeight = data.stored
            list.weighSelected()
        }
        list._beginEditSelected()
        var keypad = list.weightKeypad
        tryCompare(keypad, "opened", true)
        for (var i = list._editingText.length; i > 0; --i)
            keypad.backspacePressed()
        for (var j = 0; j < data.typed.length; ++j)
            keypad.numberPressed(Number(data.typed[j]))
        compare(list._editingText, data.typed)
        if (data.refused)
            ignoreWarning(/^\[Kelmor\] 重量或总额过大/)
        keypad.close()
        tryCompare(keypad, "visible", false)
        compare(line(0).weight, data.weight)
        compare(line(0).total, data.total)
        var row = list.listView.itemAtIndex(0)
        compare(row.weightFieldItem.text, data.weight)
        compare(findChild(row, "totalText").text, data.total)
        compare(list._editingIndex, -1)

        list.submitAddInventoryAll()
        tryCompare(list, "_submitting", false)
        var sent = stockPosts("add_inventory")
        compare(sent.length, data.weight === "" ? 0 : 1)
        if (sent.length > 0) {
            compare(sent[0].form.Quantity, data.weight)
            verify(!/e%2B|e\+|Infinity/i.test(sent[0].body), sent[0].body)
        }
    }

    // Weigh and accumulate keep to the same rule.
    function test_tooLargeReading_data() {
        return [
            { tag: "weigh 10^21", accumulate: false, stored: 1, price: "1", reading: 1e21, weight: "1.00", total: "1.00" },
            { tag: "accumulate past 10^21", accumulate: true, stored: 9e20, price: "1", reading: 2e20,
              weight: "900000000000000000000.00", total: "900000000000000000000.00" },
            { tag: "a total past 10^21", accumulate: false, stored: 1, price: "100", reading: 1e20, weight: "1.00", total: "100.00" }
        ]
    }
    function test_tooLargeReading(data) {
        add("1", "货", "公斤", data.price)
        panel.displayWeight = data.stored
        list.weighSelected()
        compare(line(0).weight, data.weight)
        panel.displayWeight = data.reading
        ignoreWarning(/^\[Kelmor\] 重量或总额过大/)
        if (data.accumulate)
            list.accumulateSelected()
        else
            list.weighSelected()
        compare(line(0).weight, data.weight)
        compare(line(0).total, data.total)
    }

    function test_editAnotherLineCommitsFirst() {
        add("1", "甲", "公斤", "1")
        add("2", "乙", "公斤", "1")
        list.selectedIndex = 0
        list._beginEditSelected()
        list.weightKeypad.numberPressed(4)
        list.selectedIndex = 1
        list._beginEditSelected()
        compare(line(0).weight, "4.00")
        compare(list._editingIndex, 1)
        verify(list.weightKeypad.visible)
        list.weightKeypad.numberPressed(6)
        list.weightKeypad.close()
        tryCompare(list.weightKeypad, "visible", false)
        compare(line(1).weight, "6.00")
    }

    // Keys before any edit, and 修改 without a selection, do nothing.
    function test_keysWithoutEdit() {
        add("1", "甲", "公斤", "1")
        list.weightKeypad.numberPressed(3)
        list.weightKeypad.dotPressed()
        compare(list._editingText, "")
        list.selectedIndex = -1
        list._beginEditSelected()
        compare(list.weightKeypad.visible, false)
    }

    // The typed text goes into the line it was typed for, before the press that closed the
    // keypad acts: 删除 does not hand it to the line that moves up, 称重 and 累加 keep their
    // reading.
    function test_keypadCommitBeforeCardPress_data() {
        return [
            { tag: "删除", button: "deleteBtn", count: 1, first: { name: "乙", weight: "" } },
            { tag: "称重", button: "weighBtn", count: 2, first: { name: "甲", weight: "1.20" } },
            { tag: "累加", button: "addBtn", count: 2, first: { name: "甲", weight: "6.20" } }
        ]
    }
    function test_keypadCommitBeforeCardPress(data) {
        add("1", "甲", "公斤", "1")
        add("2", "乙", "公斤", "1")
        list.selectedIndex = 0
        list._updateSelectedOverlay()
        list._beginEditSelected()
        tryCompare(list.weightKeypad, "opened", true)
        list.weightKeypad.numberPressed(5)
        panel.displayWeight = 1.2
        var card = findChild(list, "selectedActions")
        verify(card.visible)
        // The keypad may cover the card here: the button's own click, as the press would give.
        findChild(card, data.button).clicked()
        list.weightKeypad.close()
        tryCompare(list.weightKeypad, "visible", false)
        compare(list.detailModel.count, data.count)
        for (var k in data.first)
            compare(line(0)[k], data.first[k], k)
        if (data.count === 2)
            compare(line(1).weight, "")
    }

    // A press outside the keypad commits the edit as the keypad starts to hide, before the
    // press reaches what lies beneath.
    function test_pressOutsideCommitsAtOnce() {
        add("1", "甲", "公斤", "1")
        list._beginEditSelected()
        tryCompare(list.weightKeypad, "opened", true)
        list.weightKeypad.numberPressed(3)
        mousePress(list, 100, 20) // the header
        compare(line(0).weight, "3.00")
        compare(list._editingIndex, -1)
        mouseRelease(list, 100, 20)
        tryCompare(list.weightKeypad, "visible", false)
        compare(line(0).weight, "3.00")
    }

    // An edit whose line goes away is dropped, and the keypad closes with it.
    function test_editDroppedWithItsLine() {
        add("1", "甲", "公斤", "1")
        add("2", "乙", "公斤", "1")
        list.selectedIndex = 0
        list._beginEditSelected()
        list.weightKeypad.numberPressed(9)
        list.deleteSelected()
        compare(list._editingIndex, -1)
        tryCompare(list.weightKeypad, "visible", false)
        compare(line(0).name, "乙")
        compare(line(0).weight, "")
    }

    // ---- deleting and clearing ----------------------------------------------------------------

    function test_deleteAndClear() {
        list.deleteSelected() // nothing selected, no lines
        add("1", "甲", "公斤", "1")
        add("2", "乙", "公斤", "1")
        list.selectedIndex = -1
        list.deleteSelected()
        compare(list.detailModel.count, 2)
        list.selectedIndex = 0
        list._updateSelectedOverlay()
        mouseClick(findChild(findChild(list, "selectedActions"), "deleteBtn"))
        compare(list.detailModel.count, 1) // at once, no question
        compare(list.clearDialog.visible, false)
        compare(list.selectedIndex, -1)
        compare(list._selectedOverlayVisible, false)

        var btnClear = findChild(list, "btnClear")
        mouseClick(btnClear)
        tryCompare(list.clearDialog, "opened", true)
        compare(list.clearDialog.title, "确定清空")
        compare(list.clearDialog.message, "请确定是否清空所有条目？")
        compare(list.detailModel.count, 1)
        list.clearDialog.confirmed()
        list.clearDialog.close()
        compare(list.detailModel.count, 0)
        tryCompare(list.clearDialog, "visible", false)
    }

    function test_dialogTexts() {
        compare(list.batchInDialog.title, "确定操作")
        compare(list.batchInDialog.message, "请确定是否将所有条目批量入库？")
        compare(list.batchOutDialog.title, "确认操作")
        compare(list.batchOutDialog.message, "请确定将所有商品批量出库？")
    }

    // ---- batches ----------------------------------------------------------------------------

    function fourLines() {
        addWeighed("11", 2.5)
        add("12", "货12", "公斤", "2")
        addWeighed("", 1)
        addWeighed("14", 0)
    }

    // Only lines with both an id and a weight are sent, one after the other's outcome.
    function test_fourLineBatch() {
        fourLines()
        server.setHold("/v1/sku/add_inventory", true)
        list.submitAddInventoryAll()
        verify(list._submitting)
        tryVerify(function () { return server.heldCount("/v1/sku/add_inventory") === 1 }, 5000)
        wait(50)
        compare(stockPosts("add_inventory").length, 1)
        compare(stockPosts("add_inventory")[0].form.ProductId, "11")
        compare(stockPosts("add_inventory")[0].form.Quantity, "2.50")
        compare(stockPosts("add_inventory")[0].method, "POST")
        verify(stockPosts("add_inventory")[0].body.indexOf("ProductId=11") >= 0)
        compare(findChild(list, "btnIn").enabled, false)
        server.releaseHeld()
        tryVerify(function () { return server.heldCount("/v1/sku/add_inventory") === 1 }, 5000)
        compare(stockPosts("add_inventory").length, 2)
        compare(stockPosts("add_inventory")[1].form.ProductId, "14")
        compare(stockPosts("add_inventory")[1].form.Quantity, "0.00")
        server.setHold("/v1/sku/add_inventory", false)
        server.releaseHeld()
        tryCompare(list, "_submitting", false)
        compare(changedSpy.count, 1)
        compare(stockPosts("add_inventory").length, 2)
        compare(findChild(list, "btnIn").enabled, true)
        // The two accepted lines left; the two never sent stay.
        compare(list.detailModel.count, 2)
        compare(line(0).idStr, "12")
        compare(line(1).idStr, "")
        compare(stockPosts("sub_inventory").length, 0)
    }

    function test_batchOutcomes_data() {
        return [
            { tag: "all fail", failing: ["1", "2"], emitted: 0, left: ["1", "2"], logs: 2 },
            { tag: "one success among failures", failing: ["1", "3"], emitted: 1, left: ["1", "3"], logs: 2 },
            { tag: "all succeed", failing: [], emitted: 1, left: [], logs: 0 }
        ]
    }
    function test_batchOutcomes(data) {
        var ids = data.tag === "one success among failures" ? ["1", "2", "3"] : ["1", "2"]
        for (var i = 0; i < ids.length; ++i)
            addWeighed(ids[i], 1 + i)
        serve("sub_inventory", function (id) { return data.failing.indexOf(id) >= 0 ? 500 : 200 })
        list.submitOutInventoryAll()
        tryCompare(list, "_submitting", false)
        compare(stockPosts("sub_inventory").length, ids.length)
        compare(changedSpy.count, data.emitted)
        compare(list.detailModel.count, data.left.length)
        for (var j = 0; j < data.left.length; ++j)
            compare(line(j).idStr, data.left[j])
        compare(log.count("subInventory failed:"), data.logs)
        compare(log.count("addInventory failed:"), 0)
    }

    function test_emptyBatches() {
        list.submitAddInventoryAll() // no lines
        compare(list._submitting, false)
        add("1", "甲", "公斤", "1") // no weight
        add("", "乙", "公斤", "1")
        list.submitAddInventoryAll()
        compare(list._submitting, false)
        compare(changedSpy.count, 0)
        wait(50)
        compare(stockPosts("add_inventory").length, 0)
    }

    function test_stockOutDuringStockIn() {
        addWeighed("1", 2)
        server.setHold("/v1/sku/add_inventory", true)
        list.submitAddInventoryAll()
        tryVerify(function () { return server.heldCount("/v1/sku/add_inventory") === 1 }, 5000)
        // 出库 stays enabled and its dialog opens, but confirming starts nothing.
        var btnOut = findChild(list, "btnOut")
        verify(btnOut.enabled)
        mouseClick(btnOut)
        tryCompare(list.batchOutDialog, "opened", true)
        list.batchOutDialog.confirmed()
        list.batchOutDialog.close()
        list.submitAddInventoryAll()
        wait(50)
        compare(stockPosts("sub_inventory").length, 0)
        compare(stockPosts("add_inventory").length, 1)
        server.setHold("/v1/sku/add_inventory", false)
        server.releaseHeld()
        tryCompare(list, "_submitting", false)
        // The accepted line left: weigh a new one and book it out.
        compare(list.detailModel.count, 0)
        addWeighed("1", 2)
        list.submitOutInventoryAll()
        tryCompare(list, "_submitting", false)
        compare(stockPosts("sub_inventory").length, 1)
        compare(stockPosts("sub_inventory")[0].form.Quantity, "2.00")
    }

    // A second batch sends only what the first did not book: failed and passed-over lines,
    // and an accepted line whose weight changed while its request was out.
    function test_noDoubleBooking() {
        addWeighed("1", 1)
        addWeighed("2", 2)
        add("3", "货3", "公斤", "2")
        serve("add_inventory", function (id) { return id === "2" ? 500 : 200 })
        list.submitAddInventoryAll()
        tryCompare(list, "_submitting", false)
        compare(list.detailModel.count, 2)
        compare(line(0).idStr, "2")
        compare(line(1).idStr, "3")
        server.clearRequests()
        serve("add_inventory")
        list.selectedIndex = 1
        panel.displayWeight = 3
        list.weighSelected()
        list.submitAddInventoryAll()
        tryCompare(list, "_submitting", false)
        var sent = stockPosts("add_inventory")
        compare(sent.length, 2)
        compare(sent[0].form.ProductId, "2")
        compare(sent[1].form.ProductId, "3")
        compare(list.detailModel.count, 0)

        // Re-weighed while its request was out: the line stays, with its new weight.
        server.clearRequests()
        addWeighed("5", 1)
        server.setHold("/v1/sku/add_inventory", true)
        list.submitAddInventoryAll()
        tryVerify(function () { return server.heldCount("/v1/sku/add_inventory") === 1 }, 5000)
        tryCompare(list, "selectedIndex", 0)
        panel.displayWeight = 4
        list.weighSelected()
        server.setHold("/v1/sku/add_inventory", false)
        server.releaseHeld()
        tryCompare(list, "_submitting", false)
        compare(list.detailModel.count, 1)
        compare(line(0).weight, "4.00")
        compare(stockPosts("add_inventory")[0].form.Quantity, "1.00")
    }

    // The batch walks its lines, not positions: removing a line sent already or not yet sent
    // skips no other, a line added during the batch is sent, values are read at their turn.
    function test_batchTracksLines() {
        addWeighed("1", 1)
        addWeighed("2", 2)
        addWeighed("3", 3)
        addWeighed("4", 4)
        server.setHold("/v1/sku/add_inventory", true)
        list.submitAddInventoryAll()
        tryVerify(function () { return server.heldCount("/v1/sku/add_inventory") === 1 }, 5000)
        // Line 1 is out: delete it, and line 3 before its turn; re-weigh line 2; add line 5.
        list.selectedIndex = 0
        list.deleteSelected()
        list.selectedIndex = 1
        list.deleteSelected()
        list.selectedIndex = 0
        panel.displayWeight = 2.25
        list.weighSelected()
        addWeighed("5", 5)
        server.setHold("/v1/sku/add_inventory", false)
        server.releaseHeld()
        tryCompare(list, "_submitting", false)
        var sent = stockPosts("add_inventory")
        var ids = []
        for (var i = 0; i < sent.length; ++i)
            ids.push(sent[i].form.ProductId + "=" + sent[i].form.Quantity)
        compare(ids.join(" "), "1=1.00 2=2.25 4=4.00 5=5.00")
        compare(list.detailModel.count, 0)
        compare(changedSpy.count, 1)
    }

    // Clearing ends the batch at its next step; it still reports the success before it.
    function test_clearEndsBatch() {
        addWeighed("1", 1)
        addWeighed("2", 2)
        server.setHold("/v1/sku/add_inventory", true)
        list.submitAddInventoryAll()
        tryVerify(function () { return server.heldCount("/v1/sku/add_inventory") === 1 }, 5000)
        list.clearAll()
        server.setHold("/v1/sku/add_inventory", false)
        server.releaseHeld()
        tryCompare(list, "_submitting", false)
        compare(stockPosts("add_inventory").length, 1)
        compare(changedSpy.count, 1)
    }

    // A list destroyed during a batch sends nothing more.
    function test_destroyedDuringBatch() {
        addWeighed("1", 1)
        addWeighed("2", 2)
        server.setHold("/v1/sku/add_inventory", true)
        list.submitAddInventoryAll()
        tryVerify(function () { return server.heldCount("/v1/sku/add_inventory") === 1 }, 5000)
        list.destroy()
        wait(0)
        server.setHold("/v1/sku/add_inventory", false)
        server.releaseHeld()
        wait(200)
        compare(stockPosts("add_inventory").length, 1)
    }

    // An outcome that settles just before the list goes: its callback finds nothing to go on
    // with, sends nothing more, and failOnWarning catches anything it says about it.
    function test_outcomeJustBeforeTheListGoes_data() {
        return [
            { tag: "accepted", status: 200, match: "[HTTP RES] POST" },
            { tag: "failed", status: 500, match: "[HTTP ERR] POST" }
        ]
    }
    function test_outcomeJustBeforeTheListGoes(data) {
        serve("add_inventory", function () { return data.status })
        var component = Qt.createComponent("qrc:/qt/qml/Kelmor/src/qml/views/stock/components/InventoryDetailList.qml")
        compare(component.status, Component.Ready, component.errorString())
        var made = component.createObject(testCase.Window.window.contentItem,
                                          { width: 500, height: 460, weightDisplay: panel })
        verify(made)
        for (var i = 0; i < 2; ++i) {
            made.addInventoryItem({ idStr: String(i + 1), productName: "货", unitType: "公斤", unitPrice: "2" })
            wait(0)
            made.selectedIndex = i
            panel.displayWeight = i + 1
            made.weighSelected()
        }
        Api.setContext({ tools: Tools, network: Network, router: routerWithConsole })
        try {
            dropOnReply.match = data.match
            dropOnReply.victim = made
            made.submitAddInventoryAll()
            tryVerify(function () { return dropOnReply.victim === null }, 5000)
            // The callback runs now, with the list gone.
            wait(200)
            compare(stockPosts("add_inventory").length, 1)
        } finally {
            dropOnReply.victim = null
            Api.setContext({ tools: Tools, network: Network, router: Router })
        }
    }

    // ---- table, card and presses --------------------------------------------------------------

    function test_barAndFirstRow() {
        var bar = findChild(list, "bottomBar")
        compare(bar.visible, false)
        compare(bar.height, 0)
        add("1", "甲", "公斤", "1")
        verify(bar.visible)
        compare(bar.height, 48)
        var card = findChild(list, "selectedActions")
        verify(card.visible)
        var row = list.listView.itemAtIndex(0)
        compare(row.mapToItem(list, 0, 0).y, 57)
        compare(row.height, 44)
        compare(card.width, 318)
        compare(card.height, 52)
        compare(card.y, 103)
        compare(card.x, list.width - 332)
        compare(findChild(row, "selectionOverlay").opacity, 0.14)
        list.clearAll()
        compare(bar.visible, false)
        compare(card.visible, false)
    }

    function test_placement_data() {
        return [
            { tag: "under the row", w: 500, h: 360, row: [8, 57, 484, 44], x: 168, y: 103 },
            { tag: "equality stays under", w: 500, h: 360, row: [8, 208, 484, 44], x: 168, y: 254 },
            { tag: "above the row", w: 500, h: 400, row: [8, 300, 484, 44], x: 168, y: 246 },
            { tag: "clamped to 6", w: 500, h: 180, row: [8, 40, 484, 44], x: 168, y: 6 },
            { tag: "narrow component", w: 300, h: 360, row: [8, 57, 284, 44], x: 6, y: 103 }
        ]
    }
    function test_placement(data) {
        list.width = data.w
        list.height = data.h
        list._selectedRowPos = Qt.point(data.row[0], data.row[1])
        list._selectedRowSize = Qt.size(data.row[2], data.row[3])
        var card = findChild(list, "selectedActions")
        compare(card.x, data.x)
        compare(card.y, data.y)
    }

    function test_pressClears_data() {
        return [
            { tag: "header", where: "header", cleared: true },
            { tag: "below the rows", where: "empty", cleared: true },
            { tag: "right button on the header", where: "header", button: Qt.RightButton, cleared: false },
            { tag: "card padding over a row", where: "cardPadding", cleared: false },
            { tag: "a row", where: "row1", cleared: false }
        ]
    }
    function test_pressClears(data) {
        add("1", "甲", "公斤", "1")
        add("2", "乙", "公斤", "1")
        add("3", "丙", "公斤", "1")
        list.selectedIndex = 0
        list._updateSelectedOverlay()
        var card = findChild(list, "selectedActions")
        var x = 100, y = 20
        if (data.where === "empty")
            y = 57 + 3 * 44 + 60
        else if (data.where === "cardPadding") {
            x = card.x + 2
            y = card.y + 2 // the padding, over row 1
        } else if (data.where === "row1") {
            x = 30
            y = 57 + 44 + 20
        }
        mousePress(list, x, y, data.button === undefined ? Qt.LeftButton : data.button)
        mouseRelease(list, x, y, data.button === undefined ? Qt.LeftButton : data.button)
        if (data.cleared) {
            compare(list.selectedIndex, -1)
            compare(list._selectedOverlayVisible, false)
        } else if (data.where === "header") {
            compare(list.selectedIndex, 0)
        } else {
            compare(list.selectedIndex, 1) // the row under the press
            verify(list._selectedOverlayVisible)
        }
    }

    // A row selects on the press, before any release; a drag that starts on a row selects it and
    // still scrolls the list.
    function test_rowSelectsOnPressAndDrags() {
        for (var i = 0; i < 12; ++i)
            list.addInventoryItem({ idStr: String(i + 1), productName: "货" + i, unitType: "公斤", unitPrice: "1" })
        wait(0)
        list.listView.positionViewAtBeginning()
        wait(50)
        var row = list.listView.itemAtIndex(2)
        mousePress(row, 30, 22)
        compare(list.selectedIndex, 2)
        mouseRelease(row, 30, 22)
        var before = list.listView.contentY
        mouseDrag(list.listView.itemAtIndex(3), 30, 22, 0, -150)
        compare(list.selectedIndex, 3)
        tryVerify(function () { return list.listView.contentY > before + 50 }, 3000)
    }

    // A press on a bar button clears the selection before the button acts.
    function test_barButtonPressClears() {
        add("1", "甲", "公斤", "1")
        tryCompare(list, "selectedIndex", 0)
        mouseClick(findChild(list, "btnClear"))
        compare(list.selectedIndex, -1)
        tryCompare(list.clearDialog, "opened", true)
        list.clearDialog.close()
        tryCompare(list.clearDialog, "visible", false)
    }

    // A tap on a weight field selects its line and opens no keypad; in a scrolled table a
    // press on a line keeps it selected, the focused weight field included.
    function test_pressInScrolledTable() {
        // Far enough down that the rows at the top of the content have no row items any more.
        for (var i = 0; i < 60; ++i)
            list.addInventoryItem({ idStr: String(i + 1), productName: "货" + i, unitType: "公斤", unitPrice: "1" })
        wait(0)
        list.listView.positionViewAtEnd()
        wait(50)
        verify(list.listView.contentY > 2000)
        verify(!list.listView.itemAtIndex(0))
        var row = list.listView.itemAtIndex(57)
        var field = row.weightFieldItem
        mouseClick(field)
        compare(list.selectedIndex, 57)
        verify(field.activeFocus)
        compare(list.weightKeypad.visible, false)
        mouseClick(field) // already focused: only the dismiss area's lookup sees this press
        compare(list.selectedIndex, 57)
        verify(list._selectedOverlayVisible)
        mouseClick(row, 20, 22)
        compare(list.selectedIndex, 57)
        // The header still clears, whatever lies under it in the scrolled content.
        mouseClick(list, 100, 20)
        compare(list.selectedIndex, -1)
    }

    function test_rowTexts() {
        list.addInventoryItem({ idStr: "1", productName: "一个名字非常非常非常非常长的商品名称用来测试省略号的效果", unitType: "公斤/箱", unitPrice: "3.5" })
        tryCompare(list, "selectedIndex", 0)
        var row = list.listView.itemAtIndex(0)
        verify(findChild(row, "nameText").truncated)
        compare(findChild(row, "priceText").text, "3.5")
        compare(findChild(row, "unitText").text, "公斤/箱")
        compare(findChild(row, "totalText").text, "")
        compare(row.weightFieldItem.text, "")
        compare(row.weightFieldItem.width, 70)
    }
}
