import QtQuick
import QtTest
import QtMultimedia
import Kelmor

TestCase {
    id: testCase
    name: "ReceivingPage"
    width: 1600
    height: 640
    visible: true
    when: windowShown

    Component {
        id: pageComponent
        Receiving {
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

    function makePage(props) {
        const properties = props || {}
        if (properties.width === undefined)
            properties.width = testCase.width
        const page = createTemporaryObject(pageComponent, testCase, properties)
        verify(page)
        waitForRendering(page)
        return page
    }

    function part(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }

    function test_defaults() {
        const page = makePage()
        compare(page.serialPort, null)
        compare(page.scaleWeight, 0)
        compare(page.scaleStable, false)
        compare(page.scaleOverload, false)
        compare(page.spacing, 8)
        compare(page.leftPreferredWidth, 520)
        compare(page.rightPreferredWidth, 820)
    }

    function test_badge_data() {
        return [
            { tag: "overloaded and stable", overload: true, stable: true, text: "超载", color: "#E53935" },
            { tag: "overloaded", overload: true, stable: false, text: "超载", color: "#E53935" },
            { tag: "stable", overload: false, stable: true, text: "稳定", color: "#2ECC71" },
            { tag: "neither", overload: false, stable: false, text: "不稳定", color: "#F39C12" }
        ]
    }

    function test_badge(data) {
        const page = makePage({ scaleOverload: data.overload, scaleStable: data.stable, scaleWeight: 1.5 })
        const panel = part(page, "weightDisplay")
        verify(panel.stable)
        compare(panel.stableText, data.text)
        compare(panel.badgeColor, Qt.color(data.color))
        compare(panel.tareButtonColor, Qt.color("#F39C12"))
        compare(panel.weightValue, 1.5)
        verify(part(panel, "badge").visible)
    }

    function test_weightFollowsTheInputs() {
        const page = makePage()
        const panel = part(page, "weightDisplay")
        page.scaleWeight = 2.25
        compare(panel.weightValue, 2.25)
        page.scaleStable = true
        compare(panel.stableText, "稳定")
        page.scaleOverload = true
        compare(panel.stableText, "超载")
    }

    function test_layout_data() {
        return [
            { tag: "1280 wide", width: 1280 },
            { tag: "1000 wide", width: 1000 },
            { tag: "1600 wide", width: 1600 }
        ]
    }

    function test_layout(data) {
        const page = makePage({ width: data.width })
        const panel = part(page, "weightDisplay")
        const list = part(page, "receivingList")
        const detail = part(page, "receivingDetail")
        verify(panel.height >= 160 && panel.height <= 180, "weight panel " + panel.height)
        verify(list.y > panel.y + panel.height)
        // The left column and the goods table share the width around their preferred widths.
        const left = list.width + 20
        verify(detail.x > left)
        fuzzyCompare(left + detail.width + 8, data.width, 2)
        fuzzyCompare(left / detail.width, 520 / 820, 0.12)
        compare(detail.height, page.height)
    }

    Component {
        id: otherComponent
        Item {}
    }

    Loader {
        id: scenarioLoader
        width: testCase.width
        height: 640
        active: false
    }

    function test_leavingAndComingBackStartsAfresh() {
        scenarioLoader.sourceComponent = pageComponent
        scenarioLoader.active = true
        waitForRendering(scenarioLoader.item)
        const button = part(part(scenarioLoader.item, "orderCard0"), "statusButton")
        mouseClick(button)
        compare(button.text, "验收中")
        mouseClick(part(part(scenarioLoader.item, "goodsRow1"), "nameText"))
        compare(part(scenarioLoader.item, "receivingDetail").selectedIndex, 1)

        scenarioLoader.sourceComponent = otherComponent
        scenarioLoader.sourceComponent = pageComponent
        waitForRendering(scenarioLoader.item)
        const again = part(part(scenarioLoader.item, "orderCard0"), "statusButton")
        compare(again.text, "未验收")
        verify(again.enabled)
        compare(part(scenarioLoader.item, "receivingDetail").selectedIndex, -1)
        scenarioLoader.active = false
    }
}
