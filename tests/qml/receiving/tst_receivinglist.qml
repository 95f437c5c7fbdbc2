import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Kelmor
import "../../../src/qml/views/components/taskStatus.js" as TaskStatus

TestCase {
    id: testCase
    name: "ReceivingList"
    width: 600
    height: 500
    visible: true
    when: windowShown

    Component {
        id: listComponent
        ReceivingList {
            width: 500
            height: 400
        }
    }

    function init() {
        failOnWarning(/.*/)
    }

    function makeList(props) {
        const list = createTemporaryObject(listComponent, testCase, props || {})
        verify(list)
        waitForRendering(list)
        return list
    }

    function card(list, row) {
        const item = findChild(list, "orderCard" + row)
        verify(item, "card " + row)
        return item
    }

    function part(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }

    function model(list) {
        return findChild(list, "receivingModel")
    }

    function test_progressRule_data() {
        return [
            { tag: "0 of 30", done: 0, total: 30, value: 0 },
            { tag: "10 of 10", done: 10, total: 10, value: 1 },
            { tag: "5 of 40", done: 5, total: 40, value: 0.125 },
            { tag: "0 of 0", done: 0, total: 0, value: 0 },
            { tag: "5 of 0 divides by 1", done: 5, total: 0, value: 1 },
            { tag: "negative total divides by 1", done: 1, total: -4, value: 1 },
            { tag: "12 of 10 is full", done: 12, total: 10, value: 1 },
            { tag: "negative done is empty", done: -3, total: 10, value: 0 },
            { tag: "10 of 60", done: 10, total: 60, value: 1 / 6 },
            { tag: "half of a total below 1", done: 0.25, total: 0.5, value: 0.5 }
        ]
    }

    function test_progressRule(data) {
        const list = makeList()
        fuzzyCompare(list._progressValue(data.done, data.total), data.value, 1e-9)
        fuzzyCompare(TaskStatus.progressValue(data.done, data.total), data.value, 1e-9)
    }

    function test_statusTable_data() {
        return [
            { tag: "unreceived", status: "unreceived", text: "未验收", color: "#3b82f6", enabled: true },
            { tag: "inprogress", status: "inprogress", text: "验收中", color: "#f39c12", enabled: false },
            { tag: "received", status: "received", text: "已验收", color: "#2ecc71", enabled: false },
            { tag: "unknown", status: "lost", text: "未知", color: "#9aa0a6", enabled: false },
            { tag: "wrong case", status: "Unreceived", text: "未知", color: "#9aa0a6", enabled: false },
            { tag: "empty", status: "", text: "未知", color: "#9aa0a6", enabled: false },
            { tag: "not a text", status: 3, text: "未知", color: "#9aa0a6", enabled: false },
            { tag: "an inherited member name", status: "toString", text: "未知", color: "#9aa0a6", enabled: false }
        ]
    }

    function test_statusTable(data) {
        const list = makeList()
        compare(list._statusText(data.status), data.text)
        compare(String(list._statusColor(data.status)), data.color)
        compare(list._statusEnabled(data.status), data.enabled)
    }

    function test_sampleCards_data() {
        return [
            { tag: "老张生鲜店", row: 0, count: "[0/30]", fill: 0, color: "#3b82f6", text: "未验收", enabled: true },
            { tag: "阿勇小店", row: 1, count: "[10/10]", fill: 180, color: "#2ecc71", text: "已验收", enabled: false },
            { tag: "社区团购点", row: 2, count: "[5/40]", fill: 22.5, color: "#f39c12", text: "验收中", enabled: false }
        ]
    }

    function test_sampleCards(data) {
        const list = makeList()
        const c = card(list, data.row)
        compare(c.height, 90)
        compare(c.width, part(list, "receivingListView").width)
        compare(c.radius, 8)
        compare(part(c, "cardTitle").text, data.tag)
        compare(part(c, "cardCount").text, data.count)
        compare(part(c, "progressTrack").width, 180)
        compare(part(c, "progressTrack").height, 8)
        fuzzyCompare(part(c, "progressFill").width, data.fill, 1e-6)
        compare(part(c, "progressFill").color, Qt.color(data.color))
        const button = part(c, "statusButton")
        compare(button.width, 110)
        compare(button.height, 34)
        compare(button.text, data.text)
        compare(button.enabled, data.enabled)
        compare(button.background.color, Qt.color(data.color))
    }

    // The cards take the Material style's own colours, its dialog colour for the fill, or the
    // fixed ones where the style has none; the style's dialog colour is white in the light
    // theme and "#424242" in the dark one.
    function test_cardColours_data() {
        return [
            { tag: "light", theme: Material.Light, fill: "#FFFFFF" },
            { tag: "dark", theme: Material.Dark, fill: "#424242" }
        ]
    }

    function test_cardColours(data) {
        const list = makeList()
        list.Material.theme = data.theme
        const style = list.Material
        const styleOr = (colour, fallback) => Qt.color(colour !== undefined ? colour : fallback)
        for (let row = 0; row < 3; ++row) {
            const c = card(list, row)
            compare(c.color, styleOr(style.dialogColor, "#F7F7F7"))
            compare(c.color, Qt.color(data.fill))
            compare(c.border.color, styleOr(style.dividerColor, "#D0D0D0"))
            compare(part(c, "cardCount").color, styleOr(style.hintTextColor, "#808080"))
        }
    }

    function test_startReceiving() {
        const list = makeList()
        const c = card(list, 0)
        const button = part(c, "statusButton")
        mouseClick(button)
        compare(model(list).get(0).status, "inprogress")
        compare(button.text, "验收中")
        verify(!button.enabled)
        compare(part(c, "progressFill").color, Qt.color("#f39c12"))
        compare(part(c, "progressFill").width, 0)
        compare(model(list).get(0).done, 0)
        compare(model(list).get(0).total, 30)
        // A second click reaches a disabled button and changes nothing.
        mouseClick(button)
        compare(model(list).get(0).status, "inprogress")
        compare(model(list).get(1).status, "received")
        compare(model(list).get(2).status, "inprogress")
    }

    function test_onlyUnreceivedMoves_data() {
        return [
            { tag: "received stays", status: "received" },
            { tag: "inprogress stays", status: "inprogress" },
            { tag: "unknown stays", status: "Unreceived" }
        ]
    }

    function test_onlyUnreceivedMoves(data) {
        const list = makeList()
        model(list).setProperty(0, "status", data.status)
        list._startReceiving(0)
        compare(model(list).get(0).status, data.status)
        list._startReceiving(7) // no such row
        list._startReceiving(-1)
    }

    function test_unknownStatusCard() {
        const list = makeList()
        model(list).setProperty(2, "status", "closed")
        const c = card(list, 2)
        compare(part(c, "statusButton").text, "未知")
        verify(!part(c, "statusButton").enabled)
        compare(part(c, "progressFill").color, Qt.color("#9aa0a6"))
    }

    function test_pressedFillIsDarker() {
        const list = makeList()
        const button = part(card(list, 0), "statusButton")
        const fill = button.background
        compare(fill.objectName, "statusFill")
        mousePress(button)
        compare(fill.color, Qt.darker(Qt.color("#3b82f6"), 1.07))
        mouseRelease(button)
        // Released: back to the plain colour of the new status.
        compare(fill.color, Qt.color("#f39c12"))

        // A disabled button keeps its plain colour while held.
        const disabled = part(card(list, 1), "statusButton")
        mousePress(disabled)
        compare(disabled.background.color, Qt.color("#2ecc71"))
        mouseRelease(disabled)
    }

    function test_scrollBarOnlyWhenCardsDoNotFit_data() {
        // Three cards need 3 * 90 + 2 * 12 = 294; the list view sits 12 inside the panel.
        return [
            { tag: "room for all", height: 294 + 24, shown: false },
            { tag: "one short", height: 293 + 24, shown: true },
            { tag: "low", height: 150, shown: true }
        ]
    }

    function test_scrollBarOnlyWhenCardsDoNotFit(data) {
        const list = makeList({ height: data.height })
        const view = part(list, "receivingListView")
        compare(view.contentHeight, 294)
        const bar = view.ScrollBar.vertical
        compare(bar.policy === ScrollBar.AlwaysOn, data.shown)
        compare(bar.visible, data.shown)
    }

    function test_dragStopsAtTheEnds() {
        const list = makeList({ height: 150 })
        const view = part(list, "receivingListView")
        compare(view.boundsBehavior, Flickable.StopAtBounds)
        // Dragging down at the top: nothing moves past the first card.
        mouseDrag(view, view.width / 2, 20, 0, 120)
        compare(view.contentY, view.originY)
        // Dragging far up: the list stops at the last card.
        mouseDrag(view, view.width / 2, view.height - 10, 0, -400)
        tryCompare(view, "moving", false)
        fuzzyCompare(view.contentY, view.contentHeight - view.height + view.originY, 0.5)
        verify(!view.atYBeginning)
        verify(view.atYEnd)
    }
}
