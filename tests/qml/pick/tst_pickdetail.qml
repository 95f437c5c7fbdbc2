import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Kelmor

TestCase {
    id: testCase
    name: "PickDetail"
    width: 900
    height: 600
    visible: true
    when: windowShown

    Component {
        id: detailComponent
        PickDetail {
            width: 820
            height: 400
        }
    }

    SignalSpy {
        id: weighSpy
        signalName: "weighRequested"
    }
    SignalSpy {
        id: accumulateSpy
        signalName: "accumulateRequested"
    }
    SignalSpy {
        id: editSpy
        signalName: "editRequested"
    }
    SignalSpy {
        id: printSpy
        signalName: "printRequested"
    }

    function init() {
        failOnWarning(/.*/)
    }

    function makeDetail(props) {
        const detail = createTemporaryObject(detailComponent, testCase, props || {})
        verify(detail)
        const spies = [weighSpy, accumulateSpy, editSpy, printSpy]
        for (let i = 0; i < spies.length; ++i) {
            spies[i].clear()
            spies[i].target = detail
        }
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

    function highlighted(detail) {
        const rows = []
        for (let i = 0; i < 4; ++i) {
            if (part(row(detail, i), "selectionOverlay").opacity > 0)
                rows.push(i)
        }
        return rows
    }

    function spyCounts() {
        return [weighSpy.count, accumulateSpy.count, editSpy.count, printSpy.count]
    }

    function test_layout() {
        const detail = makeDetail()
        compare(detail.radius, 8)
        compare(detail.columns.length, 4)
        const strip = part(detail, "headerStrip")
        const stripAt = strip.mapToItem(detail, 0, 0)
        compare(stripAt.x, 10)
        compare(stripAt.y, 10)
        compare(strip.width, detail.width - 20)
        const list = part(detail, "goodsList")
        const listAt = list.mapToItem(detail, 0, 0)
        compare(listAt.y, 10 + 44 + 10)
        compare(listAt.y + list.height, detail.height - 10)
        compare(list.boundsBehavior, Flickable.StopAtBounds)
        compare(row(detail, 0).height, 56)
        compare(part(row(detail, 3), "nameText").text, "青菜")
        compare(part(row(detail, 1), "weightText").text, "0.860 kg")
    }

    function test_rowSignals_data() {
        return [
            { tag: "打印 on row 3", row: 2, button: "btnPrint", spy: 3, name: "鸡蛋" },
            { tag: "称重 on row 1", row: 0, button: "btnWeigh", spy: 0, name: "苹果" },
            { tag: "累加 on row 2", row: 1, button: "btnAcc", spy: 1, name: "牛肉片" },
            { tag: "修改 on row 4", row: 3, button: "btnEdit", spy: 2, name: "青菜" }
        ]
    }

    function test_rowSignals(data) {
        const detail = makeDetail()
        mouseClick(part(row(detail, 1), "nameText"))
        compare(detail.selectedIndex, 1)
        mouseClick(part(row(detail, data.row), data.button))
        const spy = [weighSpy, accumulateSpy, editSpy, printSpy][data.spy]
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], data.row)
        compare(spy.signalArguments[0][1], data.name)
        const counts = spyCounts()
        for (let i = 0; i < 4; ++i)
            compare(counts[i], i === data.spy ? 1 : 0)
        // The selection stays where it was.
        compare(detail.selectedIndex, 1)
        compare(highlighted(detail), [1])
    }

    function test_pressReleasedOutsideEmitsNothing() {
        const detail = makeDetail()
        const button = part(row(detail, 0), "btnPrint")
        mousePress(button, button.width / 2, button.height / 2)
        compare(button.background.color, Qt.color("#1d4ed8"))
        mouseMove(button, button.width / 2, button.height + 30)
        mouseRelease(button, button.width / 2, button.height + 30)
        compare(spyCounts(), [0, 0, 0, 0])
        compare(button.background.color, detail.Material.primary)
        compare(detail.selectedIndex, -1)
    }

    function test_printButtonLook() {
        const detail = makeDetail()
        const button = part(row(detail, 0), "btnPrint")
        compare(button.width, 56)
        compare(button.height, 28)
        compare(button.background.radius, 14)
        compare(button.background.border.width, 0)
        compare(button.contentItem.color, Qt.color("white"))
        compare(button.background.color, detail.Material.primary)
        // The three others as on the receiving table.
        compare(part(row(detail, 0), "btnWeigh").background.color, Qt.color("#ffedd5"))
        compare(part(row(detail, 0), "btnAcc").background.border.color, Qt.color("#bbf7d0"))
        compare(part(row(detail, 0), "btnEdit").background.border.width, 1)
    }

    function test_thumbnails() {
        const detail = makeDetail()
        const expected = [
            { placeholder: false, size: [35, 34], painted: [40, 40 * 34 / 35] },
            { placeholder: false, size: [800, 600], painted: [40, 30] },
            { placeholder: true },
            { placeholder: false, size: [24, 24], painted: [40, 40] }
        ]
        for (let i = 0; i < 4; ++i) {
            const box = part(row(detail, i), "thumbnailBox")
            compare(box.width, 40)
            compare(box.height, 40)
            const picture = part(box, "thumbnail")
            const placeholder = part(box, "thumbnailPlaceholder")
            compare(placeholder.visible, expected[i].placeholder, "row " + i)
            compare(picture.visible, !expected[i].placeholder, "row " + i)
            verify(picture.asynchronous)
            verify(picture.mipmap)
            compare(picture.fillMode, Image.PreserveAspectFit)
            if (expected[i].placeholder)
                continue
            tryCompare(picture, "status", Image.Ready)
            compare(picture.sourceSize.width, expected[i].size[0])
            compare(picture.sourceSize.height, expected[i].size[1])
            fuzzyCompare(picture.paintedWidth, expected[i].painted[0], 0.5)
            fuzzyCompare(picture.paintedHeight, expected[i].painted[1], 0.5)
        }
        const centre = part(row(detail, 1), "photoCell")
        const box = part(row(detail, 1), "thumbnailBox")
        compare(box.x, (centre.width - 40) / 2)
    }

    function test_placeholderDependsOnTheTextAlone_data() {
        return [
            { tag: "missing file", image: "../../../image/no-such-picture.png", placeholder: false },
            { tag: "empty", image: "", placeholder: true }
        ]
    }

    function test_placeholderDependsOnTheTextAlone(data) {
        if (data.image.length > 0)
            ignoreWarning(/Cannot open/)
        const detail = makeDetail()
        findChild(detail, "detailModel").setProperty(0, "image", data.image)
        const box = part(row(detail, 0), "thumbnailBox")
        const picture = part(box, "thumbnail")
        compare(part(box, "thumbnailPlaceholder").visible, data.placeholder)
        if (data.placeholder)
            return
        // A picture that cannot be loaded leaves the box empty.
        tryCompare(picture, "status", Image.Error)
        verify(picture.visible)
        compare(picture.implicitWidth, 0)
        compare(picture.implicitHeight, 0)
    }

    function test_selectionFromNone() {
        const detail = makeDetail()
        compare(detail.selectedIndex, -1)
        compare(highlighted(detail), [])
        const cell = part(row(detail, 3), "actionCell")
        mouseClick(cell, 4, cell.height / 2)
        compare(detail.selectedIndex, 3)
        mouseClick(part(row(detail, 2), "thumbnailBox"))
        compare(detail.selectedIndex, 2)
        compare(highlighted(detail), [2])
    }

    function test_goodsRowsStopAtTheEnds() {
        // Four rows need 224; here the list is lower.
        const detail = makeDetail({ height: 200 })
        const list = part(detail, "goodsList")
        verify(list.height < 224)
        const top = list.contentY
        mouseDrag(list, list.width / 2, 10, 0, 100)
        compare(list.contentY, top)
        mouseDrag(list, list.width / 2, list.height - 5, 0, -300)
        tryCompare(list, "moving", false)
        verify(list.atYEnd)
        fuzzyCompare(list.contentY, list.contentHeight - list.height + list.originY, 0.5)
    }

    function test_scrollBarAsTheStyleHasIt_data() {
        return [
            { tag: "rows fit", height: 0, scrolls: false },
            { tag: "list lower than the rows", height: 200, scrolls: true }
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
        compare(list.height < 224, data.scrolls)
        compare(bar.size < 1, data.scrolls)
    }
}
