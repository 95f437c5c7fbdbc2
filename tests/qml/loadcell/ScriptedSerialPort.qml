import QtQuick

// Stand-in for the serial port manager in table tests: records what is sent and every clear,
// takes text pushed by the test as received data, and can answer commands by a script.
QtObject {
    id: port

    property bool isConnected: false
    property var portList: []
    property string receivedData: ""
    property string statusMessage: ""
    // Every sendData text, in order, and the number of clears.
    property var sent: []
    property int clears: 0
    // Commands (without terminator) mapped to the text pushed in reply, after the send
    // returns, as a real line would.
    property var replies: ({})
    property var connectCalls: []
    property int disconnectCalls: 0
    property int refreshCalls: 0
    // What a connect attempt does.
    property bool connectSucceeds: true

    signal connectionChanged()

    // One receivedDataChanged per push, as the manager emits one per read: the property's own
    // notice when the text changes, an explicit one when it reads the same (a full window of
    // repeated lines).
    function push(text) {
        let data = receivedData + text
        if (data.length > 4096)
            data = data.substring(data.length - 4096)
        if (data !== receivedData)
            receivedData = data
        else
            receivedDataChanged()
    }

    function sendData(data, hexMode) {
        if (!isConnected) {
            statusMessage = "串口未连接"
            return
        }
        sent = sent.concat([String(data)])
        const key = String(data).replace(/[\r\n!]+$/, "")
        if (replies[key] !== undefined)
            _pending.push(replies[key])
        if (_pending.length > 0)
            _replyTimer.start()
    }

    function clearReceivedData() {
        clears += 1
        if (receivedData.length > 0)
            receivedData = ""
        else
            receivedDataChanged()
    }

    function refreshPorts() {
        refreshCalls += 1
    }

    function setPorts(list) {
        portList = list
    }

    function connectSerialPort(name, rate, dataBits, parity, stopBits, flowControl) {
        connectCalls = connectCalls.concat([[name, rate, dataBits, parity, stopBits, flowControl]])
        if (!connectSucceeds)
            return false
        open()
        return true
    }

    function disconnectSerialPort() {
        disconnectCalls += 1
        close()
    }

    function open() {
        if (isConnected)
            return
        isConnected = true
        connectionChanged()
    }

    function close() {
        if (!isConnected)
            return
        isConnected = false
        connectionChanged()
    }

    function commands() {
        return sent.map(s => s.replace(/[\r\n!]+$/, ""))
    }

    property var _pending: []
    property Timer _replyTimer: Timer {
        interval: 0
        onTriggered: {
            const texts = port._pending
            port._pending = []
            for (let i = 0; i < texts.length; ++i)
                port.push(texts[i])
        }
    }
}
