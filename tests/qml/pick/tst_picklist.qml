import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Kelmor

TestCase {
    id: testCase
    name: "PickList"
    width: 600
    height: 500
    visible: true
    when: windowShown

    Component {
        id: listComponent
        PickList {
            width: 500
            height: 440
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

    function part(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }

    function card(list, row) {
        return part(list, "taskCard" + row)
    }

    function model(list) {
        return findChild(list, "taskModel")
    }

    function test_statusTable_data() {
        return [
            { tag: "unclaimed", status: "unclaimed", text: "领取", color: "#3b82f6", enabled: true },
            { tag: "claimed", status: "claimed", text: "分拣中", color: "#f39c12", enabled: false },
            { tag: "completed", status: "completed", text: "已完成", color: "#2ecc71", enabled: false },
            { tag: "canceled", status: "canceled", text: "已取消", color: "#9aa0a6", enabled: false },
            { tag: "unknown", status: "paused", text: "未知", color: "#9aa0a6", enabled: false },
            { tag: "wrong case", status: "Unclaimed", text: "未知", color: "#9aa0a6", enabled: false },
            { tag: "receiving value", status: "unreceived", text: "未知", color: "#9aa0a6", enabled: false }
        ]
    }

    function test_statusTable(data) {
        const list = makeList()
        compare(list._statusText(data.status), data.text)
        compare(String(list._statusColor(data.status)), data.color)
        compare(list._statusEnabled(data.status), data.enabled)
    }

    function test_progressValue_data() {
        return [
            { tag: "0/0", done: 0, total: 0, value: 0, fill: 0 },
            { tag: "5/0", done: 5, total: 0, value: 1, fill: 180 },
            { tag: "12/10", done: 12, total: 10, value: 1, fill: 180 },
            { tag: "-3/10", done: -3, total: 10, value: 0, fill: 0 },
            { tag: "10/60", done: 10, total: 60, value: 1 / 6, fill: 30 }
        ]
    }

    function test_progressValue(data) {
        const list = makeList()
        fuzzyCompare(list._progressValue(data.done, data.total), data.value, 1e-9)
        // The fill drawn for those counts.
        model(list).setProperty(1, "done", data.done)
        model(list).setProperty(1, "total", data.total)
        fuzzyCompare(part(card(list, 1), "progressFill").width, data.fill, 1e-6)
        compare(part(card(list, 1), "cardCount").text, data.done + "/" + data.total)
    }

    function test_sampleCards_data() {
        return [
            { tag: "美达小区", row: 0, count: "0/30", fill: 0, color: "#3b82f6", text: "领取", enabled: true },
            { tag: "小白超市", row: 1, count: "10/60", fill: 30, color: "#f39c12", text: "分拣中", enabled: false },
            { tag: "老王菜店", row: 2, count: "20/20", fill: 180, color: "#2ecc71", text: "已完成", enabled: false },
            { tag: "友联批发", row: 3, count: "5/40", fill: 22.5, color: "#9aa0a6", text: "已取消", enabled: false }
        ]
    }

    function test_sampleCards(data) {
        const list = makeList()
        const c = card(list, data.row)
        compare(part(c, "cardTitle").text, data.tag)
        compare(part(c, "cardCount").text, data.count)
        fuzzyCompare(part(c, "progressFill").width, data.fill, 1e-6)
        compare(part(c, "progressFill").color, Qt.color(data.color))
        const button = part(c, "statusButton")
        compare(button.text, data.text)
        compare(button.enabled, data.enabled)
        compare(button.background.color, Qt.color(data.color))
    }

    function test_cardGeometry() {
        const list = makeList()
        const c = card(list, 0)
        compare(c.height, 84)
        compare(c.radius, 8)
        compare(c.width, part(list, "pickListView").width)
        const button = part(c, "statusButton")
        compare(button.width, 96)
        compare(button.height, 34)
        compare(button.background.radius, 17)
        compare(part(c, "progressTrack").width, 180)
        compare(part(c, "progressTrack").height, 8)
        // 12 between cards.
        compare(card(list, 1).y - c.y, 84 + 12)
    }

    function test_pressedFillIsDarker() {
        const list = makeList()
        const button = part(card(list, 0), "statusButton")
        mousePress(button)
        compare(button.background.color, Qt.darker(Qt.color("#3b82f6"), 1.07))
        mouseRelease(button)
        compare(button.background.color, Qt.color("#f39c12"))
    }

    function test_cardFill() {
        const list = makeList()
        // No surface colour in the style: the fixed fallback, never an invalid colour.
        if (list.Material.surface === undefined)
            compare(list._surface, Qt.color("#F7F7F7"))
        else
            compare(list._surface, Qt.color(list.Material.surface))
        verify(list._surface.valid)
        compare(card(list, 0).color, list._surface)
        compare(card(list, 0).border.color, list._divider)
    }

    function test_claim() {
        const list = makeList()
        const c = card(list, 0)
        const button = part(c, "statusButton")
        mouseClick(button)
        compare(model(list).get(0).status, "claimed")
        compare(button.text, "分拣中")
        verify(!button.enabled)
        compare(part(c, "progressFill").color, Qt.color("#f39c12"))
        compare(part(c, "progressFill").width, 0)
        mouseClick(button)
        compare(model(list).get(0).status, "claimed")
        compare(model(list).get(0).done, 0)
        compare(model(list).get(0).total, 30)
        // Nothing else moves: the other states have no action.
        for (let row = 1; row < 4; ++row)
            list._claim(row)
        compare(model(list).get(1).status, "claimed")
        compare(model(list).get(2).status, "completed")
        compare(model(list).get(3).status, "canceled")
    }

    function test_noScrollBar() {
        const list = makeList({ height: 200 })
        compare(part(list, "pickListView").ScrollBar.vertical, null)
    }

    function test_cardsSpringBackPastTheEnds() {
        // Four cards need 4 * 84 + 3 * 12 = 372; here the list is lower.
        const list = makeList({ height: 200 })
        const view = part(list, "pickListView")
        compare(view.contentHeight, 372)
        verify(view.boundsBehavior !== Flickable.StopAtBounds)
        const top = view.contentY
        mousePress(view, view.width / 2, 10)
        for (let y = 20; y <= 100; y += 10)
            mouseMove(view, view.width / 2, y)
        verify(view.contentY < top - 20, "pulled past the first card: " + view.contentY)
        mouseRelease(view, view.width / 2, 100)
        tryCompare(view, "contentY", top)
        // At the other end.
        view.positionViewAtEnd()
        const bottom = view.contentY
        mousePress(view, view.width / 2, view.height - 10)
        for (let y = view.height - 20; y >= view.height - 100; y -= 10)
            mouseMove(view, view.width / 2, y)
        verify(view.contentY > bottom + 20, "pulled past the last card: " + view.contentY)
        mouseRelease(view, view.width / 2, view.height - 100)
        tryCompare(view, "contentY", bottom)
    }
}
