import QtQuick
import QtTest
import Kelmor

TestCase {
    id: testCase
    name: "PrinterConfig"
    width: 1280
    height: 720
    visible: true
    when: windowShown

    Component {
        id: hostComponent
        Item {
            width: 1280
            height: 720
            readonly property alias dialog: dialog
            PrinterConfig {
                id: dialog
                onBackRequested: close()
            }
        }
    }

    SignalSpy {
        id: backSpy
        signalName: "backRequested"
    }

    function init() {
        failOnWarning(/.*/)
    }

    function makeDialog(properties) {
        const host = createTemporaryObject(hostComponent, testCase, properties || {})
        verify(host)
        backSpy.clear()
        backSpy.target = host.dialog
        return host.dialog
    }

    // Delegates made after creation are only in the visual tree.
    function findItem(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findItem(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    function child(dialog, name) {
        const c = findChild(dialog, name) || findItem(dialog.contentItem, name)
        verify(c, name)
        return c
    }

    function openIt(dialog) {
        dialog.open()
        tryCompare(dialog, "opened", true)
    }

    function test_firstOpening() {
        const d = makeDialog()
        openIt(d)
        compare(d.width, 980)
        compare(d.height, 690)
        compare(d.x, 150)
        compare(d.y, 15)
        compare(d.selectedPrinterIndex, 0)
        const card = child(d, "printerCard0")
        compare(card.color, Qt.rgba(0.23, 0.51, 0.96, 0.14))
        compare(card.width, 160)
        compare(card.height, 40)
        compare(child(d, "ticket_1ModuleComboBox").currentText, "称重模块")
        compare(child(d, "ticket_2ModuleComboBox").currentText, "分拣模块")
        compare(child(d, "templateCard1").width, 254)
        keyClick(Qt.Key_Escape)
        tryCompare(d, "visible", false)
    }

    function test_printerCards() {
        const d = makeDialog()
        d.printerList = ["佳博打印机", "备用打印机"]
        openIt(d)
        mouseClick(child(d, "printerCard1"))
        compare(d.selectedPrinterIndex, 1)
        compare(child(d, "printerCard0").color, Qt.rgba(1, 1, 1, 0.75))
        mouseClick(child(d, "printerCard1"))
        compare(d.selectedPrinterIndex, 1, "a second click keeps it selected")
        keyClick(Qt.Key_Escape)
    }

    function test_emptyPrinterList() {
        const d = createTemporaryQmlObject("import Kelmor; PrinterConfig { printerList: [] }", testCase)
        compare(d.selectedPrinterIndex, -1)
        d.open()
        tryCompare(d, "opened", true)
        compare(findItem(d.contentItem, "printerCard0"), null)
        keyClick(Qt.Key_Escape)
    }

    function test_testPrintChangesNothing() {
        const d = makeDialog()
        openIt(d)
        const first = child(d, "ticket_1ModuleComboBox")
        const second = child(d, "ticket_2ModuleComboBox")
        for (const name of ["ticket_1TestButton", "ticket_2TestButton"]) {
            compare(child(d, name).height, 36)
            mouseClick(child(d, name))
        }
        verify(d.opened)
        compare(first.currentText, "称重模块")
        compare(second.currentText, "分拣模块")
        compare(d.selectedPrinterIndex, 0)
        keyClick(Qt.Key_Escape)
    }

    function test_choicesSurviveClosing() {
        const d = makeDialog()
        openIt(d)
        const first = child(d, "ticket_1ModuleComboBox")
        first.currentIndex = 3
        first.activated(3)
        compare(child(d, "templateCard1").moduleIndex, 3)
        mouseClick(child(d, "printerCloseButton"))
        compare(backSpy.count, 1)
        tryCompare(d, "visible", false)
        openIt(d)
        compare(first.currentText, "库存模块")
        mouseClick(testCase, 10, 300)
        wait(50)
        verify(d.visible, "a press outside leaves it open")
        keyClick(Qt.Key_Escape)
        tryCompare(d, "visible", false)
        compare(backSpy.count, 1)
        // A new dialog, as after the next sign-in, starts from the fixed data.
        const fresh = makeDialog()
        compare(child(fresh, "ticket_1ModuleComboBox").currentText, "称重模块")
    }

    function test_negativeModuleIndexShowsTheFirst() {
        const d = makeDialog()
        child(d, "templateCard2").moduleIndex = -3
        compare(child(d, "ticket_2ModuleComboBox").currentIndex, 0)
    }
}
