import QtQuick
import QtQuick.Controls.Material
import QtTest
import Kelmor

TestCase {
    id: testCase
    name: "ScaleSensorConfig"
    width: 1280
    height: 720
    visible: true
    when: windowShown

    Component {
        id: hostComponent
        Item {
            id: host
            readonly property alias dialog: dialog
            readonly property alias manager: manager
            SerialPortManager { id: manager }
            ScaleSensorConfig {
                id: dialog
                serialPort: manager
                onBackRequested: close()
            }
        }
    }

    Component {
        id: orphanComponent
        ScaleSensorConfig { serialPort: null }
    }

    SignalSpy {
        id: backSpy
        signalName: "backRequested"
    }

    function init() {
        failOnWarning(/.*/)
        SettingsStore.clear()
    }

    function makeHost(w, h) {
        const host = createTemporaryObject(hostComponent, testCase, { width: w || 1280, height: h || 720 })
        verify(host)
        backSpy.clear()
        backSpy.target = host.dialog
        return host
    }

    function openDialog(host) {
        host.dialog.open()
        tryCompare(host.dialog, "opened", true)
    }

    function child(host, name) {
        const c = findChild(host.dialog, name)
        verify(c, name)
        return c
    }

    function test_geometry_data() {
        return [
            { tag: "1280x720", w: 1280, h: 720, width: 980, height: 690, x: 150, y: 15 },
            { tag: "900x600", w: 900, h: 600, width: 840, height: 570, x: 30, y: 15 },
            { tag: "1041x721", w: 1041, h: 721, width: 980, height: 691, x: 31, y: 15 },
        ]
    }

    function test_geometry(data) {
        const host = makeHost(data.w, data.h)
        openDialog(host)
        compare(host.dialog.width, data.width)
        compare(host.dialog.height, data.height)
        compare(host.dialog.x, data.x)
        compare(host.dialog.y, data.y)
        keyClick(Qt.Key_Escape)
        tryCompare(host.dialog, "visible", false)
    }

    function test_withoutParent() {
        const d = orphanComponent.createObject(null, { serialPort: null })
        verify(d)
        compare(d.width, 980)
        compare(d.height, 720)
        compare(d.x, 0)
        compare(d.y, 0)
        d.destroy()
    }

    function test_frame() {
        const host = makeHost()
        compare(host.dialog.calibrationStage, 0)
        compare(host.dialog.paramLabelWidth, 92)
        compare(host.dialog.paramFieldWidth, 240)
        compare(host.dialog.iconChar(0xE711), "\ue711")
        verify(host.dialog.modal)
        compare(host.dialog.title, "")
        openDialog(host)
        const close = child(host, "scaleSensorCloseButton")
        compare(close.width, 36)
        compare(close.height, 36)
        compare(close.Accessible.name, "关闭")
        tryCompare(child(host, "scaleSensorCloseGlyph"), "text", "\ue711")
        // Three sections in order, each with its tinted card.
        const order = ["serialPortSection", "calibrationSection", "parameterSection"].map(n => child(host, n).y)
        verify(order[0] < order[1] && order[1] < order[2], JSON.stringify(order))
        verify(Qt.colorEqual(child(host, "serialCard").color, Qt.rgba(0.25, 0.55, 1.0, 0.10)))
        verify(Qt.colorEqual(child(host, "calibrationCard").color, Qt.rgba(0.95, 0.65, 0.25, 0.12)))
        verify(Qt.colorEqual(child(host, "parameterCard").color, Qt.rgba(0.20, 0.80, 0.55, 0.12)))
        compare(child(host, "serialPortSection").width, child(host, "contentColumn").width)
        compare(String(host.dialog.Material.accent), String(Qt.rgba(0.23, 0.51, 0.96, 1.0)))
    }

    function test_closing() {
        const host = makeHost()
        openDialog(host)
        mouseClick(child(host, "scaleSensorCloseButton"))
        compare(backSpy.count, 1)
        tryCompare(host.dialog, "visible", false)
        compare(backSpy.count, 1)

        openDialog(host)
        keyClick(Qt.Key_Escape)
        tryCompare(host.dialog, "visible", false)
        compare(backSpy.count, 1)

        openDialog(host)
        mouseClick(testCase, 20, 300)
        wait(50)
        verify(host.dialog.visible, "a press outside leaves it open")
        keyClick(Qt.Key_Escape)
        tryCompare(host.dialog, "visible", false)
    }

    function test_reopeningKeepsEverything() {
        const host = makeHost()
        openDialog(host)
        const calibration = child(host, "calibrationSection")
        calibration.stageChangeRequested(1)
        compare(host.dialog.calibrationStage, 1)
        // No stepping rule of the dialog's own.
        calibration.stageChangeRequested(3)
        compare(host.dialog.calibrationStage, 3)
        compare(calibration.stage, 3)
        const baud = child(host, "baudRateComboBox")
        baud.currentIndex = 2
        baud.activated(2)
        const filter = child(host, "filterStrengthComboBox")
        filter.currentIndex = 4
        filter.activated(4)
        keyClick(Qt.Key_Escape)
        tryCompare(host.dialog, "visible", false)
        openDialog(host)
        compare(host.dialog.calibrationStage, 3)
        compare(baud.currentText, "38400")
        compare(filter.currentText, "加权FIR")
        compare(SettingsStore.value("scale/filterStrength"), 5)
        keyClick(Qt.Key_Escape)
    }

    function test_sidewaysDragDoesNothing() {
        const host = makeHost(900, 600)
        openDialog(host)
        const scroll = child(host, "contentScroll")
        const flick = scroll.contentItem
        compare(flick.flickableDirection, Flickable.VerticalFlick)
        compare(flick.contentWidth, flick.width)
        mouseDrag(scroll, scroll.width / 2, 200, -300, 0, Qt.LeftButton, Qt.NoModifier, 10)
        wait(100)
        compare(flick.contentX, 0)
        flick.contentX = 40
        compare(flick.contentX, 0, "a horizontal offset is put back at once")
        // The wheel moves it vertically.
        verify(flick.contentHeight > flick.height)
        mouseWheel(scroll, scroll.width / 2, 300, 0, -240)
        tryVerify(() => flick.contentY > 0)
        compare(flick.contentX, 0)
        keyClick(Qt.Key_Escape)
    }
}
