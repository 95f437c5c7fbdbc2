import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Kelmor

Item {
    id: root
    width: 1280
    height: 720

    property int pagePresses: 0

    MouseArea {
        anchors.fill: parent
        onPressed: root.pagePresses++
    }

    Component {
        id: panelComponent
        ScenarioPanel {}
    }

    SignalSpy {
        id: clickSpy
        signalName: "optionClicked"
    }

    TestCase {
        name: "ScenarioPanel"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            root.pagePresses = 0
            clickSpy.clear()
        }

        function openPanel(props) {
            const panel = createTemporaryObject(panelComponent, root, props || {})
            clickSpy.target = panel
            panel.open()
            tryCompare(panel, "position", 1.0)
            return panel
        }

        function card(panel, key) {
            const item = findChild(panel.contentItem, "scenarioCard_" + key)
            verify(item, key)
            return item
        }

        function layerOf(cardItem, name) {
            const item = findChild(cardItem.background, name)
            verify(item, name)
            return item
        }

        function test_drawerGeometryAndCardColumn() {
            const panel = openPanel()
            compare(panel.width, 240)
            compare(panel.height, 720)
            compare(panel.edge, Qt.RightEdge)
            compare(panel.selectedKey, "weigh")
            const column = findChild(panel.contentItem, "scenarioCardColumn")
            compare(column.height, 4 * 92 + 3 * 18)
            const keys = ["weigh", "inventory", "pick", "receiving"]
            const texts = ["称重", "库存", "分拣", "验收"]
            let lastY = -1
            for (let i = 0; i < keys.length; ++i) {
                const c = card(panel, keys[i])
                compare(c.text, texts[i])
                compare(c.width, 176)
                compare(c.height, 92)
                // Every layer is drawn over the whole card, not inside a style inset.
                const base = layerOf(c, "cardBase")
                compare(base.mapToItem(c, 0, 0), Qt.point(0, 0))
                compare(base.width, 176)
                compare(base.height, 92)
                const bar = layerOf(c, "cardSelectionBar")
                compare(bar.mapToItem(c, 0, 0).y, 13)
                compare(layerOf(c, "cardHighlight").mapToItem(c, 0, 0), Qt.point(10, 8))
                const topLeft = c.mapToItem(root, 0, 0)
                compare(topLeft.x - (root.width - 240), 32)
                verify(topLeft.y > lastY)
                lastY = topLeft.y
                if (i === 0)
                    compare(Math.round(topLeft.y), Math.round((720 - 422) / 2))
            }
        }

        function test_clickEmitsTheKeyAndCloses_data() {
            return [
                { tag: "another card", start: "weigh", key: "pick" },
                { tag: "the selected card", start: "pick", key: "pick" }
            ]
        }

        function test_clickEmitsTheKeyAndCloses(data) {
            const panel = openPanel({ "selectedKey": data.start })
            mouseClick(card(panel, data.key))
            compare(clickSpy.count, 1)
            compare(clickSpy.signalArguments[0][0], data.key)
            compare(panel.selectedKey, data.key)
            tryCompare(panel, "visible", false)
            compare(root.pagePresses, 0)
        }

        function test_selectionBar() {
            const panel = openPanel({ "selectedKey": "pick" })
            const keys = ["weigh", "inventory", "pick", "receiving"]
            for (const key of keys) {
                const bar = layerOf(card(panel, key), "cardSelectionBar")
                compare(bar.width, 6)
                compare(bar.height, 92 - 26)
                compare(bar.x, 12)
                if (key === "pick")
                    verify(Qt.colorEqual(bar.color, Material.color(Material.Green)))
                else
                    verify(Qt.colorEqual(bar.color, "#d6d6d6"), key)
            }
            panel.selectedKey = "other"
            for (const key of keys)
                verify(Qt.colorEqual(layerOf(card(panel, key), "cardSelectionBar").color, "#d6d6d6"))
        }

        function test_themeTints_data() {
            return [
                { tag: "light", theme: Material.Light, base: 0.12, outer: 0.70, inner: 0.35,
                  highlight: 0.18, bar: "#d6d6d6" },
                { tag: "dark", theme: Material.Dark, base: 0.22, outer: 0.14, inner: 0.06,
                  highlight: 0.05, bar: "#3a3a3a" }
            ]
        }

        function test_themeTints(data) {
            const panel = openPanel({ "selectedKey": "none" })
            panel.Material.theme = data.theme
            compare(panel.isDark, data.theme === Material.Dark)
            const c = card(panel, "inventory")
            fuzzyCompare(layerOf(c, "cardBase").color.a, data.base, 0.01)
            verify(Qt.colorEqual(Qt.rgba(layerOf(c, "cardBase").color.r, layerOf(c, "cardBase").color.g,
                                         layerOf(c, "cardBase").color.b, 1),
                                 Material.color(Material.Teal)))
            fuzzyCompare(layerOf(c, "cardOuterStroke").border.color.a, data.outer, 0.01)
            fuzzyCompare(layerOf(c, "cardInnerStroke").border.color.a, data.inner, 0.01)
            compare(layerOf(c, "cardInnerStroke").radius, 13)
            fuzzyCompare(layerOf(c, "cardHighlight").color.a, data.highlight, 0.01)
            verify(Qt.colorEqual(layerOf(c, "cardSelectionBar").color, data.bar))
            const text = findChild(c.contentItem, "cardText")
            if (data.theme === Material.Dark)
                verify(Qt.colorEqual(text.color, "white"))
            else
                verify(Qt.colorEqual(text.color, panel.Material.foreground))
        }

        function test_pressedCardTint() {
            const panel = openPanel()
            const c = card(panel, "weigh")
            mousePress(c)
            fuzzyCompare(layerOf(c, "cardBase").color.a, 0.20, 0.01)
            mouseRelease(c)
        }

        function test_pressOutsideClosesWithoutEmittingOrReachingThePage() {
            const panel = openPanel()
            mouseClick(root, 100, 100)
            tryCompare(panel, "visible", false)
            compare(clickSpy.count, 0)
            compare(root.pagePresses, 0)
            compare(panel.selectedKey, "weigh")
        }

        function test_rgbaHelpers() {
            const panel = createTemporaryObject(panelComponent, root)
            const c = panel.rgbaFromColor("#ff0000", 0.5)
            verify(Qt.colorEqual(c, Qt.rgba(1, 0, 0, 0.5)))
            verify(Qt.colorEqual(panel.glassStroke(0.3), Qt.rgba(1, 1, 1, 0.3)))
        }
    }
}
