import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelmor
import "../../protocol/WeighProtocol.js" as WeighProtocol

// Working screen after sign-in. It owns the one scale connection of the program, turns the
// received text into the live weight and shows the chosen scenario view with it.
Page {
    id: root
    objectName: "homePage"

    property string _route: ""
    property var argument

    property real _scaleWeight: 0
    property bool _scaleStable: false
    property bool _scaleOverload: false
    property string _autoPortName: ""
    property int _autoBaudRate: 115200
    property bool _autoConnectPending: false
    property int _autoConnectAttempts: 0
    readonly property int _autoConnectMaxAttempts: 12
    // Read from the settings while the page is created, before the view's loader makes
    // anything: only the saved scenario's view is ever built.
    property string _scenarioKey: _savedScenarioKey()

    // Set when the port closes: the received text still holds the frames read before, which
    // must not pass for live ones once the port is open again.
    property bool _receivedTextIsStale: false

    // How far the latest frame ends before the end of the received text, -1 when the text
    // holds none. Every read appends to the text (the oldest bytes fall off its start), so
    // a read that brings no complete frame moves the latest frame further from the end, and
    // one that completes a frame brings it closer.
    property int _lastFrameDistance: -1
    // No new frame for this long while the port is open: the transmitter has fallen silent.
    readonly property int _frameSilenceMs: 1000
    property bool _scaleSilent: false

    function _updateScaleFromReceivedData(rawText) {
        const text = (rawText === undefined || rawText === null) ? "" : String(rawText)
        const frame = WeighProtocol.parseLatestWeightFromBuffer(text, 2048)
        if (!frame) {
            _lastFrameDistance = -1
            return
        }
        const distance = text.length - (text.lastIndexOf(frame.raw) + frame.raw.length)
        const isNew = _lastFrameDistance < 0 || distance <= _lastFrameDistance
        _lastFrameDistance = distance
        if (!isNew && _scaleSilent)
            return
        if (isNew) {
            _scaleSilent = false
            if (serialPortManager.isConnected)
                frameSilence.restart()
        }
        _scaleWeight = frame.weight
        _scaleStable = frame.stable
        _scaleOverload = frame.overload
    }

    function _dropLiveWeight() {
        _scaleWeight = 0
        _scaleStable = false
        _scaleOverload = false
    }

    function _clearLiveWeight() {
        _receivedTextIsStale = true
        frameSilence.stop()
        _dropLiveWeight()
    }

    // A port that stays open while nothing arrives (auto-upload off, a hung transmitter, a
    // broken wire) must not keep its last weight on show as live.
    Timer {
        id: frameSilence
        interval: root._frameSilenceMs
        onTriggered: {
            if (!serialPortManager.isConnected)
                return
            root._scaleSilent = true
            root._dropLiveWeight()
        }
    }

    function _savedScenarioKey() {
        const stored = SettingsStore.value(Def.homeScenarioKey, "weigh")
        const key = (typeof stored === "string" || stored instanceof String) ? String(stored) : ""
        return ["weigh", "inventory", "pick", "receiving"].indexOf(key) >= 0 ? key : "weigh"
    }

    function _setScenario(key) {
        if (key === undefined || key === null || String(key).length === 0)
            return
        // A view the operator chooses is there at once, as the panel closes.
        scenarioView.asynchronous = false
        _scenarioKey = String(key)
        scenarioPanel.selectedKey = _scenarioKey
        SettingsStore.setValue(Def.homeScenarioKey, _scenarioKey)
    }

    function _loadAutoConnectConfig() {
        const name = SettingsStore.value("serial/portName", "")
        _autoPortName = (name === undefined || name === null) ? "" : String(name)
        const rate = parseInt(String(SettingsStore.value("serial/baudRate", "115200")))
        _autoBaudRate = isNaN(rate) ? 115200 : rate
    }

    function _tryAutoConnect() {
        if (!_autoConnectPending)
            return
        if (serialPortManager.isConnected || _autoPortName.length === 0
                || _autoConnectAttempts >= _autoConnectMaxAttempts) {
            _autoConnectPending = false
            return
        }
        _autoConnectAttempts += 1
        if (serialPortManager.portList.indexOf(_autoPortName) < 0) {
            serialPortManager.refreshPorts()
            return
        }
        serialPortManager.connectSerialPort(_autoPortName, _autoBaudRate, 8, 0, 1, 0)
    }

    SerialPortManager {
        id: serialPortManager
        objectName: "serialPortManager"
    }

    Connections {
        target: serialPortManager
        function onPortListChanged() {
            Qt.callLater(root._tryAutoConnect)
        }
        function onConnectionChanged() {
            if (!serialPortManager.isConnected) {
                root._clearLiveWeight()
                return
            }
            root._autoConnectPending = false
            // The port opens before anything is read: what the text holds now is from before.
            if (root._receivedTextIsStale) {
                root._receivedTextIsStale = false
                serialPortManager.clearReceivedData()
            }
            frameSilence.restart()
        }
        function onReceivedDataChanged() {
            if (!root._receivedTextIsStale)
                root._updateScaleFromReceivedData(serialPortManager.receivedData)
        }
    }

    ScaleSensorConfig {
        id: scaleSensorConfig
        objectName: "scaleSensorConfig"
        parent: root
        serialPort: serialPortManager
        onBackRequested: close()
    }

    PrinterConfig {
        id: printerConfig
        objectName: "printerConfig"
        parent: root
        onBackRequested: close()
    }

    ScenarioPanel {
        id: scenarioPanel
        objectName: "scenarioPanel"
        parent: root
        height: root.height
        onOptionClicked: key => root._setScenario(key)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 5

        Header {
            id: header
            objectName: "header"
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            userInitials: "头像"
            onDataStatsRequested: console.debug("data stats")
            onExtendModuleRequested: scenarioPanel.open()
            onWeighSensorRequested: scaleSensorConfig.open()
            onPrinterRequested: printerConfig.open()
            onSystemSettingsRequested: console.debug("system settings")
            onCloseRequested: Qt.exit(0)
        }

        Loader {
            id: scenarioView
            objectName: "scenarioView"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // The first view is built over the frames of the push transition, not before
            // its first frame.
            asynchronous: true
            sourceComponent: {
                switch (root._scenarioKey) {
                case "inventory": return stockComponent
                case "pick": return pickComponent
                case "receiving": return receivingComponent
                default: return weighComponent
                }
            }
        }

        Footer {
            id: footer
            objectName: "footer"
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            sensorConnected: serialPortManager.isConnected
        }
    }

    Component {
        id: weighComponent
        Weight {
            serialPort: serialPortManager
            scaleWeight: root._scaleWeight
            scaleStable: root._scaleStable
            scaleOverload: root._scaleOverload
        }
    }
    Component {
        id: stockComponent
        Stock {
            serialPort: serialPortManager
            scaleWeight: root._scaleWeight
            scaleStable: root._scaleStable
            scaleOverload: root._scaleOverload
        }
    }
    Component {
        id: pickComponent
        Pick {
            serialPort: serialPortManager
            scaleWeight: root._scaleWeight
            scaleStable: root._scaleStable
            scaleOverload: root._scaleOverload
        }
    }
    Component {
        id: receivingComponent
        Receiving {
            serialPort: serialPortManager
            scaleWeight: root._scaleWeight
            scaleStable: root._scaleStable
            scaleOverload: root._scaleOverload
        }
    }

    Component.onCompleted: {
        Router.serialPortManager = serialPortManager
        scenarioPanel.selectedKey = _scenarioKey
        _loadAutoConnectConfig()
        if (_autoPortName.length > 0) {
            _autoConnectPending = true
            _autoConnectAttempts = 0
            serialPortManager.refreshPorts()
            Qt.callLater(root._tryAutoConnect)
        }
    }

    Component.onDestruction: {
        if (Router.serialPortManager === serialPortManager)
            Router.serialPortManager = null
    }
}
