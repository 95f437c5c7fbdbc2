import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor
import "../../../../protocol/WeighProtocol.js" as WeighProtocol

// Transmitter parameters: ten settings stored under "scale/". An operator's change is stored
// and sent at once; every opening of the port asks the transmitter for the parameters that
// were never stored (the read-back), with its automatic upload off meanwhile.
ColumnLayout {
    id: root
    spacing: 10

    required property QtObject serialPort
    property string lineEnding: WeighProtocol.LineEnding.CR
    property bool _suppressUserHandlers: false
    required property int labelWidth
    required property int fieldWidth
    property bool _bootstrapRunning: false
    property var _bootstrapQueue: []
    property var _bootstrapExpect: null
    property int _deviceAutoBefore: -1
    property int _bootstrapTimeoutMs: 1500
    // Which of the read-back's steps is waiting: "mode", "off", "query" or "restore"; the
    // echo key of the query step is in _bootstrapExpect.
    property string _bootstrapStep: ""
    // Where the received text stood when the step's command went out: only what came after
    // may answer it.
    property var _bootstrapMark: null

    signal paramChanged(string key, var value)

    readonly property var _decimalValues: [1, 2, 3]
    readonly property var _filterValues: [1, 2, 3, 4, 5, 6, 7]
    readonly property var _sampleValues: [0, 1]
    readonly property var _uploadRates: [5, 10, 20, 30]
    readonly property var _divisionValues: [10, 20, 30, 50]
    readonly property var _zeroTrackingValues: [0, 0.5, 1, 1.5, 2, 2.5, 3]

    readonly property var _settingsKeys: ({
        decimalPlaces: Def.scaleDecimalPlaces,
        fullScaleKg: Def.scaleFullScaleKg,
        filterStrength: Def.scaleFilterStrength,
        sampleRate: Def.scaleSampleRate,
        uploadRate: Def.scaleUploadRateIndex,
        divisionValue: Def.scaleDivisionValue,
        unit: Def.weightUnit,
        zeroTracking: Def.scaleZeroTracking,
        powerOnZero: Def.scalePowerOnZero,
        autoUpload: Def.scaleAutoUpload
    })

    // The leading integer of a value's text (12.5 gives 12, "3kg" 3), NaN when there is none.
    function _leadingInteger(value) {
        if (value === undefined || value === null)
            return NaN
        const m = /^\s*([+-]?\d+)/.exec(String(value))
        return m ? parseInt(m[1], 10) : NaN
    }

    // The leading number, with its decimal fraction (1.5 gives 1.5), NaN when there is none.
    function _leadingNumber(value) {
        if (value === undefined || value === null)
            return NaN
        const m = /^\s*([+-]?(?:\d+(?:\.\d*)?|\.\d+))/.exec(String(value))
        return m ? parseFloat(m[1]) : NaN
    }

    // Whether the value's leading number goes on with an exponent: an "e" or "E" right after
    // its digits ("1e3", "2.5E2").
    function _hasExponent(value) {
        if (value === undefined || value === null)
            return false
        return /^\s*[+-]?(?:\d+(?:\.\d*)?|\.\d+)[eE]/.test(String(value))
    }

    function _isOn(value) {
        return value === true || value === 1 || value === "true" || value === "1"
    }

    function _sendCommand(cmd) {
        if (!cmd || !serialPort || serialPort.isConnected !== true)
            return
        serialPort.sendData(cmd, false)
    }

    // The full-scale entry's command: its leading integer, when the builder can carry it
    // (from 1 to the field's 32-bit limit). An entry with an exponent ("1e3") is refused too,
    // as its leading integer is far from the capacity stored. A refused entry sends nothing.
    function _capacityCommand(value, ending) {
        const cmd = _hasExponent(value) ? "" : WeighProtocol.capaSet(_leadingInteger(value), ending)
        if (cmd === "")
            console.warn("[Kelmor] 满量程须为 1 至 2147483647 的整数，未发送给变送器:", String(value))
        return cmd
    }

    function _commandFor(key, value) {
        const e = lineEnding
        switch (key) {
        case "decimalPlaces": return WeighProtocol.decSet(value, e)
        case "fullScaleKg": return _capacityCommand(value, e)
        case "filterStrength": return WeighProtocol.filterSet(value, e)
        case "sampleRate": return WeighProtocol.samplertSet(value, e)
        case "uploadRate": {
            const rate = _uploadRates[_leadingInteger(value)]
            return rate === undefined ? "" : WeighProtocol.reportrtSet(rate, e)
        }
        case "divisionValue": return WeighProtocol.divSet(value, e)
        case "zeroTracking": return WeighProtocol.ztrackSet(value, e)
        case "powerOnZero": return WeighProtocol.opencSet(value === true, e)
        case "autoUpload": return WeighProtocol.autoSet(value === true, e)
        }
        return ""
    }

    function _applyParamChange(key, value, options) {
        const fromDevice = options !== undefined && options !== null && options.fromDevice === true
        const settingsKey = _settingsKeys[key]
        if (settingsKey === undefined)
            return
        const stored = (key === "powerOnZero" || key === "autoUpload") ? value === true : value
        SettingsStore.setValue(settingsKey, stored)
        paramChanged(key, value)
        if (fromDevice || key === "unit")
            return
        _sendCommand(_commandFor(key, value))
    }

    function _indexIn(values, value, fallback) {
        for (let i = 0; i < values.length; ++i) {
            if (values[i] === value)
                return i
        }
        return fallback
    }

    function loadPreferences() {
        _suppressUserHandlers = true
        const has = k => SettingsStore.contains(k)
        const read = k => SettingsStore.value(k)
        if (has(Def.scaleDecimalPlaces))
            decimalPlacesComboBox.currentIndex = _indexIn(_decimalValues, _leadingInteger(read(Def.scaleDecimalPlaces)), 1)
        if (has(Def.scaleFullScaleKg)) {
            const v = read(Def.scaleFullScaleKg)
            fullScaleField.text = (v === undefined || v === null) ? "" : String(v)
        }
        if (has(Def.scaleFilterStrength))
            filterStrengthComboBox.currentIndex = _indexIn(_filterValues, _leadingInteger(read(Def.scaleFilterStrength)), 0)
        if (has(Def.scaleSampleRate))
            sampleRateComboBox.currentIndex = _indexIn(_sampleValues, _leadingInteger(read(Def.scaleSampleRate)), 0)
        if (has(Def.scaleUploadRateIndex))
            uploadRateComboBox.currentIndex = _indexIn([0, 1, 2, 3], _leadingInteger(read(Def.scaleUploadRateIndex)), 1)
        if (has(Def.scaleDivisionValue)) {
            let n = _leadingInteger(read(Def.scaleDivisionValue))
            divisionValueComboBox.currentIndex = _indexIn(_divisionValues, isNaN(n) ? 20 : n, 1)
        }
        if (has(Def.weightUnit))
            unitComboBox.currentIndex = _indexIn([0, 1], _leadingInteger(read(Def.weightUnit)), 1)
        if (has(Def.scaleZeroTracking)) {
            const z = _leadingNumber(read(Def.scaleZeroTracking))
            zeroTrackingComboBox.currentIndex = _indexIn(_zeroTrackingValues, isNaN(z) ? 0 : z, 0)
        }
        if (has(Def.scalePowerOnZero))
            powerOnZeroSwitch.checked = _isOn(read(Def.scalePowerOnZero))
        if (has(Def.scaleAutoUpload))
            autoUploadSwitch.checked = _isOn(read(Def.scaleAutoUpload))
        // A read-back under way keeps the switches to itself until it finishes.
        _suppressUserHandlers = _bootstrapRunning
    }

    function ensurePreferences() {
        loadPreferences()
        _bootstrapFromDeviceIfNeeded()
    }

    function _isMissingLocal(defKey) {
        return !SettingsStore.contains(defKey)
    }

    function _queryEntry(echoKey, command) {
        return { expect: { kind: "echo", key: echoKey }, cmd: command }
    }

    function _bootstrapFromDeviceIfNeeded() {
        if (_bootstrapRunning || !serialPort || serialPort.isConnected !== true)
            return
        const e = lineEnding
        const queue = []
        if (_isMissingLocal(Def.scaleDecimalPlaces)) queue.push(_queryEntry("DEC", WeighProtocol.decQuery(e)))
        if (_isMissingLocal(Def.scaleFullScaleKg)) queue.push(_queryEntry("CAPA", WeighProtocol.capaQuery(e)))
        if (_isMissingLocal(Def.scaleFilterStrength)) queue.push(_queryEntry("FILTER", WeighProtocol.filterQuery(e)))
        if (_isMissingLocal(Def.scaleSampleRate)) queue.push(_queryEntry("SAMPLERT", WeighProtocol.samplertQuery(e)))
        if (_isMissingLocal(Def.scaleUploadRateIndex)) queue.push(_queryEntry("REPORTRT", WeighProtocol.reportrtQuery(e)))
        if (_isMissingLocal(Def.scaleDivisionValue)) queue.push(_queryEntry("DIV", WeighProtocol.divQuery(e)))
        if (_isMissingLocal(Def.scaleZeroTracking)) queue.push(_queryEntry("ZTRACK", WeighProtocol.ztrackQuery(e)))
        if (_isMissingLocal(Def.scalePowerOnZero)) queue.push(_queryEntry("OPENC", WeighProtocol.opencQuery(e)))

        if (_isMissingLocal(Def.weightUnit))
            _applyParamChange("unit", unitComboBox.currentIndex, { fromDevice: true })
        if (!_isMissingLocal(Def.scaleAutoUpload) && queue.length === 0)
            return

        _bootstrapQueue = queue
        _bootstrapRunning = true
        _deviceAutoBefore = -1
        _suppressUserHandlers = true
        serialPort.clearReceivedData()
        _enterStep("mode", { kind: "echo", key: "AUTO" }, WeighProtocol.autoQuery(e))
    }

    function _markReceived() {
        const text = serialPort ? String(serialPort.receivedData || "") : ""
        return { length: text.length, anchor: text.substring(Math.max(0, text.length - 256)) }
    }

    function _enterStep(step, expect, cmd) {
        _bootstrapStep = step
        _bootstrapExpect = expect
        _bootstrapMark = _markReceived()
        _sendCommand(cmd)
        bootstrapTimeoutTimer.restart()
    }

    function _bootstrapTryConsume() {
        if (!_bootstrapRunning || _bootstrapExpect === null)
            return
        const found = _scanTailForExpected(_bootstrapExpect)
        if (found === null)
            return
        _bootstrapAdvance(false, found)
    }

    // The received text that came after the current step's command, from its first whole line.
    function _textSinceMark(text) {
        const mark = _bootstrapMark
        if (!mark || mark.length === 0)
            return text
        let start = 0
        if (text.length >= mark.length
                && text.substring(mark.length - mark.anchor.length, mark.length) === mark.anchor) {
            start = mark.length
        } else {
            // Older text was dropped (the window moved on) or cleared: find where it ended.
            const at = mark.anchor.length > 0 ? text.lastIndexOf(mark.anchor) : -1
            start = at >= 0 ? at + mark.anchor.length : 0
        }
        if (start > 0) {
            const before = text.charAt(start - 1)
            if (before !== "\r" && before !== "\n") {
                // A line that began before the command went out answers nothing.
                const m = /[\r\n]/.exec(text.substring(start))
                if (!m)
                    return ""
                start += m.index
            }
        }
        return text.substring(start)
    }

    function _scanTailForExpected(expect) {
        if (!expect)
            return null
        const all = serialPort ? String(serialPort.receivedData || "") : ""
        if (all.length === 0)
            return null
        let text = _textSinceMark(all)
        text = text.length > 2048 ? text.substring(text.length - 2048) : text
        // Only whole lines count: a reply still on its way may be cut short.
        const lastEnd = Math.max(text.lastIndexOf("\r"), text.lastIndexOf("\n"))
        if (lastEnd < 0)
            return null
        const lines = text.substring(0, lastEnd).split(/[\r\n]+/)
        for (let i = lines.length - 1; i >= 0; --i) {
            const line = lines[i]
            if (line.trim().length === 0)
                continue
            const parsed = WeighProtocol.parseLine(line)
            if (!parsed)
                continue
            if (expect.kind === "ok" && parsed.kind === "ok")
                return true
            if (expect.kind === "echo" && parsed.kind === "echo" && parsed.key === expect.key)
                return parsed.value
        }
        return null
    }

    function _nextAfterMode() {
        if (_bootstrapQueue.length > 0)
            _enterNextQuery()
        else
            _enterRestore()
    }

    function _enterNextQuery() {
        const queue = _bootstrapQueue.slice()
        const entry = queue.shift()
        _bootstrapQueue = queue
        _enterStep("query", entry.expect, entry.cmd)
    }

    function _enterRestore() {
        let r
        if (!_isMissingLocal(Def.scaleAutoUpload)) {
            r = _isOn(SettingsStore.value(Def.scaleAutoUpload))
        } else {
            // The transmitter never told its mode: leave it as it is rather than guess "off".
            _bootstrapFinish()
            return
        }
        _enterStep("restore", { kind: "ok" }, WeighProtocol.autoSet(r, lineEnding))
    }

    function _bootstrapAdvance(timedOut, value) {
        bootstrapTimeoutTimer.stop()
        if (!_bootstrapRunning)
            return
        const step = _bootstrapStep
        if (step === "mode") {
            if (timedOut) {
                _deviceAutoBefore = 0
                _nextAfterMode()
                return
            }
            const mode = _leadingInteger(value) === 1 ? 1 : 0
            _deviceAutoBefore = mode
            if (_isMissingLocal(Def.scaleAutoUpload)) {
                _applyParamChange("autoUpload", mode === 1, { fromDevice: true })
                autoUploadSwitch.checked = mode === 1
            }
            _enterStep("off", { kind: "ok" }, WeighProtocol.autoSet(false, lineEnding))
        } else if (step === "off") {
            _nextAfterMode()
        } else if (step === "query") {
            if (!timedOut)
                _applyDeviceEcho(_bootstrapExpect.key, value)
            if (_bootstrapQueue.length > 0)
                _enterNextQuery()
            else
                _enterRestore()
        } else {
            _bootstrapFinish()
        }
    }

    function _applyDeviceEcho(echoKey, echoValue) {
        const text = (echoValue === undefined || echoValue === null) ? "" : String(echoValue).trim()
        const n = _leadingInteger(text)
        const device = { fromDevice: true }
        switch (echoKey) {
        case "DEC": {
            const v = (n >= 1 && n <= 3) ? n : 2
            decimalPlacesComboBox.currentIndex = v - 1
            _applyParamChange("decimalPlaces", v, device)
            break
        }
        case "CAPA":
            fullScaleField.text = text
            _applyParamChange("fullScaleKg", text, device)
            break
        case "FILTER": {
            const v = (n >= 1 && n <= 7) ? n : 1
            filterStrengthComboBox.currentIndex = v - 1
            _applyParamChange("filterStrength", v, device)
            break
        }
        case "SAMPLERT": {
            const v = (n === 0 || n === 1) ? n : 0
            sampleRateComboBox.currentIndex = v
            _applyParamChange("sampleRate", v, device)
            break
        }
        case "REPORTRT": {
            const position = _indexIn(_uploadRates, n, 1)
            uploadRateComboBox.currentIndex = position
            _applyParamChange("uploadRate", position, device)
            break
        }
        case "DIV": {
            const v = isNaN(n) ? 20 : n
            divisionValueComboBox.currentIndex = _indexIn(_divisionValues, v, 1)
            _applyParamChange("divisionValue", v, device)
            break
        }
        case "ZTRACK": {
            const z = _leadingNumber(text)
            const v = isNaN(z) ? 0 : z
            zeroTrackingComboBox.currentIndex = _indexIn(_zeroTrackingValues, v, 0)
            _applyParamChange("zeroTracking", v, device)
            break
        }
        case "OPENC":
            powerOnZeroSwitch.checked = n === 1
            _applyParamChange("powerOnZero", n === 1, device)
            break
        }
    }

    function _bootstrapFinish() {
        bootstrapTimeoutTimer.stop()
        _bootstrapRunning = false
        _bootstrapQueue = []
        _bootstrapExpect = null
        _bootstrapStep = ""
        _bootstrapMark = null
        _suppressUserHandlers = false
    }

    Timer {
        id: bootstrapTimeoutTimer
        objectName: "bootstrapTimeoutTimer"
        interval: root._bootstrapTimeoutMs
        repeat: false
        onTriggered: root._bootstrapAdvance(true)
    }

    Connections {
        target: root.serialPort
        ignoreUnknownSignals: true
        function onConnectionChanged() {
            if (root.serialPort && root.serialPort.isConnected === true)
                root.ensurePreferences()
        }
        function onReceivedDataChanged() {
            if (root._bootstrapRunning)
                root._bootstrapTryConsume()
        }
    }

    Component.onCompleted: ensurePreferences()

    component MiniSwitch: Switch {
        id: mini
        readonly property color accentColor: mini.Material.accent
        readonly property color trackOffColor: Qt.rgba(0, 0, 0, 0.16)
        readonly property color trackOnColor: Qt.rgba(accentColor.r, accentColor.g, accentColor.b, 0.35)
        readonly property color borderOffColor: Qt.rgba(0, 0, 0, 0.18)
        readonly property color borderOnColor: Qt.rgba(accentColor.r, accentColor.g, accentColor.b, 0.70)
        implicitWidth: 40
        implicitHeight: 20
        padding: 0
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        text: ""
        contentItem: Item {}
        indicator: Rectangle {
            width: 40
            height: 20
            radius: height / 2
            color: mini.checked ? mini.trackOnColor : mini.trackOffColor
            border.width: 1
            border.color: mini.checked ? mini.borderOnColor : mini.borderOffColor
            Rectangle {
                width: 16
                height: 16
                radius: 8
                y: 2
                x: mini.checked ? parent.width - width - 2 : 2
                color: "white"
                border.width: 1
                border.color: Qt.rgba(0, 0, 0, 0.14)
                Behavior on x { NumberAnimation { duration: 120 } }
            }
        }
    }

    component ParamLabel: Label {
        Layout.preferredWidth: root.labelWidth
        Layout.preferredHeight: 34
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 12
        color: root.Material.foreground
    }

    component ParamCombo: ComboBox {
        Layout.preferredWidth: root.fieldWidth
        Layout.preferredHeight: 34
    }

    Label {
        objectName: "parameterTitle"
        text: qsTr("参数配置")
        font.pixelSize: 14
        font.bold: true
        color: root.Material.foreground
    }

    Rectangle {
        id: panel
        objectName: "parameterCard"
        Layout.fillWidth: true
        Layout.preferredHeight: panelColumn.implicitHeight + 28
        radius: 12
        color: Qt.rgba(0.20, 0.80, 0.55, 0.12)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.55)
        clip: true

        ColumnLayout {
            id: panelColumn
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            anchors.topMargin: 14
            anchors.bottomMargin: 14
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 0

                ColumnLayout {
                    Layout.preferredWidth: root.labelWidth + 10 + root.fieldWidth
                    Layout.alignment: Qt.AlignTop
                    spacing: 10

                    RowLayout {
                        spacing: 10
                        ParamLabel { text: qsTr("小数点位数") }
                        ParamCombo {
                            id: decimalPlacesComboBox
                            objectName: "decimalPlacesComboBox"
                            model: [qsTr("1位"), qsTr("2位"), qsTr("3位")]
                            currentIndex: 1
                            onActivated: index => root._applyParamChange("decimalPlaces", root._decimalValues[index])
                        }
                    }
                    RowLayout {
                        spacing: 10
                        ParamLabel { text: qsTr("满量程") }
                        TextField {
                            id: fullScaleField
                            objectName: "fullScaleField"
                            Layout.preferredWidth: root.fieldWidth
                            Layout.preferredHeight: 34
                            // The style's padding is for a taller field: keep the text inside 34 px.
                            topPadding: 6
                            bottomPadding: 6
                            verticalAlignment: TextInput.AlignVCenter
                            placeholderText: qsTr("量程单位是Kg")
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            onEditingFinished: root._applyParamChange("fullScaleKg", text)
                        }
                    }
                    RowLayout {
                        spacing: 10
                        ParamLabel { text: qsTr("滤波算法") }
                        ParamCombo {
                            id: filterStrengthComboBox
                            objectName: "filterStrengthComboBox"
                            model: [qsTr("中值均值"), qsTr("卡尔曼"), qsTr("EMA"), qsTr("截尾均值"),
                                qsTr("加权FIR"), qsTr("过采样抽取"), qsTr("活体模式")]
                            currentIndex: 0
                            onActivated: index => root._applyParamChange("filterStrength", root._filterValues[index])
                        }
                    }
                    RowLayout {
                        spacing: 10
                        ParamLabel { text: qsTr("采样速率") }
                        ParamCombo {
                            id: sampleRateComboBox
                            objectName: "sampleRateComboBox"
                            model: [qsTr("低"), qsTr("高")]
                            currentIndex: 0
                            onActivated: index => root._applyParamChange("sampleRate", root._sampleValues[index])
                        }
                    }
                    RowLayout {
                        spacing: 10
                        ParamLabel { text: qsTr("上传速率") }
                        ParamCombo {
                            id: uploadRateComboBox
                            objectName: "uploadRateComboBox"
                            model: [qsTr("5次/s"), qsTr("10次/s"), qsTr("20次/s"), qsTr("30次/s")]
                            currentIndex: 1
                            onActivated: index => root._applyParamChange("uploadRate", index)
                        }
                    }
                }

                Item { Layout.fillWidth: true }

                ColumnLayout {
                    Layout.preferredWidth: root.labelWidth + 10 + root.fieldWidth
                    Layout.alignment: Qt.AlignTop
                    spacing: 10

                    RowLayout {
                        spacing: 10
                        ParamLabel { text: qsTr("分度值") }
                        ParamCombo {
                            id: divisionValueComboBox
                            objectName: "divisionValueComboBox"
                            model: ["10", "20", "30", "50"]
                            currentIndex: 1
                            onActivated: index => root._applyParamChange("divisionValue", root._divisionValues[index])
                        }
                    }
                    RowLayout {
                        spacing: 10
                        ParamLabel { text: qsTr("计量单位") }
                        ParamCombo {
                            id: unitComboBox
                            objectName: "unitComboBox"
                            model: [qsTr("斤"), qsTr("公斤")]
                            currentIndex: 1
                            onActivated: index => root._applyParamChange("unit", index)
                        }
                    }
                    RowLayout {
                        spacing: 10
                        ParamLabel { text: qsTr("零点跟踪") }
                        ParamCombo {
                            id: zeroTrackingComboBox
                            objectName: "zeroTrackingComboBox"
                            model: ["0e", "0.5e", "1e", "1.5e", "2e", "2.5e", "3e"]
                            currentIndex: 0
                            onActivated: index => root._applyParamChange("zeroTracking", root._zeroTrackingValues[index])
                        }
                    }
                    RowLayout {
                        spacing: 10
                        ParamLabel { text: qsTr("开机置零") }
                        Item {
                            Layout.preferredWidth: root.fieldWidth
                            Layout.preferredHeight: 34
                            MiniSwitch {
                                id: powerOnZeroSwitch
                                objectName: "powerOnZeroSwitch"
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                onToggled: {
                                    if (!root._suppressUserHandlers)
                                        root._applyParamChange("powerOnZero", checked)
                                }
                            }
                        }
                    }
                    RowLayout {
                        spacing: 10
                        ParamLabel { text: qsTr("自动上传") }
                        Item {
                            Layout.preferredWidth: root.fieldWidth
                            Layout.preferredHeight: 34
                            MiniSwitch {
                                id: autoUploadSwitch
                                objectName: "autoUploadSwitch"
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                onToggled: {
                                    if (!root._suppressUserHandlers)
                                        root._applyParamChange("autoUpload", checked)
                                }
                            }
                        }
                    }
                    Item { Layout.preferredHeight: 0 }
                }
            }

            Item { Layout.preferredHeight: 0 }
        }
    }
}
