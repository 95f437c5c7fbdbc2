import QtQuick
import QtTest
import Kelmor

TestCase {
    id: testCase
    name: "PickPage"
    width: 1280
    height: 640
    visible: true
    when: windowShown

    Component {
        id: pageComponent
        Pick {
            height: 640
        }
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
            { tag: "stable", overload: false, stable: true, text: "稳定", color: "#2ECC71" },
            { tag: "neither", overload: false, stable: false, text: "不稳定", color: "#F39C12" }
        ]
    }

    function test_badge(data) {
        const page = makePage({ scaleOverload: data.overload, scaleStable: data.stable, scaleWeight: 0.5 })
        const panel = part(page, "weightDisplay")
        verify(panel.stable)
        compare(panel.stableText, data.text)
        compare(panel.badgeColor, Qt.color(data.color))
        compare(panel.tareButtonColor, Qt.color("#F39C12"))
        compare(panel.weightValue, 0.5)
    }

    function test_layout() {
        const page = makePage()
        const panel = part(page, "weightDisplay")
        const list = part(page, "pickList")
        const detail = part(page, "pickDetail")
        verify(panel.height >= 160 && panel.height <= 180)
        verify(list.y > panel.y + panel.height)
        verify(detail.x > list.x + list.width)
        fuzzyCompare((list.width + 20) / (detail.width + 20), 520 / 820, 0.12)
    }

    function test_leavingAndComingBackStartsAfresh() {
        scenarioLoader.sourceComponent = pageComponent
        scenarioLoader.active = true
        waitForRendering(scenarioLoader.item)
        const button = part(part(scenarioLoader.item, "taskCard0"), "statusButton")
        mouseClick(button)
        compare(button.text, "分拣中")
        scenarioLoader.sourceComponent = otherComponent
        scenarioLoader.sourceComponent = pageComponent
        waitForRendering(scenarioLoader.item)
        const again = part(part(scenarioLoader.item, "taskCard0"), "statusButton")
        compare(again.text, "领取")
        verify(again.enabled)
        compare(part(scenarioLoader.item, "pickDetail").selectedIndex, -1)
        scenarioLoader.active = false
    }
}
