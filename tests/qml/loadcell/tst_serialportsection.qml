import QtQuick
import QtTest
import Kelmor

TestCase {
    id: testCase
    name: "SerialPortSection"
    width: 1000
    height: 300
    visible: true
    when: windowShown

    Component {
        id: portComponent
        ScriptedSerialPort {}
    }

    Component {
        id: sectionComponent
        SerialPort {
            width: 940
        }
    }

    function init() {
        failOnWarning(/.*/)
        SettingsStore.clear()
    }

    function make(ports, stored) {
        const port = createTemporaryObject(portComponent, testCase, { portList: ports || [] })
        if (stored) {
            for (const key in stored)
                SettingsStore.setValue(key, stored[key])
        }
        const section = createTemporaryObject(sectionComponent, testCase, { serialPort: port })
        verify(section)
        return { port: port, section: section }
    }

    function child(section, name) {
        const c = findChild(section, name)
        verify(c, name)
        return c
    }

    function pickPort(section, name) {
        const combo = child(section, "portComboBox")
        const i = combo.find(name)
        verify(i >= 0, name)
        combo.currentIndex = i
        combo.activated(i)
    }

    function test_load_data() {
        return [
            { tag: "nothing stored", stored: {}, baud: "115200", port: "/dev/ttyS0", preferredRate: 115200 },
            { tag: "57600", stored: { "serial/baudRate": 57600 }, baud: "57600", port: "/dev/ttyS0", preferredRate: 57600 },
            { tag: "57600 as text", stored: { "serial/baudRate": "57600" }, baud: "57600", port: "/dev/ttyS0", preferredRate: 57600 },
            { tag: "4800", stored: { "serial/baudRate": 4800 }, baud: "9600", port: "/dev/ttyS0", preferredRate: 4800 },
            { tag: "no leading digits", stored: { "serial/baudRate": "fast" }, baud: "9600", port: "/dev/ttyS0", preferredRate: 9600 },
            { tag: "trailing letters", stored: { "serial/baudRate": "19200baud" }, baud: "19200", port: "/dev/ttyS0", preferredRate: 19200 },
            { tag: "stored port listed", stored: { "serial/portName": "/dev/ttyUSB0" }, baud: "115200", port: "/dev/ttyUSB0", preferredRate: 115200 },
            { tag: "stored port absent", stored: { "serial/portName": "COM3" }, baud: "115200", port: "/dev/ttyS0", preferredRate: 115200 },
        ]
    }

    function test_load(data) {
        const t = make(["/dev/ttyS0", "/dev/ttyUSB0"], data.stored)
        compare(child(t.section, "baudRateComboBox").currentText, data.baud)
        compare(child(t.section, "portComboBox").currentText, data.port)
        compare(t.section.preferredBaudRate, data.preferredRate)
        compare(t.section.preferredPortName, data.stored["serial/portName"] || "")
    }

    function test_connectStoresFirst_data() {
        return [
            { tag: "succeeds", succeeds: true },
            { tag: "fails", succeeds: false },
        ]
    }

    function test_connectStoresFirst(data) {
        const t = make(["COM3", "COM4"])
        t.port.connectSucceeds = data.succeeds
        const baud = child(t.section, "baudRateComboBox")
        baud.currentIndex = 0
        baud.activated(0)
        compare(t.section.preferredBaudRate, 9600)
        verify(!SettingsStore.contains("serial/baudRate"), "a pick stores nothing")
        const button = child(t.section, "connectButton")
        compare(button.text, "连接")
        mouseClick(button)
        compare(t.port.connectCalls, [["COM3", 9600, 8, 0, 1, 0]])
        compare(SettingsStore.value("serial/portName"), "COM3")
        compare(SettingsStore.value("serial/baudRate"), 9600)
        compare(typeof SettingsStore.value("serial/baudRate"), "number")
        compare(button.text, data.succeeds ? "断开连接" : "连接")
        compare(button.background.color, data.succeeds ? Qt.color("#e74c3c") : Qt.color("#2ecc71"))
        for (const name of ["portComboBox", "refreshButton", "baudRateComboBox"])
            compare(child(t.section, name).enabled, !data.succeeds, name)
        verify(button.enabled)
    }

    function test_disconnectStoresNothing() {
        const t = make(["COM3"], { "serial/portName": "COM9", "serial/baudRate": 38400 })
        t.port.open()
        const button = child(t.section, "connectButton")
        compare(button.text, "断开连接")
        mouseClick(button)
        compare(t.port.disconnectCalls, 1)
        compare(t.port.connectCalls, [])
        compare(SettingsStore.value("serial/portName"), "COM9")
        compare(SettingsStore.value("serial/baudRate"), 38400)
        compare(button.text, "连接")
    }

    function test_noPortListed() {
        const t = make([])
        mouseClick(child(t.section, "connectButton"))
        compare(t.port.connectCalls, [])
        verify(!SettingsStore.contains("serial/portName"))
    }

    function test_refresh() {
        const t = make(["COM3"])
        mouseClick(child(t.section, "refreshButton"))
        compare(t.port.refreshCalls, 1)
    }

    function test_listChanges() {
        const t = make(["COM1"], { "serial/portName": "COM3" })
        const combo = child(t.section, "portComboBox")
        compare(combo.currentText, "COM1")
        // The stored port shows up later: it is selected.
        t.port.setPorts(["COM1", "COM3"])
        compare(combo.currentText, "COM3")
        // The operator's pick wins over the stored port from then on.
        t.port.setPorts(["COM1", "COM3", "COM4"])
        pickPort(t.section, "COM4")
        t.port.setPorts(["COM0", "COM1", "COM3", "COM4"])
        compare(combo.currentText, "COM4")
        verify(SettingsStore.value("serial/portName") === "COM3", "a pick stores nothing")
        // The picked port goes away: the selection falls back to the first port.
        t.port.setPorts(["COM1", "COM3"])
        compare(combo.currentText, "COM1")
        t.port.setPorts([])
        compare(combo.count, 0)
    }

    function test_connectedPortErrorReturnsToDisconnected() {
        const t = make(["COM3"])
        mouseClick(child(t.section, "connectButton"))
        verify(!child(t.section, "portComboBox").enabled)
        // A new port while connected changes the entries, not the connection.
        t.port.setPorts(["COM3", "COM5"])
        compare(child(t.section, "portComboBox").count, 2)
        verify(t.port.isConnected)
        t.port.close()
        verify(child(t.section, "portComboBox").enabled)
        compare(child(t.section, "connectButton").text, "连接")
    }

    function test_layout() {
        const t = make(["COM3"])
        compare(child(t.section, "serialCard").height, 68)
        compare(child(t.section, "portComboBox").width, 260)
        compare(child(t.section, "baudRateComboBox").width, 170)
        compare(child(t.section, "refreshButton").width, 104)
        compare(child(t.section, "connectButton").width, 132)
        compare(child(t.section, "connectButton").height, 36)
    }
}
