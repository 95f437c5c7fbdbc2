import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor
import "../../../../protocol/WeighProtocol.js" as WeighProtocol

// Calibration wizard: zero, then a reference weight, then done. The transmitter reports its
// progress only in English sentences, which are looked for in the received text. The host
// keeps the stage; this section asks for every change.
ColumnLayout {
    id: root
    spacing: 10

    readonly property int dialogWidth: 420
    readonly property int dialogHeight: 220
    required property int stage
    signal stageChangeRequested(int newStage)
    required property QtObject serialPort
    property string lineEnding: WeighProtocol.LineEnding.CR
    // A step that hears nothing recognised from the transmitter for this long gives up.
    property int stepTimeoutMs: 120000

    readonly property string _zcalInProgressDeviceText: "Calibrating in progress, please keep the platform clear."
    readonly property string _zcalCompletedDeviceText: "Completed, please proceed to the next step."
    readonly property string _wcalInProgressDeviceText: "Calibrating in progress"
    readonly property string _wcalCompletedDeviceText: "Calibration Complete"

    property bool _zcalIssued: false
    property bool _zcalInProgress: false
    property bool _zcalDone: false
    property bool _weightPlacedConfirmed: false
    property bool _wcalIssued: false
    property bool _wcalInProgress: false
    property bool _wcalDone: false
    property real _wcalExpectedKg: 0
    property bool _timedOut: false
    // What the last receive held: how many recognised sentences, and how far the newest of
    // them ends before the end of the text (-1: none). Text only arrives at the end, so the
    // same sentence moves further from it with every receive: a count that grows, or a
    // newest sentence no further from the end than before, means a new sentence, also once
    // the window is full and old text drops out at the front.
    property int _recognisedCount: 0
    property int _lastSentenceDistance: -1
    property int _lastSeenLength: 0

    readonly property bool _portOpen: serialPort ? serialPort.isConnected === true : false
    readonly property bool _waitingForDevice: (stage === 1 && _zcalIssued && !_zcalDone)
        || (stage === 2 && _wcalIssued && !_wcalDone)
    readonly property color _accent: Qt.rgba(0.23, 0.51, 0.96, 1.0)

    function _normalizeForMatch(text) {
        if (text === undefined || text === null)
            return ""
        return String(text).replace(/[\r\n\t]/g, " ").replace(/\s+/g, " ").trim()
    }

    function _containsNormalized(haystack, needle) {
        const n = _normalizeForMatch(needle)
        if (n.length === 0)
            return false
        return _normalizeForMatch(haystack).indexOf(n) >= 0
    }

    function _formatKg(kg) {
        const v = Number(kg)
        if (kg === undefined || kg === null || isNaN(v) || v <= 0)
            return ""
        let s = v.toFixed(3)
        if (s.indexOf(".") >= 0)
            s = s.replace(/0+$/, "").replace(/\.$/, "")
        return s
    }

    function _extractExpectedWeightKg(text) {
        const m = /please\s+place\s+the\s+(\d+)\s*g\s+standard\s+weight/i.exec(_normalizeForMatch(text))
        if (!m)
            return 0
        const grams = parseInt(m[1], 10)
        return grams > 0 ? grams / 1000 : 0
    }

    function _setStage(newStage) {
        stageChangeRequested(newStage)
    }

    function _resetStep2State() {
        _weightPlacedConfirmed = false
        _wcalIssued = false
        _wcalInProgress = false
        _wcalDone = false
        _wcalExpectedKg = 0
    }

    function _sendCommand(command) {
        if (!serialPort || !command)
            return
        serialPort.sendData(command, false)
    }

    function _clearReceived() {
        if (serialPort)
            serialPort.clearReceivedData()
        _recognisedCount = 0
        _lastSentenceDistance = -1
        _lastSeenLength = 0
    }

    function _startWaiting() {
        _timedOut = false
        stepTimer.interval = stepTimeoutMs
        stepTimer.restart()
    }

    function _beginZcalStep1() {
        _resetStep2State()
        _clearReceived()
        _zcalIssued = true
        _zcalInProgress = false
        _zcalDone = false
        _setStage(1)
        _startWaiting()
        _sendCommand(WeighProtocol.zcal(lineEnding))
    }

    // The recognised sentences of a text: how many, and where the newest ends, counted back
    // from the end of the received text itself (-1 when there is none). Counted on the text
    // as received, white space included, so that every read moves an old sentence further
    // from the end, a read of a lone line end too.
    function _recognisedSentences(text) {
        const t = String(text)
        const patterns = [_zcalCompletedDeviceText, _wcalInProgressDeviceText, _wcalCompletedDeviceText]
            .map(needle => new RegExp(needle.replace(/[.*+?^${}()|[\]\\]/g, "\\$&").replace(/ /g, "\\s+"), "g"))
        patterns.push(/please\s+place\s+the\s+\d+\s*g\s+standard\s+weight/gi)
        let count = 0
        let end = -1
        for (const pattern of patterns) {
            let m
            while ((m = pattern.exec(t)) !== null) {
                ++count
                end = Math.max(end, m.index + m[0].length)
            }
        }
        return { count: count, distance: end < 0 ? -1 : t.length - end }
    }

    function _processRx() {
        if (!serialPort || _timedOut)
            return
        const text = String(serialPort.receivedData || "")
        if (text.length === 0)
            return
        if (_zcalIssued && !_zcalDone) {
            if (!_zcalInProgress && _containsNormalized(text, _zcalInProgressDeviceText))
                _zcalInProgress = true
            if (_containsNormalized(text, _zcalCompletedDeviceText)) {
                _zcalDone = true
                _zcalInProgress = false
                stepTimer.stop()
                _setStage(2)
            }
        }
        if (_wcalIssued && !_wcalDone) {
            const kg = _extractExpectedWeightKg(text)
            if (kg > 0)
                _wcalExpectedKg = kg
            if (!_wcalInProgress && _containsNormalized(text, _wcalInProgressDeviceText))
                _wcalInProgress = true
            if (_containsNormalized(text, _wcalCompletedDeviceText)) {
                _wcalDone = true
                _wcalInProgress = false
                stepTimer.stop()
                _setStage(3)
            }
        }
        if (stepTimer.running) {
            // A text shorter than the last one was cleared by another reader meanwhile.
            const cleared = text.length < _lastSeenLength
            _lastSeenLength = text.length
            const seen = _recognisedSentences(text)
            const distance = seen.distance
            if (distance >= 0 && (cleared || seen.count > _recognisedCount || _lastSentenceDistance < 0
                                  || distance <= _lastSentenceDistance))
                stepTimer.restart()
            _recognisedCount = seen.count
            _lastSentenceDistance = distance
        }
    }

    function _statusText() {
        if (stage < 4 && !_portOpen)
            return qsTr("串口未连接")
        if (_timedOut)
            return qsTr("校准超时，请重新校准")
        if (stage <= 0)
            return qsTr("点击开始校准，按步骤完成流程")
        if (stage === 1) {
            if (_zcalDone)
                return qsTr("零点校准完成，请进行下一步")
            if (_zcalInProgress)
                return qsTr("校准中，请保持平台清空")
            return qsTr("请进行第一步：校准零点")
        }
        if (stage === 2) {
            if (_zcalDone && !_weightPlacedConfirmed && !_wcalIssued && !_wcalInProgress && !_wcalDone)
                return qsTr("零点校准完成,请进行下一步")
            if (_wcalDone)
                return qsTr("重量校准完成，请进行下一步")
            if (_wcalExpectedKg > 0 && !_wcalInProgress)
                return qsTr("您未放入 %1Kg的标准砝码").arg(_formatKg(_wcalExpectedKg))
            if (_wcalInProgress)
                return qsTr("校准中，请等待...")
            if (!_weightPlacedConfirmed)
                return qsTr("请放置砝码")
            if (!_wcalIssued)
                return qsTr("请放入校准使用的砝码")
            return qsTr("校准中，请等待...")
        }
        if (stage === 3)
            return qsTr("请进行第三步：校准完成")
        return qsTr("校准流程已完成")
    }

    // The largest gram count the transmitter's weight command takes (a signed 32-bit integer).
    readonly property real _maxCommandGrams: 2147483647

    // Grams of an entry read as kilograms ("3kg" is 3000), half a gram going up; NaN unless
    // they are a whole number the weight command can carry, from 1 up to its limit.
    function _gramsOf(text) {
        const grams = Math.floor(parseFloat(String(text)) * 1000 + 0.5)
        if (!isFinite(grams) || grams < 1 || grams > _maxCommandGrams)
            return NaN
        return grams
    }

    // Worked out once per text: what enables "确定" is what the command carries.
    readonly property real _entryGrams: _gramsOf(weightKgField.text)

    function _confirmWeight() {
        const grams = _entryGrams
        if (isNaN(grams))
            return
        weightInputDialog.close()
        if (!_portOpen)
            return
        _wcalIssued = true
        _wcalInProgress = false
        _wcalDone = false
        _wcalExpectedKg = 0
        _clearReceived()
        _startWaiting()
        _sendCommand(WeighProtocol.wcalSet(grams, lineEnding))
    }

    Timer {
        id: stepTimer
        objectName: "calibrationStepTimer"
        repeat: false
        interval: root.stepTimeoutMs
        onTriggered: {
            if (root._waitingForDevice)
                root._timedOut = true
        }
    }

    Connections {
        target: root.serialPort
        ignoreUnknownSignals: true
        function onReceivedDataChanged() {
            root._processRx()
        }
    }

    component StepCard: Rectangle {
        id: card
        required property int stepIndex
        required property string titleText
        readonly property bool completed: root.stage > stepIndex
        readonly property bool active: root.stage === stepIndex
        readonly property string stateText: completed ? qsTr("已完成") : (active ? qsTr("进行中") : qsTr("未开始"))
        Layout.preferredWidth: 190
        Layout.fillHeight: true
        radius: 10
        border.width: 1
        color: completed ? Qt.rgba(0.18, 0.80, 0.45, 0.16)
                         : (active ? Qt.rgba(0.23, 0.51, 0.96, 0.14) : Qt.rgba(0, 0, 0, 0.04))
        border.color: completed ? "#2ecc71" : (active ? Qt.rgba(0.23, 0.51, 0.96, 0.95) : Qt.rgba(0, 0, 0, 0.18))

        RowLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10
            Rectangle {
                Layout.preferredWidth: 26
                Layout.preferredHeight: 26
                radius: 13
                color: card.completed ? "#2ecc71" : (card.active ? Qt.rgba(0.23, 0.51, 0.96, 1.0) : Qt.rgba(0, 0, 0, 0.18))
                Text {
                    anchors.centerIn: parent
                    text: card.stepIndex
                    color: "white"
                    font.pixelSize: 13
                    font.bold: true
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: card.titleText
                    font.pixelSize: 13
                    font.bold: true
                    elide: Text.ElideRight
                    color: card.completed ? "#1b7f44" : root.Material.foreground
                }
                Text {
                    objectName: "stepState" + card.stepIndex
                    text: card.stateText
                    font.pixelSize: 12
                    color: card.completed ? "#2ecc71" : (card.active ? Qt.rgba(0.23, 0.51, 0.96, 1.0) : Qt.rgba(0, 0, 0, 0.45))
                }
            }
        }
    }

    component Connector: Item {
        id: connector
        property bool lit: false
        readonly property int dashWidth: 6
        readonly property int dashGap: 6
        readonly property int dashCount: Math.max(1, Math.floor((width + dashGap) / (dashWidth + dashGap)))
        Layout.preferredWidth: 92
        Layout.preferredHeight: 2
        Layout.alignment: Qt.AlignVCenter
        clip: true
        Row {
            spacing: connector.dashGap
            Repeater {
                model: connector.dashCount
                Rectangle {
                    width: connector.dashWidth
                    height: 2
                    radius: 1
                    color: connector.lit ? "#2ecc71" : Qt.rgba(0, 0, 0, 0.25)
                }
            }
        }
    }

    component PopupButton: Button {
        id: pb
        property bool confirming: true
        implicitWidth: 96
        implicitHeight: 34
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        contentItem: Text {
            text: pb.text
            font.pixelSize: 13
            font.bold: pb.confirming
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: !pb.enabled ? Qt.rgba(0, 0, 0, 0.45) : (pb.confirming ? "white" : Qt.rgba(0, 0, 0, 0.75))
        }
        background: Rectangle {
            radius: 8
            color: !pb.enabled ? Qt.rgba(0, 0, 0, 0.12)
                               : (pb.confirming ? Qt.rgba(0.23, 0.51, 0.96, 0.90) : Qt.rgba(0, 0, 0, 0.06))
            border.width: pb.confirming ? 0 : 1
            border.color: Qt.rgba(0, 0, 0, 0.12)
        }
    }

    component PromptDialog: Dialog {
        parent: Overlay.overlay
        modal: true
        dim: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        standardButtons: Dialog.NoButton
        title: qsTr("提示")
        width: root.dialogWidth
        height: root.dialogHeight
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: parent ? Math.round((parent.height - height) / 2) : 0
        Material.theme: Material.Light
        Material.accent: root._accent
    }

    Label {
        objectName: "calibrationTitle"
        text: qsTr("校准")
        font.pixelSize: 14
        font.bold: true
        color: root.Material.foreground
    }

    Rectangle {
        objectName: "calibrationCard"
        Layout.fillWidth: true
        Layout.preferredHeight: 196
        radius: 12
        color: Qt.rgba(0.95, 0.65, 0.25, 0.12)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.55)

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 14
            spacing: 12

            RowLayout {
                objectName: "stepRow"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 6
                Layout.preferredHeight: 86
                spacing: 16
                StepCard { objectName: "stepCard1"; stepIndex: 1; titleText: qsTr("校准零点") }
                Connector { objectName: "connector12"; lit: root.stage >= 2 }
                StepCard { objectName: "stepCard2"; stepIndex: 2; titleText: qsTr("校准重量") }
                Connector { objectName: "connector23"; lit: root.stage >= 3 }
                StepCard { objectName: "stepCard3"; stepIndex: 3; titleText: qsTr("校准完成") }
            }

            Text {
                objectName: "calibrationStatus"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                Layout.topMargin: 10
                Layout.leftMargin: 6
                font.pixelSize: 12
                color: Qt.rgba(0, 0, 0, 0.55)
                elide: Text.ElideRight
                text: {
                    // Worked out again on every change of the stage or a step flag.
                    root.stage; root._zcalIssued; root._zcalInProgress; root._zcalDone
                    root._weightPlacedConfirmed; root._wcalIssued; root._wcalInProgress; root._wcalDone
                    root._wcalExpectedKg; root._timedOut; root._portOpen
                    return root._statusText()
                }
            }

            Item { Layout.fillHeight: true }

            Button {
                id: actionButton
                objectName: "calibrationActionButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 180
                Layout.preferredHeight: 40
                topInset: 0
                bottomInset: 0
                leftInset: 0
                rightInset: 0
                text: {
                    if (root._timedOut || root.stage >= 4)
                        return qsTr("重新校准")
                    return root.stage <= 0 ? qsTr("开始校准") : qsTr("下一步")
                }
                enabled: {
                    if (root._timedOut)
                        return true
                    if (root.stage === 1)
                        return root._zcalDone
                    if (root.stage === 2)
                        return !(root._wcalIssued && !root._wcalDone)
                    return true
                }
                contentItem: Text {
                    text: actionButton.text
                    font.pixelSize: 14
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: actionButton.enabled ? "white" : Qt.rgba(0, 0, 0, 0.45)
                }
                background: Rectangle {
                    radius: 10
                    color: actionButton.enabled ? Qt.rgba(0.23, 0.51, 0.96, 0.85) : Qt.rgba(0, 0, 0, 0.12)
                }
                onClicked: root._requestNextStage()
            }
        }
    }

    PromptDialog {
        id: zcalConfirmDialog
        objectName: "zcalConfirmDialog"
        contentItem: Label {
            text: qsTr("请先清空台面，在执行校准零点")
            wrapMode: Text.Wrap
            padding: 8
            color: zcalConfirmDialog.Material.foreground
        }
        footer: Item {
            implicitHeight: 56
            implicitWidth: root.dialogWidth
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 10
                anchors.bottomMargin: 10
                spacing: 12
                Item { Layout.fillWidth: true }
                PopupButton {
                    objectName: "zcalCancelButton"
                    text: qsTr("取消")
                    confirming: false
                    onClicked: zcalConfirmDialog.close()
                }
                PopupButton {
                    objectName: "zcalConfirmButton"
                    text: qsTr("确定")
                    onClicked: {
                        zcalConfirmDialog.close()
                        // A closed port would leave the wizard waiting for a command never sent.
                        if (root._portOpen)
                            root._beginZcalStep1()
                    }
                }
            }
        }
    }

    PromptDialog {
        id: weightPlaceDialog
        objectName: "weightPlaceDialog"
        contentItem: Label {
            text: qsTr("请放置砝码")
            wrapMode: Text.Wrap
            padding: 8
            color: weightPlaceDialog.Material.foreground
        }
        footer: Item {
            implicitHeight: 56
            implicitWidth: root.dialogWidth
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 10
                anchors.bottomMargin: 10
                spacing: 12
                Item { Layout.fillWidth: true }
                PopupButton {
                    objectName: "weightPlaceConfirmButton"
                    text: qsTr("确定")
                    onClicked: {
                        if (root._portOpen)
                            root._weightPlacedConfirmed = true
                        weightPlaceDialog.close()
                    }
                }
                Item { Layout.fillWidth: true }
            }
        }
    }

    PromptDialog {
        id: weightInputDialog
        objectName: "weightInputDialog"
        onOpened: weightKgField.forceActiveFocus()
        contentItem: ColumnLayout {
            spacing: 10
            Label {
                Layout.fillWidth: true
                text: qsTr("请输入砝码重量")
                wrapMode: Text.Wrap
                color: weightInputDialog.Material.foreground
            }
            TextField {
                id: weightKgField
                objectName: "weightKgField"
                Layout.fillWidth: true
                Layout.preferredHeight: 34
                rightPadding: 34
                // The style's padding is for a taller field: keep the text inside 34 px.
                topPadding: 6
                bottomPadding: 6
                verticalAlignment: TextInput.AlignVCenter
                font.pixelSize: 13
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                Label {
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("kg")
                    font.pixelSize: 13
                    color: Qt.rgba(0, 0, 0, 0.45)
                }
            }
        }
        footer: Item {
            implicitHeight: 56
            implicitWidth: root.dialogWidth
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 10
                anchors.bottomMargin: 10
                spacing: 12
                Item { Layout.fillWidth: true }
                PopupButton {
                    objectName: "weightInputConfirmButton"
                    text: qsTr("确定")
                    enabled: !isNaN(root._entryGrams)
                    onClicked: root._confirmWeight()
                }
                Item { Layout.fillWidth: true }
            }
        }
    }

    function _requestNextStage() {
        if (_timedOut || stage <= 0 || stage >= 4) {
            zcalConfirmDialog.open()
            return
        }
        if (stage === 1 && !_zcalDone)
            return
        if (stage === 2) {
            if (!_weightPlacedConfirmed) {
                weightPlaceDialog.open()
                return
            }
            if (!_wcalIssued) {
                weightInputDialog.open()
                return
            }
            if (!_wcalDone)
                return
        }
        if (stage === 3) {
            _setStage(4)
            return
        }
        if (stage < 4)
            _setStage(stage + 1)
    }
}
