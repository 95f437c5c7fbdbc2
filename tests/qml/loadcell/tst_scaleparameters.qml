import QtQuick
import QtTest
import Kelmor

TestCase {
    id: testCase
    name: "ScaleParameters"
    width: 900
    height: 400
    visible: true
    when: windowShown

    Component {
        id: portComponent
        ScriptedSerialPort {}
    }

    Component {
        id: sectionComponent
        ScaleParameters {
            width: 860
            labelWidth: 92
            fieldWidth: 240
        }
    }

    SignalSpy {
        id: changeSpy
        signalName: "paramChanged"
    }

    readonly property var allKeys: ["scale/decimalPlaces", "scale/fullScaleKg", "scale/filterStrength",
        "scale/sampleRate", "scale/uploadRateIndex", "scale/divisionValue", "scale/unit",
        "scale/zeroTracking", "scale/powerOnZero", "scale/autoUpload"]

    // A transmitter that answers everything, with the simulator's factory values.
    readonly property var answering: ({
        "AT+AUTO?": "AT+AUTO=1\r\n", "AT+AUTO=0": "OK\r\n", "AT+AUTO=1": "OK\r\n",
        "AT+DEC?": "AT+DEC=3\r\n", "AT+CAPA?": "AT+CAPA=200\r\n", "AT+FILTER?": "AT+FILTER=3\r\n",
        "AT+SAMPLERT?": "AT+SAMPLERT=0\r\n", "AT+REPORTRT?": "AT+REPORTRT=10\r\n", "AT+DIV?": "AT+DIV=10\r\n",
        "AT+ZTRACK?": "AT+ZTRACK=0.5\r\n", "AT+OPENC?": "AT+OPENC=1\r\n"
    })

    function init() {
        failOnWarning(/.*/)
        SettingsStore.clear()
        changeSpy.clear()
    }

    function makePort(properties) {
        const port = createTemporaryObject(portComponent, testCase, properties || {})
        verify(port)
        return port
    }

    function makeSection(port, timeoutMs) {
        const section = createTemporaryObject(sectionComponent, testCase, { serialPort: port })
        verify(section)
        if (timeoutMs !== undefined)
            section._bootstrapTimeoutMs = timeoutMs
        changeSpy.target = section
        return section
    }

    function control(section, name) {
        const c = findChild(section, name)
        verify(c, name)
        return c
    }

    function storeAll(except) {
        const values = { "scale/decimalPlaces": 2, "scale/fullScaleKg": "30", "scale/filterStrength": 1,
            "scale/sampleRate": 0, "scale/uploadRateIndex": 1, "scale/divisionValue": 20, "scale/unit": 1,
            "scale/zeroTracking": 0, "scale/powerOnZero": false, "scale/autoUpload": false }
        for (const key in values) {
            if (!except || except.indexOf(key) < 0)
                SettingsStore.setValue(key, values[key])
        }
    }

    // The step time for runs whose answered steps must not time out on a busy machine; only
    // the unanswered ones wait it out.
    readonly property int answeredStepMs: 1000

    function awaitQuery(section, key, ms) {
        tryVerify(() => section._bootstrapExpect !== null && section._bootstrapExpect.key === key, ms || 5000,
                  "the query of " + key + " waits")
    }

    function waitIdle(section, ms) {
        tryCompare(section, "_bootstrapRunning", false, ms || 5000)
    }

    // --- operator changes --------------------------------------------------------------

    function test_change_data() {
        return [
            { tag: "decimal places", control: "decimalPlacesComboBox", index: 0, key: "decimalPlaces", setting: "scale/decimalPlaces", stored: 1, command: "AT+DEC=1\r" },
            { tag: "full scale 200", control: "fullScaleField", text: "200", key: "fullScaleKg", setting: "scale/fullScaleKg", stored: "200", command: "AT+CAPA=200\r" },
            { tag: "full scale 12.5", control: "fullScaleField", text: "12.5", key: "fullScaleKg", setting: "scale/fullScaleKg", stored: "12.5", command: "AT+CAPA=12\r" },
            { tag: "full scale 60kg", control: "fullScaleField", text: "60kg", key: "fullScaleKg", setting: "scale/fullScaleKg", stored: "60kg", command: "AT+CAPA=60\r" },
            { tag: "full scale blanks first", control: "fullScaleField", text: "  150", key: "fullScaleKg", setting: "scale/fullScaleKg", stored: "  150", command: "AT+CAPA=150\r" },
            { tag: "full scale 007", control: "fullScaleField", text: "007", key: "fullScaleKg", setting: "scale/fullScaleKg", stored: "007", command: "AT+CAPA=7\r" },
            { tag: "full scale 32-bit limit", control: "fullScaleField", text: "2147483647", key: "fullScaleKg", setting: "scale/fullScaleKg", stored: "2147483647", command: "AT+CAPA=2147483647\r" },
            // Refused entries are stored and signalled as typed, send nothing and are named
            // on the console: a capacity the command cannot carry, or none at all.
            { tag: "full scale past the 32-bit limit", control: "fullScaleField", text: "2147483648", key: "fullScaleKg", setting: "scale/fullScaleKg", stored: "2147483648", command: "", refused: true },
            { tag: "full scale 10^21", control: "fullScaleField", text: "1" + "0".repeat(21), key: "fullScaleKg", setting: "scale/fullScaleKg", stored: "1" + "0".repeat(21), command: "", refused: true },
            { tag: "full scale 0", control: "fullScaleField", text: "0", key: "fullScaleKg", setting: "scale/fullScaleKg", stored: "0", command: "", refused: true },
            { tag: "full scale -5", control: "fullScaleField", text: "-5", key: "fullScaleKg", setting: "scale/fullScaleKg", stored: "-5", command: "", refused: true },
            { tag: "full scale 0x10", control: "fullScaleField", text: "0x10", key: "fullScaleKg", setting: "scale/fullScaleKg", stored: "0x10", command: "", refused: true },
            { tag: "full scale without number", control: "fullScaleField", text: "abc", key: "fullScaleKg", setting: "scale/fullScaleKg", stored: "abc", command: "", refused: true },
            // An exponent would make the transmitter's capacity its mantissa.
            { tag: "full scale 1e3", control: "fullScaleField", text: "1e3", key: "fullScaleKg", setting: "scale/fullScaleKg", stored: "1e3", command: "", refused: true },
            { tag: "full scale 2.5e2", control: "fullScaleField", text: "2.5e2", key: "fullScaleKg", setting: "scale/fullScaleKg", stored: "2.5e2", command: "", refused: true },
            { tag: "full scale 1E3", control: "fullScaleField", text: "1E3", key: "fullScaleKg", setting: "scale/fullScaleKg", stored: "1E3", command: "", refused: true },
            { tag: "full scale 2e-1", control: "fullScaleField", text: " 2e-1", key: "fullScaleKg", setting: "scale/fullScaleKg", stored: " 2e-1", command: "", refused: true },
            { tag: "full scale -1e3", control: "fullScaleField", text: "-1e3", key: "fullScaleKg", setting: "scale/fullScaleKg", stored: "-1e3", command: "", refused: true },
            { tag: "full scale empty", control: "fullScaleField", text: "", key: "fullScaleKg", setting: "scale/fullScaleKg", stored: "", command: "", refused: true },
            { tag: "filter", control: "filterStrengthComboBox", index: 2, key: "filterStrength", setting: "scale/filterStrength", stored: 3, command: "AT+FILTER=3\r" },
            { tag: "sample rate", control: "sampleRateComboBox", index: 1, key: "sampleRate", setting: "scale/sampleRate", stored: 1, command: "AT+SAMPLERT=1\r" },
            { tag: "upload rate", control: "uploadRateComboBox", index: 2, key: "uploadRate", setting: "scale/uploadRateIndex", stored: 2, command: "AT+REPORTRT=20\r" },
            { tag: "upload rate 30", control: "uploadRateComboBox", index: 3, key: "uploadRate", setting: "scale/uploadRateIndex", stored: 3, command: "AT+REPORTRT=30\r" },
            { tag: "division", control: "divisionValueComboBox", index: 3, key: "divisionValue", setting: "scale/divisionValue", stored: 50, command: "AT+DIV=50\r" },
            { tag: "unit", control: "unitComboBox", index: 0, key: "unit", setting: "scale/unit", stored: 0, command: "" },
            { tag: "zero tracking", control: "zeroTrackingComboBox", index: 3, key: "zeroTracking", setting: "scale/zeroTracking", stored: 1.5, command: "AT+ZTRACK=1.5\r" },
            { tag: "power-on zero", control: "powerOnZeroSwitch", toggle: true, key: "powerOnZero", setting: "scale/powerOnZero", stored: true, command: "AT+OPENC=1\r" },
            { tag: "auto upload", control: "autoUploadSwitch", toggle: true, key: "autoUpload", setting: "scale/autoUpload", stored: true, command: "AT+AUTO=1\r" },
        ]
    }

    function operate(section, data) {
        const c = control(section, data.control)
        if (data.toggle) {
            c.toggle()
            c.toggled()
        } else if (data.text !== undefined) {
            c.text = data.text
            c.editingFinished()
        } else {
            c.currentIndex = data.index
            c.activated(data.index)
        }
    }

    function test_change(data) {
        for (const open of [true, false]) {
            SettingsStore.clear()
            storeAll()
            const port = makePort()
            const section = makeSection(port)
            if (open)
                port.open()
            compare(port.sent.length, 0, "every key stored: an opening sends nothing")
            changeSpy.clear()
            if (data.refused)
                ignoreWarning("[Kelmor] 满量程须为 1 至 2147483647 的整数，未发送给变送器: " + data.text)
            operate(section, data)
            compare(SettingsStore.value(data.setting), data.stored)
            compare(changeSpy.count, 1)
            compare(changeSpy.signalArguments[0][0], data.key)
            compare(changeSpy.signalArguments[0][1], data.stored)
            compare(port.sent, open && data.command.length > 0 ? [data.command] : [],
                    open ? "sent at once" : "a closed port drops the command")
            // A command dropped on a closed port is not sent when the port opens later.
            if (!open) {
                port.open()
                compare(port.sent, [])
            }
        }
    }

    // --- loading from the store ---------------------------------------------------------

    function test_load_data() {
        return [
            { tag: "decimal 3", key: "scale/decimalPlaces", value: 3, control: "decimalPlacesComboBox", shown: "3位" },
            { tag: "decimal 5", key: "scale/decimalPlaces", value: 5, control: "decimalPlacesComboBox", shown: "2位" },
            { tag: "decimal text", key: "scale/decimalPlaces", value: "1", control: "decimalPlacesComboBox", shown: "1位" },
            { tag: "full scale", key: "scale/fullScaleKg", value: "150", control: "fullScaleField", shown: "150" },
            { tag: "filter 7", key: "scale/filterStrength", value: 7, control: "filterStrengthComboBox", shown: "活体模式" },
            { tag: "filter 9", key: "scale/filterStrength", value: 9, control: "filterStrengthComboBox", shown: "中值均值" },
            { tag: "sample 1", key: "scale/sampleRate", value: "1", control: "sampleRateComboBox", shown: "高" },
            { tag: "sample 2", key: "scale/sampleRate", value: 2, control: "sampleRateComboBox", shown: "低" },
            { tag: "upload 3", key: "scale/uploadRateIndex", value: 3, control: "uploadRateComboBox", shown: "30次/s" },
            { tag: "upload 4", key: "scale/uploadRateIndex", value: 4, control: "uploadRateComboBox", shown: "10次/s" },
            { tag: "division 50", key: "scale/divisionValue", value: 50, control: "divisionValueComboBox", shown: "50" },
            { tag: "division 25", key: "scale/divisionValue", value: 25, control: "divisionValueComboBox", shown: "20" },
            { tag: "division 5", key: "scale/divisionValue", value: 5, control: "divisionValueComboBox", shown: "20" },
            { tag: "unit 0", key: "scale/unit", value: 0, control: "unitComboBox", shown: "斤" },
            { tag: "unit 7", key: "scale/unit", value: 7, control: "unitComboBox", shown: "公斤" },
            { tag: "zero tracking 0.5", key: "scale/zeroTracking", value: 0.5, control: "zeroTrackingComboBox", shown: "0.5e" },
            { tag: "zero tracking text", key: "scale/zeroTracking", value: "0.5", control: "zeroTrackingComboBox", shown: "0.5e" },
            { tag: "zero tracking 0.3", key: "scale/zeroTracking", value: 0.3, control: "zeroTrackingComboBox", shown: "0e" },
            { tag: "power-on zero true", key: "scale/powerOnZero", value: true, control: "powerOnZeroSwitch", checked: true },
            { tag: "power-on zero text 1", key: "scale/powerOnZero", value: "1", control: "powerOnZeroSwitch", checked: true },
            { tag: "power-on zero text yes", key: "scale/powerOnZero", value: "yes", control: "powerOnZeroSwitch", checked: false },
            { tag: "auto upload text true", key: "scale/autoUpload", value: "true", control: "autoUploadSwitch", checked: true },
        ]
    }

    function test_load(data) {
        SettingsStore.setValue(data.key, data.value)
        const port = makePort()
        const section = makeSection(port)
        const c = control(section, data.control)
        if (data.checked !== undefined)
            compare(c.checked, data.checked)
        else if (data.control === "fullScaleField")
            compare(c.text, data.shown)
        else
            compare(c.currentText, data.shown)
        // Loading stores, emits and sends nothing; the odd stored value stays as it was.
        compare(changeSpy.count, 0)
        compare(SettingsStore.value(data.key), data.value)
        compare(port.sent.length, 0)
    }

    function test_defaultsWhileNothingIsStored() {
        const section = makeSection(makePort())
        compare(control(section, "decimalPlacesComboBox").currentText, "2位")
        compare(control(section, "fullScaleField").text, "")
        compare(control(section, "filterStrengthComboBox").currentText, "中值均值")
        compare(control(section, "sampleRateComboBox").currentText, "低")
        compare(control(section, "uploadRateComboBox").currentText, "10次/s")
        compare(control(section, "divisionValueComboBox").currentText, "20")
        compare(control(section, "unitComboBox").currentText, "公斤")
        compare(control(section, "zeroTrackingComboBox").currentText, "0e")
        compare(control(section, "powerOnZeroSwitch").checked, false)
        compare(control(section, "autoUploadSwitch").checked, false)
        // Port closed at start: nothing is stored, the unit included.
        for (const key of allKeys)
            verify(!SettingsStore.contains(key), key)
    }

    // --- the transmitter's echoes --------------------------------------------------------

    function test_echo_data() {
        return [
            { tag: "DEC 3", setting: "scale/decimalPlaces", query: "AT+DEC?", echo: "AT+DEC=3", control: "decimalPlacesComboBox", shown: "3位", stored: 3 },
            { tag: "DEC 5", setting: "scale/decimalPlaces", query: "AT+DEC?", echo: "AT+DEC=5", control: "decimalPlacesComboBox", shown: "2位", stored: 2 },
            { tag: "CAPA text", setting: "scale/fullScaleKg", query: "AT+CAPA?", echo: "AT+CAPA= 60kg ", control: "fullScaleField", shown: "60kg", stored: "60kg" },
            { tag: "FILTER 0", setting: "scale/filterStrength", query: "AT+FILTER?", echo: "AT+FILTER=0", control: "filterStrengthComboBox", shown: "中值均值", stored: 1 },
            { tag: "FILTER 5", setting: "scale/filterStrength", query: "AT+FILTER?", echo: "AT+FILTER=5", control: "filterStrengthComboBox", shown: "加权FIR", stored: 5 },
            { tag: "SAMPLERT 1", setting: "scale/sampleRate", query: "AT+SAMPLERT?", echo: "AT+SAMPLERT=1", control: "sampleRateComboBox", shown: "高", stored: 1 },
            { tag: "SAMPLERT 3", setting: "scale/sampleRate", query: "AT+SAMPLERT?", echo: "AT+SAMPLERT=3", control: "sampleRateComboBox", shown: "低", stored: 0 },
            { tag: "REPORTRT 30", setting: "scale/uploadRateIndex", query: "AT+REPORTRT?", echo: "AT+REPORTRT=30", control: "uploadRateComboBox", shown: "30次/s", stored: 3 },
            { tag: "REPORTRT 15", setting: "scale/uploadRateIndex", query: "AT+REPORTRT?", echo: "AT+REPORTRT=15", control: "uploadRateComboBox", shown: "10次/s", stored: 1 },
            { tag: "DIV 5", setting: "scale/divisionValue", query: "AT+DIV?", echo: "AT+DIV=5", control: "divisionValueComboBox", shown: "20", stored: 5 },
            { tag: "DIV 30", setting: "scale/divisionValue", query: "AT+DIV?", echo: "AT+DIV=30", control: "divisionValueComboBox", shown: "30", stored: 30 },
            { tag: "DIV none", setting: "scale/divisionValue", query: "AT+DIV?", echo: "AT+DIV=x", control: "divisionValueComboBox", shown: "20", stored: 20 },
            { tag: "ZTRACK 0.3", setting: "scale/zeroTracking", query: "AT+ZTRACK?", echo: "AT+ZTRACK=0.3", control: "zeroTrackingComboBox", shown: "0e", stored: 0.3 },
            { tag: "ZTRACK 2.5", setting: "scale/zeroTracking", query: "AT+ZTRACK?", echo: "AT+ZTRACK=2.5", control: "zeroTrackingComboBox", shown: "2.5e", stored: 2.5 },
            { tag: "OPENC 2", setting: "scale/powerOnZero", query: "AT+OPENC?", echo: "AT+OPENC=2", control: "powerOnZeroSwitch", checked: false, stored: false },
            { tag: "OPENC 1", setting: "scale/powerOnZero", query: "AT+OPENC?", echo: "AT+OPENC=1", control: "powerOnZeroSwitch", checked: true, stored: true },
            { tag: "lower case", setting: "scale/decimalPlaces", query: "AT+DEC?", echo: "at+dec=1", control: "decimalPlacesComboBox", shown: "1位", stored: 1 },
        ]
    }

    function test_echo(data) {
        storeAll([data.setting])
        const replies = { "AT+AUTO?": "AT+AUTO=0\r\n", "AT+AUTO=0": "OK\r\n" }
        replies[data.query] = data.echo + "\r\n"
        const port = makePort({ replies: replies })
        const section = makeSection(port)
        port.open()
        waitIdle(section)
        compare(port.commands(), ["AT+AUTO?", "AT+AUTO=0", data.query, "AT+AUTO=0"])
        compare(SettingsStore.value(data.setting), data.stored)
        const c = control(section, data.control)
        if (data.checked !== undefined)
            compare(c.checked, data.checked)
        else if (data.control === "fullScaleField")
            compare(c.text, data.shown)
        else
            compare(c.currentText, data.shown)
    }

    // --- whole read-backs ------------------------------------------------------------------

    function test_fullRun() {
        const port = makePort({ replies: answering })
        const section = makeSection(port)
        port.push("ST+00001.000,1,0\r\n")
        port.open()
        compare(port.clears, 1, "the read-back starts from an empty text")
        waitIdle(section)
        compare(port.commands(), ["AT+AUTO?", "AT+AUTO=0", "AT+DEC?", "AT+CAPA?", "AT+FILTER?", "AT+SAMPLERT?",
                                  "AT+REPORTRT?", "AT+DIV?", "AT+ZTRACK?", "AT+OPENC?", "AT+AUTO=1"])
        const expected = { "scale/decimalPlaces": 3, "scale/fullScaleKg": "200", "scale/filterStrength": 3,
            "scale/sampleRate": 0, "scale/uploadRateIndex": 1, "scale/divisionValue": 10, "scale/unit": 1,
            "scale/zeroTracking": 0.5, "scale/powerOnZero": true, "scale/autoUpload": true }
        for (const key in expected)
            compare(SettingsStore.value(key), expected[key], key)
        compare(changeSpy.count, 10)
        const order = []
        for (let i = 0; i < changeSpy.count; ++i)
            order.push(changeSpy.signalArguments[i][0])
        compare(order, ["unit", "autoUpload", "decimalPlaces", "fullScaleKg", "filterStrength", "sampleRate",
                        "uploadRate", "divisionValue", "zeroTracking", "powerOnZero"])
        compare(control(section, "decimalPlacesComboBox").currentText, "3位")
        compare(control(section, "fullScaleField").text, "200")
        compare(control(section, "filterStrengthComboBox").currentText, "EMA")
        compare(control(section, "sampleRateComboBox").currentText, "低")
        compare(control(section, "uploadRateComboBox").currentText, "10次/s")
        compare(control(section, "divisionValueComboBox").currentText, "10")
        compare(control(section, "unitComboBox").currentText, "公斤")
        compare(control(section, "zeroTrackingComboBox").currentText, "0.5e")
        verify(control(section, "powerOnZeroSwitch").checked)
        verify(control(section, "autoUploadSwitch").checked)
        compare(section._suppressUserHandlers, false)
        // The next opening finds everything stored.
        port.close()
        port.open()
        compare(port.sent.length, 11)
        compare(port.clears, 1)
    }

    function test_silentTransmitter() {
        const port = makePort()
        const section = makeSection(port, 120)
        port.open()
        const started = Date.now()
        waitIdle(section)
        compare(port.commands(), ["AT+AUTO?", "AT+DEC?", "AT+CAPA?", "AT+FILTER?", "AT+SAMPLERT?", "AT+REPORTRT?",
                                  "AT+DIV?", "AT+ZTRACK?", "AT+OPENC?"])
        verify(Date.now() - started >= 9 * 120 - 20, "each step waits its time-out")
        for (const key of allKeys)
            compare(SettingsStore.contains(key), key === "scale/unit", key)
        // The next opening asks again.
        port.close()
        port.open()
        verify(section._bootstrapRunning)
        compare(port.commands()[9], "AT+AUTO?")
    }

    function test_onlyUnitMissing() {
        storeAll(["scale/unit"])
        const port = makePort({ replies: answering })
        const section = makeSection(port)
        port.open()
        compare(SettingsStore.value("scale/unit"), 1)
        compare(changeSpy.count, 1)
        compare(changeSpy.signalArguments[0][0], "unit")
        compare(changeSpy.signalArguments[0][1], 1)
        verify(!section._bootstrapRunning)
        compare(port.sent, [])
        compare(port.clears, 0)
    }

    function test_everythingStored() {
        storeAll()
        SettingsStore.setValue("scale/decimalPlaces", 3)
        const port = makePort({ replies: answering })
        const section = makeSection(port)
        port.push("ST+00001.000,1,0\r\n")
        // Changed behind the section's back: an opening shows the stored values again.
        SettingsStore.setValue("scale/decimalPlaces", 1)
        port.open()
        compare(control(section, "decimalPlacesComboBox").currentText, "1位")
        compare(port.sent, [])
        compare(port.clears, 0)
        compare(port.receivedData, "ST+00001.000,1,0\r\n")
        compare(changeSpy.count, 0)
    }

    function test_restoreOfTheAutomaticUpload_data() {
        return [
            { tag: "only mode missing, device on", stored: undefined, missing: [], mode: "1", commands: ["AT+AUTO?", "AT+AUTO=0", "AT+AUTO=1"], after: true },
            { tag: "only mode missing, device off", stored: undefined, missing: [], mode: "0", commands: ["AT+AUTO?", "AT+AUTO=0", "AT+AUTO=0"], after: false },
            { tag: "stored off, device on", stored: false, missing: ["scale/divisionValue"], mode: "1", commands: ["AT+AUTO?", "AT+AUTO=0", "AT+DIV?", "AT+AUTO=0"], after: false },
            { tag: "stored on, device off", stored: "true", missing: ["scale/divisionValue"], mode: "0", commands: ["AT+AUTO?", "AT+AUTO=0", "AT+DIV?", "AT+AUTO=1"], after: "true" },
            { tag: "stored on, mode unanswered", stored: true, missing: ["scale/divisionValue"], mode: undefined, commands: ["AT+AUTO?", "AT+DIV?", "AT+AUTO=1"], after: true },
            { tag: "unstored, mode unanswered", stored: undefined, missing: ["scale/divisionValue"], mode: undefined, commands: ["AT+AUTO?", "AT+DIV?"], after: undefined },
        ]
    }

    function test_restoreOfTheAutomaticUpload(data) {
        storeAll(data.missing.concat(["scale/autoUpload"]))
        if (data.stored !== undefined)
            SettingsStore.setValue("scale/autoUpload", data.stored)
        const replies = Object.assign({}, answering)
        if (data.mode === undefined)
            delete replies["AT+AUTO?"]
        else
            replies["AT+AUTO?"] = "AT+AUTO=" + data.mode + "\r\n"
        const port = makePort({ replies: replies })
        const section = makeSection(port, answeredStepMs)
        port.open()
        waitIdle(section)
        compare(port.commands(), data.commands)
        compare(SettingsStore.value("scale/autoUpload"), data.after)
        compare(control(section, "autoUploadSwitch").checked, data.after === true || data.after === "true")
    }

    function test_foreignEchoesAndFramesArePassedOver() {
        storeAll(["scale/decimalPlaces", "scale/fullScaleKg"])
        const replies = { "AT+AUTO?": "AT+AUTO=0\r\n", "AT+AUTO=0": "OK\r\n",
            "AT+DEC?": "AT+CAPA=77\r\nST+00001.000,1,0\r\nV1.0.3\r\n", "AT+CAPA?": "AT+CAPA=88\r\n" }
        const port = makePort({ replies: replies })
        const section = makeSection(port, answeredStepMs)
        port.open()
        tryCompare(section, "_bootstrapStep", "query")
        compare(section._bootstrapExpect.key, "DEC")
        wait(60)
        compare(section._bootstrapExpect.key, "DEC", "the CAPA echo does not answer the DEC query")
        waitIdle(section)
        verify(!SettingsStore.contains("scale/decimalPlaces"))
        compare(SettingsStore.value("scale/fullScaleKg"), "88")
    }

    function test_splitReplyWaitsForItsLineEnding() {
        storeAll(["scale/fullScaleKg"])
        const port = makePort({ replies: { "AT+AUTO?": "AT+AUTO=0\r\n", "AT+AUTO=0": "OK\r\n" } })
        const section = makeSection(port, 2000)
        port.open()
        tryCompare(section, "_bootstrapStep", "query")
        port.push("AT+CAPA=20")
        wait(20)
        verify(!SettingsStore.contains("scale/fullScaleKg"), "an unfinished line answers nothing")
        port.push("0\r\n")
        tryCompare(section, "_bootstrapStep", "restore")
        compare(SettingsStore.value("scale/fullScaleKg"), "200")
        compare(control(section, "fullScaleField").text, "200")
    }

    function test_earlierRepliesNeverAnswerALaterStep() {
        storeAll(["scale/decimalPlaces", "scale/fullScaleKg"])
        // The mode echo comes with an OK and a CAPA echo already behind it.
        const replies = { "AT+AUTO?": "AT+AUTO=1\r\nOK\r\nAT+CAPA=5\r\n", "AT+DEC?": "AT+DEC=1\r\n" }
        const port = makePort({ replies: replies })
        const section = makeSection(port, answeredStepMs)
        port.open()
        tryCompare(section, "_bootstrapStep", "off")
        port.push("ST+00001.000,1,0\r\n")
        wait(50)
        compare(section._bootstrapStep, "off", "the OK before the switch-off does not answer it")
        awaitQuery(section, "CAPA", 5000)
        port.push("ST+00001.000,1,0\r\n")
        wait(50)
        compare(section._bootstrapExpect.key, "CAPA", "the old CAPA echo does not answer the CAPA query")
        waitIdle(section, 8000)
        compare(SettingsStore.value("scale/decimalPlaces"), 1)
        verify(!SettingsStore.contains("scale/fullScaleKg"))
    }

    function test_lineStartedBeforeTheCommandAnswersNothing() {
        storeAll(["scale/fullScaleKg"])
        const port = makePort({ replies: { "AT+AUTO?": "AT+AUTO=0\r\n", "AT+AUTO=0": "OK\r\nAT+CA" } })
        const section = makeSection(port, answeredStepMs)
        port.open()
        tryCompare(section, "_bootstrapStep", "query")
        port.push("PA=9\r\n")
        wait(30)
        compare(section._bootstrapStep, "query")
        waitIdle(section)
        verify(!SettingsStore.contains("scale/fullScaleKg"))
    }

    function test_portClosedMidRun() {
        const port = makePort({ replies: { "AT+AUTO?": "AT+AUTO=1\r\n", "AT+AUTO=0": "OK\r\n", "AT+DEC?": "AT+DEC=1\r\n" } })
        const section = makeSection(port, answeredStepMs)
        port.open()
        awaitQuery(section, "CAPA")
        // The rest only waits out its steps: no need for the long time then.
        section._bootstrapTimeoutMs = 80
        port.close()
        waitIdle(section, 8000)
        // The remaining commands were dropped, each step ended by its time-out.
        compare(port.commands(), ["AT+AUTO?", "AT+AUTO=0", "AT+DEC?", "AT+CAPA?"])
        compare(SettingsStore.value("scale/decimalPlaces"), 1)
        compare(SettingsStore.value("scale/autoUpload"), true)
        verify(!SettingsStore.contains("scale/fullScaleKg"))
    }

    function test_reopeningDuringARunStartsNoSecond() {
        const port = makePort()
        const section = makeSection(port, 150)
        port.open()
        awaitQuery(section, "DEC")
        port.close()
        port.open()
        compare(port.clears, 1)
        verify(section._suppressUserHandlers, "the switches stay the read-back's")
        waitIdle(section)
        verify(!section._suppressUserHandlers)
        compare(port.commands().filter(c => c === "AT+AUTO?").length, 1)
    }

    function test_operatorDuringARun() {
        const port = makePort()
        const section = makeSection(port, 1000)
        port.open()
        verify(section._bootstrapRunning)
        changeSpy.clear()
        const division = control(section, "divisionValueComboBox")
        division.currentIndex = 2
        division.activated(2)
        compare(SettingsStore.value("scale/divisionValue"), 30)
        compare(port.commands()[1], "AT+DIV=30")
        const sw = control(section, "powerOnZeroSwitch")
        sw.toggle()
        sw.toggled()
        verify(sw.checked, "the switch moves")
        verify(!SettingsStore.contains("scale/powerOnZero"))
        compare(port.sent.length, 2)
        compare(changeSpy.count, 1)
    }

    function test_layout() {
        const section = makeSection(makePort())
        const card = control(section, "parameterCard")
        compare(card.radius, 12)
        const field = control(section, "fullScaleField")
        compare(field.width, 240)
        compare(field.height, 34)
        compare(field.placeholderText, "量程单位是Kg")
        const sw = control(section, "autoUploadSwitch")
        compare(sw.width, 40)
        compare(sw.height, 20)
        // Both columns fit in the card, the right one flush with its right margin.
        const right = control(section, "divisionValueComboBox")
        const r = right.mapToItem(card, right.width, 0)
        compare(Math.round(r.x), Math.round(card.width - 20))
    }
}
