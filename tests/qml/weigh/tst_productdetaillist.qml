import QtQuick
import QtTest
import Kelmor
import KelmorTest

// The weighed lines: units and conversion against the weight panel, adding, editing on the
// keypad, deleting and clearing, the table's taps and the action card that follows its row.
TestCase {
    id: testCase
    name: "ProductDetailList"
    width: 900
    height: 800
    visible: true
    when: windowShown

    property var list: null
    property var panel: null

    MessageLog { id: log }

    Component {
        id: panelComponent
        WeightDisplay {
            width: 500
            height: 170
        }
    }

    Component {
        id: listComponent
        ProductDetailList {
            y: 0
            width: 500
            height: 360
        }
    }

    // A keypad that reports its close only after an exit transition, as the styled one does.
    Transition {
        id: slowExit
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 }
    }

    // A panel that offers only the last fallbacks of the reading.
    Component {
        id: plainPanelComponent
        QtObject {
            property real weightValue: 0
            property string unitText: ""
        }
    }

    function init() {
        failOnWarning(/.*/)
        log.clear()
        SettingsStore.clear()
        panel = createTemporaryObject(panelComponent, testCase, { y: 600 })
        list = createTemporaryObject(listComponent, testCase, { weightDisplay: panel })
        verify(list)
    }

    function line(i) {
        return list.productModel.get(i)
    }

    function row(i) {
        return list.listView.itemAtIndex(i)
    }

    function setPanelUnit(jin) {
        SettingsStore.setValue(Def.weightUnit, jin ? 0 : 1)
    }

    function card() {
        return findChild(list, "selectedActions")
    }

    function cardButton(name) {
        return findChild(card(), name)
    }

    function keypad() {
        return list.weightKeypad
    }

    function pressKey(key) {
        mouseClick(findChild(keypad().contentItem, "key_" + key))
    }

    // Rows come with the list view's next layout pass, the deferred steps after it.
    function settle() {
        waitForItemPolished(list.listView)
        wait(0)
        wait(0)
    }

    function test_addProduct() {
        list.addProduct(7, "苹果", "", "公斤", 9.8)
        compare(list.productModel.count, 1)
        compare(line(0).itemId, 1)
        compare(line(0).productId, 7)
        compare(line(0).name, "苹果")
        compare(line(0).weight, "")
        compare(line(0).unit, "公斤")
        compare(line(0).price, "9.80")
        compare(line(0).total, "0.00")
        compare(list.selectedId, 1)
        compare(list.selectedIndex, 0)
        tryCompare(list, "_selectedOverlayVisible", true)
        // The text 7 is the same product: its line is selected, nothing changes.
        list.addProduct("A", "梨", "", "斤", "3.5")
        compare(line(1).price, "3.50")
        compare(list.selectedId, 2)
        list.addProduct("7", "别名", "", "斤", 1)
        compare(list.productModel.count, 2)
        compare(list.selectedId, 1)
        compare(list.selectedIndex, 0)
        compare(line(0).name, "苹果")
        compare(line(0).price, "9.80")
        // A passed weight and a price that is not a number.
        list.addProduct(8, "桃", "1.255", "kg", "abc")
        compare(line(2).weight, "1.25")
        compare(line(2).price, "0.00")
        compare(line(2).total, "0.00")
        list.addProduct(9, "杏", 2, "kg", 1.5)
        compare(line(3).weight, "2.00")
        compare(line(3).total, "3.00")
        compare(line(3).itemId, 4)
    }

    // A unit price whose two-decimal text would come out as "1e+21" or "Infinity" makes no
    // line: the cell would show that word and the total read 0.00 after 称重. A text that
    // the engine reads as such a number counts with it; one that is no number at all still
    // counts as 0.
    function test_unitPriceWithoutTwoDecimalText_data() {
        return [
            { tag: "10^21", price: 1e21, refused: true },
            { tag: "1e300", price: 1e300, refused: true },
            { tag: "Infinity", price: Infinity, refused: true },
            { tag: "-Infinity", price: -Infinity, refused: true },
            { tag: "-10^21", price: -1e21, refused: true },
            { tag: "text 1e21", price: "1e21", refused: true },
            { tag: "text Infinity", price: "Infinity", refused: true },
            { tag: "12.5", price: 12.5, shown: "12.50", total: "25.00" },
            { tag: "10^20 still fits", price: 1e20, shown: "100000000000000000000.00", total: "200000000000000000000.00" },
            { tag: "text abc counts as 0", price: "abc", shown: "0.00", total: "0.00" },
            { tag: "empty text counts as 0", price: "", shown: "0.00", total: "0.00" },
            { tag: "NaN counts as 0", price: NaN, shown: "0.00", total: "0.00" }
        ]
    }

    function test_unitPriceWithoutTwoDecimalText(data) {
        panel.weightValue = 2
        if (data.refused) {
            ignoreWarning("[Kelmor] 单价无法写成两位小数，商品未加入: 苹果 #7")
            list.addProduct(7, "苹果", "", "公斤", data.price)
            compare(list.productModel.count, 0)
            compare(list.selectedId, -1)
            compare(list.selectedIndex, -1)
            settle()
            verify(!list._selectedOverlayVisible)
            // A line the product already has is selected whatever the price passed now.
            list.addProduct(7, "苹果", "", "公斤", 3)
            list.selectedId = -1
            list.addProduct("7", "苹果", "", "公斤", data.price)
            compare(list.productModel.count, 1)
            compare(list.selectedId, 1)
            compare(line(0).price, "3.00")
            return
        }
        list.addProduct(7, "苹果", "", "公斤", data.price)
        compare(list.productModel.count, 1)
        compare(list.selectedId, 1)
        list.weighSelected(list.selectedId)
        settle()
        compare(line(0).weight, "2.00")
        compare(line(0).price, data.shown)
        compare(line(0).total, data.total)
        compare(findChild(row(0), "priceText").text, data.shown)
        compare(findChild(row(0), "totalText").text, data.total)
    }

    // One line per product: ids are compared by their text, a missing id included.
    function test_sameProduct_data() {
        return [
            { tag: "number and text", first: 7, second: "7", lines: 1 },
            { tag: "zero and text zero", first: 0, second: "0", lines: 1 },
            { tag: "null twice", first: null, second: null, lines: 1 },
            { tag: "missing twice", first: undefined, second: undefined, lines: 1 },
            { tag: "case differs", first: "a", second: "A", lines: 2 }
        ]
    }

    function test_sameProduct(data) {
        list.addProduct(data.first, "x", "", "kg", 1)
        list.addProduct(data.second, "y", "", "kg", 1)
        compare(list.productModel.count, data.lines)
        compare(list.selectedId, data.lines)
        compare(line(0).name, "x")
    }

    function test_idsGoOnAfterAClear() {
        list.addProduct(1, "a", "", "", 1)
        list.addProduct(2, "b", "", "", 1)
        list.addProduct(3, "c", "", "", 1)
        list.clearAll()
        compare(list.productModel.count, 0)
        compare(list.selectedId, -1)
        compare(list.selectedIndex, -1)
        verify(!list._selectedOverlayVisible)
        list.addProduct(1, "a", "", "", 1)
        compare(line(0).itemId, 4)
    }

    function test_weigh_data() {
        return [
            { tag: "斤 line, panel in 公斤", unit: "斤", jin: false, kg: 1.234, price: 9.8, weight: "2.47", total: (2.468 * 9.8).toFixed(2) },
            { tag: "公斤 line, panel in 公斤", unit: "公斤", jin: false, kg: 1.234, price: 9.8, weight: "1.23", total: "12.09" },
            { tag: "克 line, panel in 斤", unit: "克", jin: true, kg: 0.625, price: 0.01, weight: "625.00", total: "6.25" },
            { tag: "公斤 line, panel in 斤", unit: "公斤", jin: true, kg: 1.5, price: 2, weight: "1.50", total: "3.00" },
            { tag: "个 counts as kilograms", unit: "个", jin: true, kg: 1.5, price: 1, weight: "1.50", total: "1.50" },
            { tag: "empty unit counts as kilograms", unit: "", jin: false, kg: 0.75, price: 1, weight: "0.75", total: "0.75" },
            { tag: "negative reading keeps its sign", unit: "kg", jin: false, kg: -0.004, price: 1, weight: "-0.00", total: "-0.00" },
            { tag: "negative zero", unit: "kg", jin: false, kg: -0, price: 1, weight: "0.00", total: "0.00" },
            { tag: "total from the unrounded weight", unit: "kg", jin: false, kg: 1.004, price: 10, weight: "1.00", total: "10.04" }
        ]
    }

    function test_weigh(data) {
        setPanelUnit(data.jin)
        panel.weightValue = data.kg
        list.addProduct(1, "x", "", data.unit, data.price)
        list.weighSelected(list.selectedId)
        compare(line(0).weight, data.weight)
        compare(line(0).total, data.total)
        // A snapshot: later readings leave the line alone.
        panel.weightValue = 3
        compare(line(0).weight, data.weight)
    }

    function test_accumulate() {
        panel.weightValue = 0.125
        list.addProduct(1, "x", "", "kg", 2)
        list.accumulateSelected(list.selectedId)
        compare(line(0).weight, "0.13")
        list.accumulateSelected(list.selectedId)
        compare(line(0).weight, "0.26")
        // The total takes the unrounded sum 0.255.
        compare(line(0).total, "0.51")
        // Reading 1.234 at 9.80: weigh, then accumulate.
        panel.weightValue = 1.234
        list.addProduct(2, "苹果", "", "公斤", 9.8)
        list.weighSelected(list.selectedId)
        compare(line(1).weight, "1.23")
        compare(line(1).total, "12.09")
        list.accumulateSelected(list.selectedId)
        compare(line(1).weight, "2.46")
        compare(line(1).total, "24.15")
    }

    function test_weighSelectsTheLineAndPlacesTheCard() {
        panel.weightValue = 1
        list.addProduct(1, "a", "", "kg", 1)
        list.addProduct(2, "b", "", "kg", 1)
        settle()
        list.weighSelected(1)
        compare(list.selectedId, 1)
        compare(list.selectedIndex, 0)
        verify(list._selectedOverlayVisible)
        compare(list._selectedRowPos, row(0).mapToItem(list, 0, 0))
        compare(line(0).weight, "1.00")
        compare(line(1).weight, "")
        // An id without a line does nothing.
        list.weighSelected(42)
        list.accumulateSelected(42)
        compare(list.selectedId, 1)
    }

    function test_readingFallbacks() {
        const plain = createTemporaryObject(plainPanelComponent, testCase, { weightValue: 2, unitText: "斤" })
        list.weightDisplay = plain
        list.addProduct(1, "x", "", "公斤", 1)
        list.weighSelected(1)
        compare(line(0).weight, "1.00")
        plain.unitText = ""
        list.weighSelected(1)
        compare(line(0).weight, "2.00")
    }

    function test_withoutAPanel_data() {
        return [
            { tag: "weigh", accumulate: false, message: "[Kelmor] 未绑定 WeightDisplay，无法回填称重值" },
            { tag: "accumulate", accumulate: true, message: "[Kelmor] 未绑定 WeightDisplay，无法累加称重值" }
        ]
    }

    function test_withoutAPanel(data) {
        list.weightDisplay = null
        list.addProduct(1, "x", "1", "kg", 1)
        ignoreWarning(data.message)
        if (data.accumulate)
            list.accumulateSelected(1)
        else
            list.weighSelected(1)
        compare(line(0).weight, "1.00")
    }

    function test_keypadEdits_data() {
        return [
            { tag: "digit appended to the stored weight", stored: "1.25", price: 10, keys: ["3"], weight: "1.25", total: "12.53" },
            { tag: "dot and digit on an empty weight", stored: "", price: 1, keys: [".", "5"], weight: "0.50", total: "0.50" },
            { tag: "backspace until empty", stored: "1.25", price: 1, keys: ["backspace", "backspace", "backspace", "backspace", "backspace"], weight: "", total: "0.00" },
            { tag: "second dot ignored", stored: "", price: 1, keys: ["1", ".", "2", ".", "5"], weight: "1.25", total: "1.25" },
            { tag: "0. commits as 0.00", stored: "", price: 3, keys: ["."], weight: "0.00", total: "0.00" },
            { tag: "closing without typing", stored: "", price: 3, keys: [], weight: "", total: "0.00" },
            { tag: "leading zeros", stored: "", price: 2, keys: ["0", "0", "7"], weight: "7.00", total: "14.00" },
            { tag: "a lone minus clears the weight", stored: "-1.00", price: 2, keys: ["backspace", "backspace", "backspace", "backspace"], weight: "", total: "0.00" }
        ]
    }

    function test_keypadEdits(data) {
        list.addProduct(1, "x", data.stored, "kg", data.price)
        settle()
        list._beginEditSelected()
        tryCompare(keypad(), "opened", true)
        const field = row(0).weightFieldItem
        compare(field.text, data.stored)
        for (let i = 0; i < data.keys.length; ++i)
            pressKey(data.keys[i])
        if (data.keys.length > 0 && data.weight !== "" && data.keys[0] !== "backspace")
            compare(field.text, list._editingText)
        // The stored weight changes only at the commit.
        compare(line(0).weight, data.stored === "" ? "" : Number(data.stored).toFixed(2))
        mouseClick(findChild(keypad().contentItem, "closeButton"))
        tryCompare(keypad(), "visible", false)
        compare(line(0).weight, data.weight)
        compare(line(0).total, data.total)
        compare(list._editingIndex, -1)
        compare(list._editingText, "")
        compare(field.text, data.weight)
    }

    // toFixed writes 10^21 and more with an exponent ("1e+21"), and Infinity as a word: an
    // entry whose weight or total has no fixed-point text is refused at the commit and the
    // line keeps the value it had.
    function test_tooLargeEntry_data() {
        const e20 = "1" + "0".repeat(20)
        return [
            { tag: "10^21", stored: "1.25", price: 10, typed: "1" + "0".repeat(21), weight: "1.25", total: "12.50", refused: true },
            { tag: "a total of 10^21", stored: "", price: 10, typed: e20, weight: "", total: "0.00", refused: true },
            { tag: "beyond any number", stored: "2", price: 1, typed: "9".repeat(400), weight: "2.00", total: "2.00", refused: true },
            { tag: "10^20 still fits", stored: "", price: 1, typed: e20, weight: e20 + ".00", total: e20 + ".00", refused: false }
        ]
    }

    function test_tooLargeEntry(data) {
        list.addProduct(1, "x", data.stored, "kg", data.price)
        settle()
        list._beginEditSelected()
        tryCompare(keypad(), "opened", true)
        for (let i = list._editingText.length; i > 0; --i)
            keypad().backspacePressed()
        for (let i = 0; i < data.typed.length; ++i)
            keypad().numberPressed(Number(data.typed[i]))
        compare(list._editingText, data.typed)
        if (data.refused)
            ignoreWarning(/^\[Kelmor\] 重量或总额过大/)
        keyClick(Qt.Key_Escape)
        tryCompare(keypad(), "visible", false)
        compare(line(0).weight, data.weight)
        compare(line(0).total, data.total)
        compare(row(0).weightFieldItem.text, data.weight)
        compare(findChild(row(0), "totalText").text, data.total)
        compare(list._editingIndex, -1)
    }

    // Weigh and accumulate keep to the same rule.
    function test_tooLargeReading_data() {
        return [
            { tag: "weigh 10^21", accumulate: false, stored: "1", price: 1, reading: 1e21, weight: "1.00", total: "1.00" },
            { tag: "accumulate past 10^21", accumulate: true, stored: "900000000000000000000", price: 1, reading: 2e20,
              weight: "900000000000000000000.00", total: "900000000000000000000.00" },
            { tag: "a total past 10^21", accumulate: false, stored: "1", price: 100, reading: 1e20, weight: "1.00", total: "100.00" }
        ]
    }

    function test_tooLargeReading(data) {
        list.weightDisplay = createTemporaryObject(plainPanelComponent, testCase, { weightValue: data.reading })
        list.addProduct(1, "x", data.stored, "kg", data.price)
        compare(line(0).weight, data.weight)
        ignoreWarning(/^\[Kelmor\] 重量或总额过大/)
        if (data.accumulate)
            list.accumulateSelected(1)
        else
            list.weighSelected(1)
        compare(line(0).weight, data.weight)
        compare(line(0).total, data.total)
    }

    function test_onlyTheEditedRowShowsTheTypedText() {
        list.addProduct(1, "a", "1.25", "kg", 10)
        list.addProduct(2, "b", "2", "kg", 10)
        settle()
        list.selectedId = 1
        list.selectedIndex = 0
        list._beginEditSelected()
        pressKey("3")
        compare(row(0).weightFieldItem.text, "1.253")
        compare(findChild(row(0), "totalText").text, "12.50")
        compare(row(1).weightFieldItem.text, "2.00")
        keyClick(Qt.Key_Escape)
        tryCompare(keypad(), "visible", false)
        compare(line(0).total, "12.53")
    }

    function test_keysWithoutAnEditDoNothing() {
        list.addProduct(1, "a", "1", "kg", 1)
        list._appendDigit(5)
        list._appendDot()
        list._backspace()
        compare(list._editingText, "")
        list._commitEdit(true)
        compare(line(0).weight, "1.00")
    }

    function test_beginningAnotherEditCommitsTheFirst() {
        list.addProduct(1, "a", "", "kg", 2)
        list.addProduct(2, "b", "", "kg", 2)
        settle()
        list._beginEdit(0, row(0).weightFieldItem)
        pressKey("4")
        list._beginEdit(1, row(1).weightFieldItem)
        compare(line(0).weight, "4.00")
        compare(line(0).total, "8.00")
        verify(keypad().opened || keypad().visible)
        compare(list._editingIndex, 1)
        compare(list.selectedId, 2)
        pressKey("1")
        keyClick(Qt.Key_Escape)
        tryCompare(keypad(), "visible", false)
        compare(line(1).weight, "1.00")
        compare(line(0).weight, "4.00")
    }

    // The keypad reports its close after its exit transition; a press on a card button
    // that closed it must not have its result overwritten by the typed text.
    function test_cardPressWhileEditing_data() {
        return [
            { tag: "称重", button: "weighBtn", weight: "1.23", total: "12.09" },
            { tag: "累加", button: "addBtn", weight: "6.23", total: "61.09" }
        ]
    }

    function test_cardPressWhileEditing(data) {
        panel.weightValue = 1.234
        list.addProduct(1, "苹果", "", "公斤", 9.8)
        settle()
        list._beginEditSelected()
        tryCompare(keypad(), "opened", true)
        pressKey("5")
        verify(card().visible)
        // Out of the card's way, so that the press lands on the card, outside the keypad.
        keypad().y = 420
        keypad().exit = slowExit
        mouseClick(cardButton(data.button))
        compare(line(0).weight, data.weight)
        compare(line(0).total, data.total)
        verify(keypad().visible) // still fading out
        tryCompare(keypad(), "visible", false)
        wait(50)
        compare(line(0).weight, data.weight)
        compare(line(0).total, data.total)
        compare(list._editingIndex, -1)
    }

    function test_editCommitFollowsItsLine() {
        list.addProduct(1, "a", "", "kg", 1)
        list.addProduct(2, "b", "", "kg", 1)
        settle()
        list._beginEdit(1, row(1).weightFieldItem)
        pressKey("9")
        // The line before it goes away meanwhile: the commit still lands on line b.
        list.productModel.remove(0)
        list._commitEdit(false)
        compare(list.productModel.count, 1)
        compare(line(0).name, "b")
        compare(line(0).weight, "9.00")
        tryCompare(keypad(), "visible", false)
    }

    function test_editOfADeletedLineIsDropped() {
        list.addProduct(1, "a", "", "kg", 1)
        list.addProduct(2, "b", "5", "kg", 1)
        settle()
        list._beginEdit(0, row(0).weightFieldItem)
        pressKey("9")
        list.productModel.remove(0)
        list._commitEdit(true)
        compare(line(0).name, "b")
        compare(line(0).weight, "5.00")
        keyClick(Qt.Key_Escape)
        tryCompare(keypad(), "visible", false)
        compare(line(0).weight, "5.00")
    }

    function test_deleteAndClearWhileEditing() {
        list.addProduct(1, "a", "", "kg", 1)
        list.addProduct(2, "b", "", "kg", 1)
        settle()
        list._beginEdit(0, row(0).weightFieldItem)
        pressKey("3")
        list.deleteSelected()
        compare(list.productModel.count, 1)
        compare(line(0).weight, "")
        compare(list._editingIndex, -1)
        tryCompare(keypad(), "visible", false)
        list.selectedId = 2
        list._beginEdit(0, row(0).weightFieldItem)
        pressKey("3")
        list.clearAll()
        compare(list._editingIndex, -1)
        tryCompare(keypad(), "visible", false)
    }

    function test_deleteSelected() {
        list.addProduct(1, "a", "", "kg", 1)
        list.addProduct(2, "b", "", "kg", 1)
        list.addProduct(3, "c", "", "kg", 1)
        list.selectedId = 2
        list.selectedIndex = 1
        list.deleteSelected()
        compare(list.productModel.count, 2)
        compare(line(0).itemId, 1)
        compare(line(1).itemId, 3)
        compare(list.selectedId, -1)
        compare(list.selectedIndex, -1)
        verify(!list._selectedOverlayVisible)
        list.deleteSelected()
        compare(list.productModel.count, 2)
        list.addProduct(4, "d", "", "kg", 1)
        compare(line(2).itemId, 4)
    }

    function test_selectedName() {
        compare(list._getSelectedName(), "")
        list.addProduct(1, "苹果", "", "kg", 1)
        compare(list._getSelectedName(), "苹果")
        list.addProduct(2, "", "", "kg", 1)
        compare(list._getSelectedName(), "")
    }

    // The console lines that 打印 writes, oldest first.
    function printLines() {
        return log.lines().filter(function (l) { return l.indexOf("debug: Print") === 0 })
    }

    // A printed line holds the selected line's record: each field under its own name.
    function verifyPrinted(text, fields) {
        const head = "debug: Print item: "
        verify(text.indexOf(head) === 0, text)
        const record = JSON.parse(text.slice(head.length))
        for (let k in fields)
            compare(record[k], fields[k], k + " in " + text)
    }

    // Printing only writes to the console: lines and selection stay as they are.
    function test_print() {
        list.printSelected()
        compare(printLines().length, 1)
        compare(printLines()[0], "debug: Print: no selection")
        // Weight, price and total all differ, so a field printed in another's place shows.
        list.addProduct(1, "苹果", "1.5", "kg", 3.2)
        list.printSelected()
        compare(printLines().length, 2)
        verifyPrinted(printLines()[1], { name: "苹果", weight: "1.50", price: "3.20", total: "4.80", unit: "kg" })
        compare(list.productModel.count, 1)
        compare(list.selectedId, 1)
        compare(line(0).weight, "1.50")
        // A selected id without a line writes nothing.
        list.selectedId = 99
        list.printSelected()
        compare(printLines().length, 2)
        compare(list.selectedId, 99)
        compare(list.selectedIndex, -1)
    }

    function test_deleteAsks_data() {
        return [
            { tag: "named", name: "苹果", message: "确定要删除苹果条目吗？" },
            { tag: "no name", name: "", message: "确定要删除当前条目吗？" }
        ]
    }

    function test_deleteAsks(data) {
        list.addProduct(1, data.name, "", "kg", 1)
        tryVerify(function () { return card().visible })
        mouseClick(cardButton("deleteBtn"))
        const dialog = list.deleteConfirmDialog
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "确认删除")
        compare(dialog.message, data.message)
        // Cancelling keeps the line, its selection and the card.
        mouseClick(findChild(dialog, "cancelButton"))
        tryCompare(dialog, "visible", false)
        compare(list.productModel.count, 1)
        compare(list.selectedId, 1)
        verify(card().visible)
        mouseClick(cardButton("deleteBtn"))
        tryCompare(dialog, "opened", true)
        mouseClick(findChild(dialog, "confirmButton"))
        tryCompare(dialog, "visible", false)
        compare(list.productModel.count, 0)
        verify(!card().visible)
    }

    function test_clearAsksAndHidesTheBar() {
        list.addProduct(1, "a", "", "kg", 1)
        list.addProduct(2, "b", "", "kg", 1)
        const bar = findChild(list, "bottomBar")
        tryCompare(bar, "visible", true)
        tryCompare(bar, "height", 48)
        const viewHeight = list.listView.height
        mouseClick(findChild(list, "btnClear"))
        const dialog = list.clearConfirmDialog
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "确认清空")
        compare(dialog.message, "确定要清空所有条目吗？")
        mouseClick(findChild(dialog, "confirmButton"))
        tryCompare(dialog, "visible", false)
        compare(list.productModel.count, 0)
        verify(!bar.visible)
        tryCompare(list.listView, "height", viewHeight + 48 + 8)
        verify(!card().visible)
    }

    function test_printButtonWithoutSelection() {
        list.addProduct(1, "梨子", "", "kg", 1)
        list.selectedId = -1
        mouseClick(findChild(list, "btnPrint"))
        compare(list.productModel.count, 1)
        compare(printLines().length, 1)
        compare(printLines()[0], "debug: Print: no selection")
        // With the line selected, the same button prints it.
        list.selectedId = 1
        mouseClick(findChild(list, "btnPrint"))
        compare(printLines().length, 2)
        verifyPrinted(printLines()[1], { name: "梨子", total: "0.00" })
    }

    function test_taps() {
        list.addProduct(1, "a", "", "kg", 1)
        list.addProduct(2, "b", "", "kg", 1)
        settle()
        // A tap on a row, on its weight field too, selects its line.
        mouseClick(row(1).weightFieldItem)
        compare(list.selectedId, 2)
        compare(list.selectedIndex, 1)
        verify(!keypad().visible)
        mouseClick(findChild(row(0), "nameText"))
        compare(list.selectedId, 1)
        compare(list.selectedIndex, 0)
        verify(list._selectedOverlayVisible)
        compare(findChild(row(0), "selectionOverlay").opacity, 0.14)
        compare(findChild(row(1), "selectionOverlay").opacity, 0)
        // Below the last row: nothing selected, the card hidden.
        mouseClick(list.listView, 50, list.listView.height - 10)
        compare(list.selectedId, -1)
        compare(list.selectedIndex, -1)
        verify(!card().visible)
        // A drag selects nothing.
        mouseDrag(findChild(row(0), "nameText"), 5, 5, 0, 60)
        compare(list.selectedId, -1)
    }

    // The scroll bar lies over the rows' right end: pressing and dragging it scrolls the
    // list and selects nothing.
    function test_scrollBarScrollsWithoutSelecting() {
        for (let i = 0; i < 20; ++i)
            list.addProduct(i, "p" + i, "", "kg", 1)
        settle()
        list.listView.positionViewAtBeginning()
        list.selectedId = -1
        const bar = findChild(list, "scrollBar")
        tryVerify(function () { return bar.visible && bar.size < 1 })
        mouseDrag(bar, bar.width / 2, 10, 0, 100)
        verify(list.listView.contentY > 100, "contentY " + list.listView.contentY)
        compare(list.selectedId, -1)
        mouseClick(bar, bar.width / 2, bar.height - 5)
        compare(list.selectedId, -1)
        verify(!card().visible)
    }

    function test_emptyTable() {
        compare(findChild(list, "headerRow").height, 32)
        verify(!findChild(list, "scrollBar").visible || findChild(list, "scrollBar").size >= 1)
        verify(!findChild(list, "bottomBar").visible)
        verify(!card().visible)
        mouseClick(list.listView, 50, 50)
        compare(list.selectedId, -1)
    }

    function test_longNameElides() {
        list.addProduct(1, "很长的名字".repeat(20), "", "kg", 1)
        settle()
        const name = findChild(row(0), "nameText")
        compare(name.elide, Text.ElideRight)
        verify(name.truncated)
        compare(findChild(row(0), "priceText").elide, Text.ElideNone)
    }

    function test_cardFollowsTheScroll() {
        for (let i = 0; i < 20; ++i)
            list.addProduct(i, "p" + i, "", "kg", 1)
        settle()
        list.listView.positionViewAtBeginning()
        mouseClick(findChild(row(1), "nameText"))
        compare(list.selectedIndex, 1)
        const y0 = card().y
        compare(list._selectedRowPos.y, row(1).mapToItem(list, 0, 0).y)
        list.listView.contentY = list.listView.contentY + 20
        compare(list._selectedRowPos.y, row(1).mapToItem(list, 0, 0).y)
        verify(card().visible)
        compare(card().y, y0 - 20)
        // Scrolled so far that the row is released: hidden; back again: shown.
        list.listView.positionViewAtEnd()
        tryVerify(function () { return row(1) === null })
        verify(!card().visible)
        list.listView.positionViewAtBeginning()
        tryVerify(function () { return card().visible })
    }

    function test_reselectingCentresTheLine() {
        for (let i = 0; i < 20; ++i)
            list.addProduct(i, "p" + i, "", "kg", 1)
        settle()
        tryVerify(function () { return row(19) !== null && card().visible })
        list.addProduct(2, "again", "", "kg", 1)
        compare(list.selectedIndex, 2)
        tryVerify(function () { return row(2) !== null && card().visible })
        compare(list.productModel.count, 20)
    }

    function test_cardSize() {
        list.addProduct(1, "a", "", "kg", 1)
        tryVerify(function () { return card().visible })
        compare(card().width, 318)
        compare(card().height, 52)
        const btn = cardButton("weighBtn")
        compare(btn.width, 72)
        compare(btn.height, 40)
        compare(btn.text, "称重")
        compare(cardButton("addBtn").text, "累加")
        compare(cardButton("editBtn").text, "修改")
        compare(cardButton("deleteBtn").text, "删除")
        compare(card().z, 10)
    }

    function test_resizingReplacesTheCard() {
        list.addProduct(1, "a", "", "kg", 1)
        tryVerify(function () { return card().visible })
        const pos = list._selectedRowPos
        list.width = 300
        compare(card().x, 6)
        list.width = 500
        tryCompare(card(), "x", pos.x + list._selectedRowSize.width - 318 - 6)
    }
}
