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

    function shown(value, digits) {
        return Number(value).toLocaleString(Qt.locale(), 'f', digits)
    }

    function test_preferences_data() {
        return [
            { tag: "jin with two decimals", unit: 0, places: 2, kg: 1.25, unitText: "斤", weight: 2.5, digits: 2 },
            { tag: "unit absent", unit: undefined, places: undefined, kg: 1.25, unitText: "公斤", weight: 1.25, digits: 0 },
            { tag: "unit 7", unit: 7, places: 1, kg: 3, unitText: "公斤", weight: 3, digits: 1 },
            { tag: "unit text abc", unit: "abc", places: 1, kg: 3, unitText: "公斤", weight: 3, digits: 1 },
            { tag: "unit as text 0", unit: "0", places: undefined, kg: 2, unitText: "斤", weight: 4, digits: 0 },
            { tag: "places 7", unit: 1, places: 7, kg: 1.5, unitText: "公斤", weight: 1.5, digits: 0 },
            { tag: "places -1", unit: 1, places: -1, kg: 1.5, unitText: "公斤", weight: 1.5, digits: 0 },
            { tag: "places text 3", unit: 1, places: "3", kg: 1.5, unitText: "公斤", weight: 1.5, digits: 3 },
            { tag: "places 6", unit: 1, places: 6, kg: 1.5, unitText: "公斤", weight: 1.5, digits: 6 },
            { tag: "negative in jin", unit: 0, places: 3, kg: -0.04, unitText: "斤", weight: -0.08, digits: 3 }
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
        compare(findChild(panel, "valueLabel").text, shown(data.weight, data.digits))
    }

    function test_fractionDigitsIsTheFallback() {
        SettingsStore.setValue(Def.scaleDecimalPlaces, 9)
        const panel = makePanel({ weightValue: 1, fractionDigits: 2 })
        compare(findChild(panel, "valueLabel").text, shown(1, 2))
        SettingsStore.remove(Def.scaleDecimalPlaces)
        compare(findChild(panel, "valueLabel").text, shown(1, 2))
    }

    function test_settingsChangeShowsAtOnce() {
        const panel = makePanel({ weightValue: 1.5 })
        compare(findChild(panel, "valueLabel").text, shown(1.5, 0))
        SettingsStore.setValue(Def.scaleDecimalPlaces, 2)
        compare(findChild(panel, "valueLabel").text, shown(1.5, 2))
        SettingsStore.setValue(Def.weightUnit, 0)
        compare(panel.displayUnitText, "斤")
        compare(findChild(panel, "valueLabel").text, shown(3, 2))
        SettingsStore.remove(Def.weightUnit)
        compare(panel.displayUnitText, "公斤")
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
