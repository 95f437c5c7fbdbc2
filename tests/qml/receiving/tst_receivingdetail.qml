import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import QtMultimedia
import Kelmor

TestCase {
    id: testCase
    name: "ReceivingDetail"
    width: 900
    height: 700
    visible: true
    when: windowShown

    Component {
        id: detailComponent
        ReceivingDetail {
            width: 820
            height: 640
        }
    }

    Component {
        id: mediaDevicesComponent
        MediaDevices {}
    }

    // The camera framework starts once per process and reports then that this machine has no
    // sound server; that belongs to no test.
    function initTestCase() {
        createTemporaryObject(mediaDevicesComponent, testCase)
    }

    function init() {
        failOnWarning(/.*/)
    }

    function makeDetail(props) {
        const detail = createTemporaryObject(detailComponent, testCase, props || {})
        verify(detail)
        waitForRendering(detail)
        return detail
    }

    function part(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }

    function row(detail, i) {
        return part(detail, "goodsRow" + i)
    }

    function overlay(detail, i) {
        return part(row(detail, i), "selectionOverlay")
    }

    function highlighted(detail) {
        const rows = []
        for (let i = 0; i < 3; ++i) {
            if (overlay(detail, i).opacity > 0)
                rows.push(i)
        }
        return rows
    }

    function test_sampleRowsAndColumns() {
        const detail = makeDetail()
        compare(detail.columns.length, 4)
        const expected = [["名称", 210], ["图片", 110], ["重量", 110], ["操作", -1]]
        for (let i = 0; i < 4; ++i) {
            compare(detail.columns[i].title, expected[i][0])
            compare(detail.columns[i].width, expected[i][1])
        }
        const rows = [["牛肉", "图片1", "100kg"], ["小白菜", "图片2", "50kg"], ["土豆", "图片3", "80kg"]]
        for (let r = 0; r < 3; ++r) {
            const item = row(detail, r)
            compare(item.height, 56)
            compare(part(item, "nameText").text, rows[r][0])
            compare(part(item, "photoText").text, rows[r][1])
            compare(part(item, "weightText").text, rows[r][2])
        }
    }

    function test_headerAndRowCellsLineUp() {
        const detail = makeDetail()
        const strip = part(detail, "headerStrip")
        compare(strip.height, 44)
        const item = row(detail, 0)
        compare(item.width, strip.width)
        const widths = [210, 110, 110, strip.width - 430]
        let x = 0
        for (let i = 0; i < 4; ++i) {
            const cell = part(strip, "headerCell" + i)
            compare(cell.x, x)
            compare(cell.width, widths[i])
            x += widths[i]
        }
        compare(part(item, "photoCell").x, 210)
        compare(part(item, "photoCell").width, 110)
        compare(part(item, "actionCell").width, widths[3])
    }

    function test_rowButtons_data() {
        return [
            { tag: "称重", name: "btnWeigh", fill: "#ffedd5", down: "#fed7aa", border: "#fdba74", label: "#9a3412" },
            { tag: "累加", name: "btnAcc", fill: "#dcfce7", down: "#bbf7d0", border: "#bbf7d0", label: "#14532d" },
            { tag: "修改", name: "btnEdit", fill: "#f3f4f6", down: "#e5e7eb", border: "", label: "" }
        ]
    }

    function test_rowButtons(data) {
        const detail = makeDetail()
        const button = part(row(detail, 1), data.name)
        compare(button.text, data.tag)
        compare(button.width, 56)
        compare(button.height, 28)
        const fill = button.background
        compare(fill.objectName, "buttonFill")
        compare(fill.width, 56)
        compare(fill.height, 28)
        compare(fill.radius, 14)
        compare(fill.border.width, 1)
        compare(fill.border.color, data.border ? Qt.color(data.border) : detail.Material.dividerColor)
        compare(button.contentItem.color, data.label ? Qt.color(data.label) : detail.Material.foreground)
        compare(button.contentItem.font.pixelSize, 12)
        compare(fill.color, Qt.color(data.fill))
        mousePress(button)
        compare(fill.color, Qt.color(data.down))
        mouseRelease(button)
        compare(fill.color, Qt.color(data.fill))
        compare(detail.selectedIndex, -1)
        compare(highlighted(detail), [])
    }

    function test_nothingSelectedAtFirst() {
        const detail = makeDetail()
        compare(detail.selectedIndex, -1)
        compare(part(detail, "goodsList").currentIndex, -1)
        compare(highlighted(detail), [])
    }

    function test_clickSelects_data() {
        return [
            { tag: "name of row 0", row: 0, target: "nameText" },
            { tag: "label of row 1", row: 1, target: "photoText" },
            { tag: "weight of row 2", row: 2, target: "weightText" },
            { tag: "free space of the action cell", row: 1, target: "actionCell", atEdge: true }
        ]
    }

    function test_clickSelects(data) {
        const detail = makeDetail()
        const target = part(row(detail, data.row), data.target)
        if (data.atEdge)
            mouseClick(target, 4, target.height / 2)
        else
            mouseClick(target)
        compare(detail.selectedIndex, data.row)
        compare(highlighted(detail), [data.row])
        const o = overlay(detail, data.row)
        compare(o.opacity, 0.14)
        compare(o.border.width, 2)
        compare(o.border.color, detail.Material.primary)
        compare(o.color, Qt.color("#ffffff"))
        compare(o.radius, 6)
        // The others show nothing.
        const other = overlay(detail, (data.row + 1) % 3)
        compare(other.opacity, 0)
        compare(other.border.width, 0)
    }

    function test_selectionMovesAndStays() {
        const detail = makeDetail()
        mouseClick(part(row(detail, 0), "nameText"))
        mouseClick(part(row(detail, 0), "weightText"))
        compare(detail.selectedIndex, 0)
        compare(highlighted(detail), [0])
        mouseClick(part(row(detail, 2), "nameText"))
        compare(detail.selectedIndex, 2)
        compare(highlighted(detail), [2])
        // A row button of another row leaves the highlight where it is.
        mouseClick(part(row(detail, 0), "btnWeigh"))
        mouseClick(part(row(detail, 1), "btnEdit"))
        compare(detail.selectedIndex, 2)
        compare(highlighted(detail), [2])
    }

    function test_submitChangesNothing() {
        const detail = makeDetail()
        const submit = part(detail, "submitButton")
        compare(submit.text, "提交")
        compare(submit.width, 96)
        compare(submit.height, 36)
        mouseClick(submit)
        compare(detail.selectedIndex, -1)
        compare(highlighted(detail), [])
    }

    function test_panelsKeepEqualHeights_data() {
        return [
            { tag: "640", height: 640 },
            { tag: "420", height: 420 },
            { tag: "901", height: 901 }
        ]
    }

    function test_panelsKeepEqualHeights(data) {
        const detail = makeDetail({ height: data.height })
        const card = part(detail, "goodsCard")
        const panel = part(detail, "photoCapture")
        fuzzyCompare(card.height, panel.height, 1)
        // Two margins of 10 around each and 8 between them.
        fuzzyCompare(card.height + panel.height + 48, data.height, 1)
    }

    function test_longTextEndsInEllipsis() {
        const detail = makeDetail()
        const name = part(row(detail, 0), "nameText")
        compare(name.elide, Text.ElideRight)
        findChild(detail, "receivingModel").setProperty(0, "name", "很长很长很长很长很长很长很长很长很长很长的名字")
        verify(name.truncated)
    }

    function test_listDragsPastTheEndsAndSpringsBack() {
        // Three rows need 168; here the list is lower, so it scrolls.
        const detail = makeDetail({ height: 420 })
        const list = part(detail, "goodsList")
        verify(list.height < 168)
        compare(list.boundsBehavior, Flickable.DragOverBounds)
        const top = list.contentY
        mousePress(list, list.width / 2, 10)
        for (let y = 20; y <= 90; y += 10)
            mouseMove(list, list.width / 2, y)
        verify(list.contentY < top - 20, "pulled past the first row: " + list.contentY)
        mouseRelease(list, list.width / 2, 90)
        tryCompare(list, "contentY", top)
    }

    function test_scrollBarAsTheStyleHasIt_data() {
        return [
            { tag: "rows fit", height: 0, scrolls: false },
            { tag: "list lower than the rows", height: 420, scrolls: true }
        ]
    }

    // The goods list keeps the style's own scroll bar: shown as needed, sized to the part seen.
    function test_scrollBarAsTheStyleHasIt(data) {
        const detail = makeDetail(data.height > 0 ? { height: data.height } : {})
        const list = part(detail, "goodsList")
        const bar = list.ScrollBar.vertical
        verify(bar, "the list has a vertical scroll bar")
        compare(bar.objectName, "goodsScrollBar")
        compare(bar.policy, ScrollBar.AsNeeded)
        compare(bar.orientation, Qt.Vertical)
        compare(list.height < 168, data.scrolls)
        compare(bar.size < 1, data.scrolls)
    }
}
