import QtQuick
import QtTest
import Kelmor

TestCase {
    id: testCase
    name: "WeightDisplay"
    width: 800
    height: 300
    visible: true
    when: windowShown

    Component {
        id: panelComponent
        WeightDisplay {
            width: 700
            height: 170
        }
    }

    Component {
        id: managerComponent
        SerialPortManager {}
    }

    SignalSpy {
        id: zeroSpy
        signalName: "zeroRequested"
    }

    SignalSpy {
        id: tareSpy
        signalName: "tareRequested"
    }

    function init() {
        failOnWarning(/.*/)
        SettingsStore.clear()
    }

    function makePanel(properties) {
        const panel = createTemporaryObject(panelComponent, testCase, properties || {})
        verify(panel)
        return panel
    }

    // The test runs under a pinned locale (zh_CN, set by the test's environment), so the
    // shown numbers are compared with literal texts.
    function test_localeIsPinned() {
        compare(Qt.locale().name, "zh_CN")
    }

    function test_preferences_data() {
        return [
            { tag: "jin with two decimals", unit: 0, places: 2, kg: 1.25, unitText: "斤", weight: 2.5, text: "2.50" },
            { tag: "unit absent", unit: undefined, places: undefined, kg: 1.25, unitText: "公斤", weight: 1.25, text: "1" },
            { tag: "unit 7", unit: 7, places: 1, kg: 3, unitText: "公斤", weight: 3, text: "3.0" },
            { tag: "unit text abc", unit: "abc", places: 1, kg: 3, unitText: "公斤", weight: 3, text: "3.0" },
            { tag: "unit as text 0", unit: "0", places: undefined, kg: 2, unitText: "斤", weight: 4, text: "4" },
            { tag: "places 7", unit: 1, places: 7, kg: 1.5, unitText: "公斤", weight: 1.5, text: "2" },
            { tag: "places -1", unit: 1, places: -1, kg: 1.5, unitText: "公斤", weight: 1.5, text: "2" },
            { tag: "places text 3", unit: 1, places: "3", kg: 1.5, unitText: "公斤", weight: 1.5, text: "1.500" },
            { tag: "places 6", unit: 1, places: 6, kg: 1.5, unitText: "公斤", weight: 1.5, text: "1.500000" },
            { tag: "negative in jin", unit: 0, places: 3, kg: -0.04, unitText: "斤", weight: -0.08, text: "-0.080" },
            { tag: "grouped thousands", unit: 1, places: 2, kg: 1234.5, unitText: "公斤", weight: 1234.5, text: "1,234.50" },
            { tag: "overload at 0 decimals", unit: 1, places: 0, kg: 99999.999, unitText: "公斤", weight: 99999.999, text: "100,000" }
        ]
    }

    function test_preferences(data) {
        if (data.unit !== undefined)
            SettingsStore.setValue(Def.weightUnit, data.unit)
        if (data.places !== undefined)
            SettingsStore.setValue(Def.scaleDecimalPlaces, data.places)
        const panel = makePanel({ weightValue: data.kg })
        compare(panel.displayUnitText, data.unitText)
        compare(findChild(panel, "unitLabel").text, data.unitText)
        fuzzyCompare(panel.displayWeight, data.weight, 1e-9)
        compare(findChild(panel, "valueLabel").text, data.text)
    }

    function test_fractionDigitsIsTheFallback() {
        SettingsStore.setValue(Def.scaleDecimalPlaces, 9)
        const panel = makePanel({ weightValue: 1, fractionDigits: 2 })
        compare(findChild(panel, "valueLabel").text, "1.00")
        SettingsStore.remove(Def.scaleDecimalPlaces)
        compare(findChild(panel, "valueLabel").text, "1.00")
    }

    function test_settingsChangeShowsAtOnce() {
        const panel = makePanel({ weightValue: 1.5 })
        compare(findChild(panel, "valueLabel").text, "2")
        SettingsStore.setValue(Def.scaleDecimalPlaces, 2)
        compare(findChild(panel, "valueLabel").text, "1.50")
        SettingsStore.setValue(Def.weightUnit, 0)
        compare(panel.displayUnitText, "斤")
        compare(findChild(panel, "valueLabel").text, "3.00")
        SettingsStore.remove(Def.weightUnit)
        compare(panel.displayUnitText, "公斤")
    }

    // A clear of the store is one announcement with an empty key: both settings fall back.
    function test_clearOfTheStoreShowsTheDefaults() {
        SettingsStore.setValue(Def.weightUnit, 0)
        SettingsStore.setValue(Def.scaleDecimalPlaces, 3)
        const panel = makePanel({ weightValue: 1.5 })
        compare(panel.displayUnitText, "斤")
        compare(findChild(panel, "valueLabel").text, "3.000")
        SettingsStore.clear()
        compare(panel.displayUnitText, "公斤")
        compare(findChild(panel, "unitLabel").text, "公斤")
        compare(findChild(panel, "valueLabel").text, "2")
    }

    // The number stays inside its cell's 1-pixel frame, however long it is; a short one
    // keeps the full size.
    function test_numberFitsItsCell_data() {
        return [
            { tag: "short", kg: 5.2, places: 1, mustShrink: false },
            { tag: "overload at 0 decimals", kg: 99999.999, places: 0, mustShrink: false },
            { tag: "overload at 6 decimals", kg: 99999.999, places: 6, mustShrink: true },
            { tag: "overload in jin at 3 decimals", kg: 99999.999, places: 3, unit: 0, mustShrink: true }
        ]
    }

    function test_numberFitsItsCell(data) {
        SettingsStore.setValue(Def.weightUnit, data.unit === undefined ? 1 : data.unit)
        SettingsStore.setValue(Def.scaleDecimalPlaces, data.places)
        // As wide as on the scenario pages in a 1280-pixel window.
        const panel = makePanel({ weightValue: data.kg, width: 470 })
        const label = findChild(panel, "valueLabel")
        const cell = label.parent
        waitForRendering(panel)
        const left = label.mapToItem(cell, (label.width - label.paintedWidth) / 2, 0).x
        // Clear of the frame lines, with a little room on either side.
        verify(left >= 4, "starts at " + left + " in a cell of " + cell.width)
        verify(left + label.paintedWidth <= cell.width - 4, "ends at " + (left + label.paintedWidth) + " in a cell of " + cell.width)
        verify(label.paintedHeight <= cell.height - 2)
        // What the number takes at the full 52 pixels.
        const full = Qt.createQmlObject("import QtQuick; TextMetrics { font.bold: true; font.pixelSize: 52 }", panel)
        full.text = label.text
        const tooWide = full.advanceWidth > label.width
        if (data.mustShrink)
            verify(tooWide, "the case needs a number wider than its cell")
        if (tooWide)
            verify(label.paintedWidth < full.advanceWidth)
        else
            fuzzyCompare(label.paintedWidth, full.advanceWidth, 2)
    }

    function test_otherKeysChangeNothing() {
        const panel = makePanel({ weightValue: 1.5 })
        panel._fractionDigitsFromSettings = 4 // marks whether a reload happened
        SettingsStore.setValue("scale/fullScaleKg", "300")
        compare(panel._fractionDigitsFromSettings, 4)
        SettingsStore.setValue(Def.weightUnit, 1)
        compare(panel._fractionDigitsFromSettings, 0)
    }

    function test_badge() {
        const panel = makePanel({ stableText: "超载", badgeColor: "#E53935" })
        const badge = findChild(panel, "badge")
        verify(badge.visible)
        compare(badge.color, Qt.color("#E53935"))
        panel.stable = false
        verify(!badge.visible)
    }

    function test_buttonsWithoutPort_data() {
        return [
            { tag: "zero", button: "zeroButton", spy: zeroSpy, command: "AT+ZERO\r", call: "doZero" },
            { tag: "tare", button: "tareButton", spy: tareSpy, command: "AT+TARE\r", call: "doTare" }
        ]
    }

    function test_buttonsWithoutPort(data) {
        const panel = makePanel()
        data.spy.clear()
        data.spy.target = panel
        ignoreWarning("[Kelmor] 串口未连接，无法发送指令: " + data.command)
        mouseClick(findChild(panel, data.button))
        compare(data.spy.count, 1)

        // A manager whose port is closed counts as no connection as well.
        panel.serialPort = createTemporaryObject(managerComponent, testCase)
        ignoreWarning("[Kelmor] 串口未连接，无法发送指令: " + data.command)
        compare(panel[data.call](), false)
        compare(panel.serialPort.statusMessage, "")
    }

    function test_buttons_data() {
        return [
            { tag: "zero", button: "zeroButton", caption: "置零" },
            { tag: "tare", button: "tareButton", caption: "去皮" }
        ]
    }

    function test_buttons(data) {
        const panel = makePanel()
        const button = findChild(panel, data.button)
        compare(button.text, data.caption)
        compare(button.width, 124)
        compare(button.height, 54)
        // The fill covers the whole button, not a band inside the style's insets.
        compare(button.background.x, 0)
        compare(button.background.y, 0)
        compare(button.background.width, 124)
        compare(button.background.height, 54)
        compare(button.background.radius, 8)
    }

    function test_emptyPayloadIsNotSent() {
        const panel = makePanel()
        compare(panel._sendAtCommand(""), false)
    }
}
