import QtQuick
import QtTest
import Kelmor

TestCase {
    id: testCase
    name: "Calibration"
    width: 1000
    height: 600
    visible: true
    when: windowShown

    Component {
        id: portComponent
        ScriptedSerialPort {}
    }

    // The host keeps the stage, as the dialog does.
    Component {
        id: hostComponent
        Item {
            id: host
            property int stage: 0
            property QtObject port: null
            property int stepTimeoutMs: 120000
            readonly property alias section: calibration
            width: 940
            height: 240
            Calibration {
                id: calibration
                width: host.width
                stage: host.stage
                serialPort: host.port
                stepTimeoutMs: host.stepTimeoutMs
                onStageChangeRequested: newStage => host.stage = newStage
            }
        }
    }

    SignalSpy {
        id: stageSpy
        signalName: "stageChangeRequested"
    }

    function init() {
        failOnWarning(/.*/)
    }

    function makeHost(open, properties) {
        const port = createTemporaryObject(portComponent, testCase)
        if (open)
            port.open()
        const props = Object.assign({ port: port }, properties || {})
        const host = createTemporaryObject(hostComponent, testCase, props)
        verify(host)
        stageSpy.clear()
        stageSpy.target = host.section
        return host
    }

    function child(host, name) {
        const c = findChild(host.section, name)
        verify(c, name)
        return c
    }

    function status(host) {
        return child(host, "calibrationStatus").text
    }

    function clickAction(host) {
        mouseClick(child(host, "calibrationActionButton"))
    }

    function confirm(host, dialogName, buttonName) {
        const dialog = child(host, dialogName)
        tryCompare(dialog, "opened", true)
        mouseClick(child(host, buttonName))
        tryCompare(dialog, "visible", false)
    }

    function startZero(host) {
        clickAction(host)
        confirm(host, "zcalConfirmDialog", "zcalConfirmButton")
    }

    // Up to the weight entry's "确定" pressed with the given text.
    function startWeight(host, entry) {
        startZero(host)
        host.port.push("Completed, please proceed to the next step.\r\n")
        compare(host.stage, 2)
        clickAction(host)
        confirm(host, "weightPlaceDialog", "weightPlaceConfirmButton")
        clickAction(host)
        const dialog = child(host, "weightInputDialog")
        tryCompare(dialog, "opened", true)
        child(host, "weightKgField").text = entry
    }

    // --- the transmitter's sentences ------------------------------------------------------

    function test_zeroStepMatching_data() {
        return [
            { tag: "one read", pushes: ["Completed, please proceed to the next step.\r\n"], done: true },
            { tag: "split over two reads", pushes: ["Completed, please ", "proceed to the next step."], done: true },
            { tag: "broken by CR LF", pushes: ["Completed,\r\nplease proceed to the\r\nnext step."], done: true },
            { tag: "several spaces and a tab", pushes: ["Completed,   please\tproceed to  the next step."], done: true },
            { tag: "without its full stop", pushes: ["Completed, please proceed to the next step\r\n"], done: false },
            { tag: "other letter case", pushes: ["completed, please proceed to the next step.\r\n"], done: false },
            { tag: "no space between words", pushes: ["Completed,please proceed to the next step."], done: false },
            { tag: "a failure text", pushes: ["Calibration failed\r\nOK\r\nST+00000.000,1,0\r\n"], done: false },
        ]
    }

    function test_zeroStepMatching(data) {
        const host = makeHost(true)
        startZero(host)
        compare(host.stage, 1)
        for (const text of data.pushes)
            host.port.push(text)
        compare(host.section._zcalDone, data.done)
        compare(host.stage, data.done ? 2 : 1)
    }

    function test_bothZeroTextsInOneRead() {
        const host = makeHost(true)
        startZero(host)
        host.port.push("Calibrating in progress, please keep the platform clear.\r\n")
        compare(status(host), "校准中，请保持平台清空")
        verify(!child(host, "calibrationActionButton").enabled)
        host.port.clearReceivedData()
        host.port.push("Calibrating in progress, please keep the platform clear.\r\nCompleted, please proceed to the next step.\r\n")
        compare(host.stage, 2)
        compare(status(host), "零点校准完成,请进行下一步")
        compare(child(host, "stepState1").text, "已完成")
        compare(child(host, "stepState2").text, "进行中")
    }

    function test_weightStepMatching_data() {
        return [
            { tag: "complete", pushes: ["Calibrating in progress\r\n", "Calibration Complete\r\n"], done: true, status: "" },
            { tag: "lower-case c", pushes: ["Calibration complete\r\n"], done: false, status: "校准中，请等待..." },
            { tag: "in progress only", pushes: ["Calibrating in progress\r\n"], done: false, status: "校准中，请等待..." },
            { tag: "zero sentence counts as progress", pushes: ["Calibrating in progress, please keep the platform clear.\r\n"], done: false, status: "校准中，请等待..." },
            { tag: "reference request", pushes: ["Please place the 2500 g standard weight\r\n"], done: false, status: "您未放入 2.5Kg的标准砝码" },
            { tag: "request without blank, other case", pushes: ["PLEASE place the 50000g Standard Weight\r\n"], done: false, status: "您未放入 50Kg的标准砝码" },
            { tag: "request for 0 g", pushes: ["Please place the 0 g standard weight\r\n"], done: false, status: "校准中，请等待..." },
            { tag: "earlier of two requests", pushes: ["Please place the 20 g standard weight\r\nPlease place the 1000 g standard weight\r\n"], done: false, status: "您未放入 0.02Kg的标准砝码" },
            { tag: "request, then placed", pushes: ["Please place the 2500 g standard weight\r\n", "Calibrating in progress\r\n"], done: false, status: "校准中，请等待..." },
        ]
    }

    function test_weightStepMatching(data) {
        const host = makeHost(true)
        startWeight(host, "2.5")
        mouseClick(child(host, "weightInputConfirmButton"))
        compare(host.port.commands().slice(-1)[0], "AT+WCAL=2500")
        for (const text of data.pushes)
            host.port.push(text)
        compare(host.section._wcalDone, data.done)
        compare(host.stage, data.done ? 3 : 2)
        if (data.status.length > 0)
            compare(status(host), data.status)
    }

    // --- the weight entry -----------------------------------------------------------------

    function test_weightEntry_data() {
        return [
            { tag: "1 kg", entry: "1", command: "AT+WCAL=1000" },
            { tag: "half a kilogram", entry: "0.5", command: "AT+WCAL=500" },
            { tag: "2.5 kg", entry: "2.5", command: "AT+WCAL=2500" },
            { tag: "leading number", entry: "2.5kg", command: "AT+WCAL=2500" },
            { tag: "3kg stays 3000 g", entry: "3kg", command: "AT+WCAL=3000" },
            { tag: "leading blanks", entry: "  1", command: "AT+WCAL=1000" },
            { tag: "exponent", entry: "1e3", command: "AT+WCAL=1000000" },
            { tag: "negative exponent", entry: "1e-3", command: "AT+WCAL=1" },
            { tag: "half a gram goes up", entry: "0.0015", command: "AT+WCAL=2" },
            { tag: "exactly half a gram", entry: "0.0005", command: "AT+WCAL=1" },
            { tag: "largest 32-bit count", entry: "2147483.647", command: "AT+WCAL=2147483647" },
            { tag: "one gram beyond 32 bits", entry: "2147483.648", command: "" },
            { tag: "5000000 kg, beyond 32 bits", entry: "5000000", command: "" },
            { tag: "2e18 kg", entry: "2e18", command: "" },
            { tag: "1e21 kg", entry: "1e21", command: "" },
            { tag: "Infinity", entry: "Infinity", command: "" },
            { tag: "1e400", entry: "1e400", command: "" },
            { tag: "rounds to 0 g", entry: "0.0004", command: "" },
            { tag: "zero", entry: "0", command: "" },
            { tag: "negative", entry: "-1", command: "" },
            { tag: "negative, rounds to 0 g", entry: "-0.0004", command: "" },
            { tag: "empty", entry: "", command: "" },
            { tag: "words", entry: "abc", command: "" },
        ]
    }

    function test_weightEntry(data) {
        const host = makeHost(true)
        startWeight(host, data.entry)
        const button = child(host, "weightInputConfirmButton")
        compare(button.enabled, data.command.length > 0)
        const before = host.port.sent.length
        const clears = host.port.clears
        if (data.command.length === 0) {
            // Neither the confirmation itself nor Escape sends anything; the wizard still
            // waits for a weight.
            host.section._confirmWeight()
            verify(child(host, "weightInputDialog").visible, "the entry stays open")
            keyClick(Qt.Key_Escape)
            tryCompare(child(host, "weightInputDialog"), "visible", false)
            compare(host.port.sent.length, before)
            compare(host.port.clears, clears)
            verify(!host.section._wcalIssued)
            compare(host.stage, 2)
            return
        }
        mouseClick(button)
        tryCompare(child(host, "weightInputDialog"), "visible", false)
        compare(host.port.sent.slice(before), [data.command + "\r"])
        compare(host.port.clears, clears + 1)
        verify(host.section._wcalIssued)
        verify(!child(host, "calibrationActionButton").enabled)
    }

    // --- status line and the whole run ------------------------------------------------------

    function test_statusText_data() {
        return [
            { tag: "stage 0", stage: 0, text: "点击开始校准，按步骤完成流程" },
            { tag: "stage 1 waiting", stage: 1, text: "请进行第一步：校准零点" },
            { tag: "stage 1 in progress", stage: 1, flags: { _zcalInProgress: true }, text: "校准中，请保持平台清空" },
            { tag: "stage 1 done", stage: 1, flags: { _zcalDone: true }, text: "零点校准完成，请进行下一步" },
            { tag: "stage 2 fresh", stage: 2, flags: { _zcalDone: true }, text: "零点校准完成,请进行下一步" },
            { tag: "stage 2 placed", stage: 2, flags: { _zcalDone: true, _weightPlacedConfirmed: true }, text: "请放入校准使用的砝码" },
            { tag: "stage 2 not placed", stage: 2, flags: {}, text: "请放置砝码" },
            { tag: "stage 2 sent", stage: 2, flags: { _weightPlacedConfirmed: true, _wcalIssued: true }, text: "校准中，请等待..." },
            { tag: "stage 2 expected", stage: 2, flags: { _weightPlacedConfirmed: true, _wcalIssued: true, _wcalExpectedKg: 12.345 }, text: "您未放入 12.345Kg的标准砝码" },
            { tag: "stage 2 expected, in progress", stage: 2, flags: { _wcalIssued: true, _wcalExpectedKg: 2.5, _wcalInProgress: true }, text: "校准中，请等待..." },
            { tag: "stage 2 done", stage: 2, flags: { _wcalIssued: true, _wcalDone: true }, text: "重量校准完成，请进行下一步" },
            { tag: "stage 3", stage: 3, text: "请进行第三步：校准完成" },
            { tag: "stage 4", stage: 4, text: "校准流程已完成" },
            { tag: "stage 7", stage: 7, text: "校准流程已完成" },
            { tag: "timed out", stage: 1, flags: { _zcalIssued: true, _timedOut: true }, text: "校准超时，请重新校准" },
            { tag: "port closed", stage: 2, open: false, flags: { _zcalDone: true }, text: "串口未连接" },
            { tag: "port closed, done", stage: 4, open: false, text: "校准流程已完成" },
        ]
    }

    function test_statusText(data) {
        const host = makeHost(data.open !== false, { stage: data.stage })
        const flags = data.flags || {}
        for (const name in flags)
            host.section[name] = flags[name]
        compare(status(host), data.text)
    }

    function test_formatKg_data() {
        return [
            { tag: "50", kg: 50, text: "50" },
            { tag: "2.5", kg: 2.5, text: "2.5" },
            { tag: "0.02", kg: 0.02, text: "0.02" },
            { tag: "12.345", kg: 12.345, text: "12.345" },
            { tag: "zero", kg: 0, text: "" },
            { tag: "negative", kg: -1, text: "" },
            { tag: "missing", kg: undefined, text: "" },
        ]
    }

    function test_formatKg(data) {
        const host = makeHost(true)
        compare(host.section._formatKg(data.kg), data.text)
    }

    function test_wholeRun() {
        const host = makeHost(true)
        const port = host.port
        compare(child(host, "calibrationActionButton").text, "开始校准")
        clickAction(host)
        const zero = child(host, "zcalConfirmDialog")
        tryCompare(zero, "opened", true)
        compare(zero.width, 420)
        compare(zero.height, 220)
        compare(zero.title, "提示")
        // A press outside leaves it open; Escape closes it and changes nothing.
        mouseClick(testCase, 5, 5)
        verify(zero.visible)
        keyClick(Qt.Key_Escape)
        tryCompare(zero, "visible", false)
        compare(host.stage, 0)
        compare(port.sent, [])

        startZero(host)
        compare(port.sent, ["AT+ZCAL\r"])
        compare(port.clears, 1)
        compare(host.stage, 1)
        compare(child(host, "stepState1").text, "进行中")
        verify(!child(host, "calibrationActionButton").enabled)
        port.push("Completed, please proceed to the next step.\r\n")
        compare(host.stage, 2)
        compare(child(host, "connector12").lit, true)
        compare(child(host, "connector23").lit, false)

        clickAction(host)
        confirm(host, "weightPlaceDialog", "weightPlaceConfirmButton")
        compare(status(host), "请放入校准使用的砝码")
        clickAction(host)
        tryCompare(child(host, "weightInputDialog"), "opened", true)
        child(host, "weightKgField").text = "2.5"
        mouseClick(child(host, "weightInputConfirmButton"))
        tryCompare(child(host, "weightInputDialog"), "visible", false)
        compare(port.sent[1], "AT+WCAL=2500\r")
        port.push("Calibrating in progress\r\n")
        port.push("Calibration Complete\r\n")
        compare(host.stage, 3)
        compare(child(host, "stepState3").text, "进行中")
        clickAction(host)
        compare(host.stage, 4)
        compare(port.sent.length, 2, "the closing step sends nothing")
        compare(child(host, "calibrationActionButton").text, "重新校准")
        compare(status(host), "校准流程已完成")

        startZero(host)
        compare(host.stage, 1)
        compare(port.sent[2], "AT+ZCAL\r")
        compare(port.clears, 3)
        verify(!host.section._weightPlacedConfirmed)
        verify(!host.section._wcalIssued)
        compare(host.section._wcalExpectedKg, 0)
        // The weight entry keeps the last value typed.
        port.push("Completed, please proceed to the next step.\r\n")
        clickAction(host)
        confirm(host, "weightPlaceDialog", "weightPlaceConfirmButton")
        clickAction(host)
        tryCompare(child(host, "weightInputDialog"), "opened", true)
        compare(child(host, "weightKgField").text, "2.5")
        keyClick(Qt.Key_Escape)
    }

    function test_textBeforeTheStartHasNoEffect() {
        const host = makeHost(true)
        host.port.push("Completed, please proceed to the next step.\r\nCalibration Complete\r\n")
        compare(host.stage, 0)
        compare(stageSpy.count, 0)
    }

    // --- a closed port ----------------------------------------------------------------------

    function test_closedPortChangesNothing() {
        const host = makeHost(false)
        compare(status(host), "串口未连接")
        startZero(host)
        compare(host.port.sent, [])
        compare(host.port.clears, 0)
        compare(host.stage, 0)
        compare(stageSpy.count, 0)
        verify(!host.section._zcalIssued)
        for (const i of [1, 2, 3])
            compare(child(host, "stepState" + i).text, "未开始")

        // Closed again in the weight step: placing and entering change nothing.
        host.port.open()
        startZero(host)
        host.port.push("Completed, please proceed to the next step.\r\n")
        compare(host.stage, 2)
        host.port.close()
        compare(status(host), "串口未连接")
        clickAction(host)
        confirm(host, "weightPlaceDialog", "weightPlaceConfirmButton")
        verify(!host.section._weightPlacedConfirmed)
        host.port.open()
        clickAction(host)
        confirm(host, "weightPlaceDialog", "weightPlaceConfirmButton")
        verify(host.section._weightPlacedConfirmed)
        host.port.close()
        clickAction(host)
        tryCompare(child(host, "weightInputDialog"), "opened", true)
        child(host, "weightKgField").text = "1"
        mouseClick(child(host, "weightInputConfirmButton"))
        tryCompare(child(host, "weightInputDialog"), "visible", false)
        verify(!host.section._wcalIssued)
        compare(host.port.sent, ["AT+ZCAL\r"])
        compare(host.stage, 2)
    }

    // --- the step's time-out ------------------------------------------------------------------

    function test_stepTimesOut() {
        // Wide margins: a busy machine lengthens the waits, which must still leave the clock
        // restarted by the sentence well short of its end and the first wait past it.
        const host = makeHost(true, { stepTimeoutMs: 4000 })
        startZero(host)
        wait(1500)
        // A recognised sentence restarts the clock.
        host.port.push("Calibrating in progress, please keep the platform clear.\r\n")
        wait(3000)
        verify(!host.section._timedOut, "the in-progress sentence restarted the clock")
        host.port.push("ST+00000.000,1,0\r\n")
        tryCompare(host.section, "_timedOut", true, 6000)
        compare(status(host), "校准超时，请重新校准")
        const button = child(host, "calibrationActionButton")
        verify(button.enabled)
        compare(button.text, "重新校准")
        // A late sentence is ignored.
        host.port.push("Completed, please proceed to the next step.\r\n")
        compare(host.stage, 1)
        compare(status(host), "校准超时，请重新校准")
        clickAction(host)
        confirm(host, "zcalConfirmDialog", "zcalConfirmButton")
        verify(!host.section._timedOut)
        compare(host.port.sent, ["AT+ZCAL\r", "AT+ZCAL\r"])
        compare(status(host), "请进行第一步：校准零点")
    }

    // The transmitter repeats its request while weight frames stream and the received text
    // has long been a full window: every repetition is a new sentence and restarts the clock.
    function test_repeatedRequestInAFullWindowKeepsTheStepAlive() {
        const host = makeHost(true)
        startWeight(host, "2.5")
        host.stepTimeoutMs = 1500
        mouseClick(child(host, "weightInputConfirmButton"))
        tryCompare(child(host, "weightInputDialog"), "visible", false)
        let frames = ""
        for (let i = 0; i < 10; ++i)
            frames += "ST+00000.000,1,0\r\n"
        const block = "Please place the 2500 g standard weight\r\n" + frames
        for (let i = 0; i < 30; ++i)
            host.port.push(block)
        compare(host.port.receivedData.length, 4096)
        const started = Date.now()
        while (Date.now() - started < 2500) {
            wait(250)
            host.port.push(block)
            verify(!host.section._timedOut, "a repeated request restarts the clock")
        }
        compare(status(host), "您未放入 2.5Kg的标准砝码")
        // Frames alone restart nothing.
        tryCompare(host.section, "_timedOut", true, 4000)
    }

    // Frames whose line ends come in reads of their own are no sentence: the clock runs out.
    function test_framesInPiecesRestartNothing() {
        const host = makeHost(true, { stepTimeoutMs: 1500 })
        startZero(host)
        host.port.push("Calibrating in progress, please keep the platform clear.\r\n")
        const started = Date.now()
        while (!host.section._timedOut && Date.now() - started < 6000) {
            host.port.push("ST+00000.000,1,0\r")
            host.port.push("\n")
            wait(50)
        }
        verify(host.section._timedOut, "the step timed out while only frames came")
    }

    function test_weightStepTimesOut() {
        const host = makeHost(true)
        startWeight(host, "1")
        host.stepTimeoutMs = 200
        wait(300)
        verify(!host.section._timedOut, "waiting for the operator has no time-out")
        mouseClick(child(host, "weightInputConfirmButton"))
        tryCompare(child(host, "weightInputDialog"), "visible", false)
        tryCompare(host.section, "_timedOut", true, 2000)
        host.port.push("Calibration Complete\r\n")
        compare(host.stage, 2)
        clickAction(host)
        tryCompare(child(host, "zcalConfirmDialog"), "opened", true)
        keyClick(Qt.Key_Escape)
    }

    function test_layout() {
        const host = makeHost(true)
        const card = child(host, "stepCard1")
        compare(card.width, 190)
        // The row yields height to the status line and the button inside the 196 px card.
        compare(card.height, child(host, "stepRow").height)
        const panel = child(host, "calibrationCard")
        const bottom = child(host, "calibrationActionButton").mapToItem(panel, 0, 40).y
        verify(bottom <= panel.height - 14, "the button stays inside the card")
        const connector = child(host, "connector12")
        compare(connector.width, 92)
        compare(connector.dashCount, 8)
        const button = child(host, "calibrationActionButton")
        compare(button.width, 180)
        compare(button.height, 40)
        compare(child(host, "calibrationCard").height, 196)
    }
}
