import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import QtTest
import Kelmor

Item {
    id: root
    width: 800
    height: 600

    property int pageClicks: 0

    // The page beneath the dialog.
    MouseArea {
        anchors.fill: parent
        onClicked: root.pageClicks++
    }

    Item {
        id: host
        x: 30
        y: 40
        width: 100
        height: 100
    }

    Component {
        id: dialogComponent
        ConfirmDialog {}
    }
    Component {
        id: windowComponent
        Window {
            property alias dialog: windowDialog
            width: 640
            height: 480
            visible: true
            Item {
                width: 10
                height: 10
                ConfirmDialog { id: windowDialog }
            }
        }
    }

    TestCase {
        id: testCase
        name: "ConfirmDialog"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            root.pageClicks = 0
        }

        // Declared inside a small item, as hosts do; it still lives in the window's overlay.
        function createDialog(properties) {
            const dialog = createTemporaryObject(dialogComponent, host, properties || {})
            verify(dialog)
            return dialog
        }

        function record(dialog) {
            const log = []
            dialog.confirmed.connect(() => log.push("confirmed" + (dialog.visible ? ":open" : ":closed")))
            dialog.cancelled.connect(() => log.push("cancelled" + (dialog.visible ? ":open" : ":closed")))
            dialog.closed.connect(() => log.push("closed"))
            return log
        }

        function openDialog(dialog) {
            dialog.open()
            tryCompare(dialog, "opened", true)
        }

        function test_defaults() {
            const dialog = createDialog()
            compare(dialog.title, "")
            compare(dialog.message, "确定要执行此操作吗？")
            compare(dialog.confirmText, "确定")
            compare(dialog.cancelText, "取消")
            verify(dialog.modal)
            compare(dialog.closePolicy, Popup.CloseOnEscape | Popup.CloseOnPressOutside)
            verify(dialog.parent === dialog.Overlay.overlay)
            verify(!dialog.visible)
            openDialog(dialog)
            compare(findChild(dialog.contentItem, "messageText").text, "确定要执行此操作吗？")
            compare(findChild(dialog.footer, "confirmButton").text, "确定")
            compare(findChild(dialog.footer, "cancelButton").text, "取消")
            const cancel = findChild(dialog.footer, "cancelButton").background
            const confirm = findChild(dialog.footer, "confirmButton").background
            verify(Qt.colorEqual(cancel.color, "#f5f5f5"))
            compare(cancel.border.width, 1)
            compare(cancel.radius, 16)
            verify(Qt.colorEqual(confirm.color, dialog.Material.primary))
            compare(confirm.border.width, 0)
        }

        function test_buttons_data() {
            return [
                { tag: "confirm", button: "confirmButton", expected: ["confirmed:open", "closed"] },
                { tag: "cancel", button: "cancelButton", expected: ["cancelled:open", "closed"] }
            ]
        }

        // The signal comes once, while the dialog is still open, and then it closes.
        function test_buttons(data) {
            const dialog = createDialog({ title: "清空", message: "确定清空全部明细吗？" })
            const log = record(dialog)
            openDialog(dialog)
            mouseClick(findChild(dialog.footer, data.button))
            tryCompare(dialog, "visible", false)
            compare(log, data.expected)
            compare(root.pageClicks, 0)
        }

        function test_closingWithoutAnswer_data() {
            return [{ tag: "escape" }, { tag: "press outside" }]
        }

        // Neither signal: the guarded action does not run, and the press does not reach the page.
        function test_closingWithoutAnswer(data) {
            const dialog = createDialog()
            const log = record(dialog)
            openDialog(dialog)
            if (data.tag === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(root, 10, 10)
            tryCompare(dialog, "visible", false)
            compare(log, ["closed"])
            compare(root.pageClicks, 0)
        }

        function test_messageSetBeforeOpeningIsShown() {
            const dialog = createDialog()
            openDialog(dialog)
            mouseClick(findChild(dialog.footer, "cancelButton"))
            tryCompare(dialog, "visible", false)
            dialog.message = "确定删除「苹果」吗？"
            openDialog(dialog)
            compare(findChild(dialog.contentItem, "messageText").text, "确定删除「苹果」吗？")
            // Reopened any number of times; the captions stay as set.
            dialog.confirmText = "删除"
            compare(findChild(dialog.footer, "confirmButton").text, "删除")
        }

        function test_emptyMessageKeepsTheButtons() {
            const dialog = createDialog({ message: "" })
            const log = record(dialog)
            openDialog(dialog)
            compare(findChild(dialog.contentItem, "messageText").text, "")
            const confirm = findChild(dialog.footer, "confirmButton")
            const cancel = findChild(dialog.footer, "cancelButton")
            verify(confirm.visible && cancel.visible)
            compare(confirm.width, 80)
            compare(confirm.height, 32)
            compare(confirm.background.height, 32)
            compare(cancel.background.width, 80)
            // Cancel first, confirm rightmost, 12 apart, 20 from the footer's right and bottom.
            const c = confirm.mapToItem(dialog.footer, 0, 0)
            const k = cancel.mapToItem(dialog.footer, 0, 0)
            compare(k.x + cancel.width + 12, c.x)
            compare(c.x + confirm.width + 20, dialog.footer.width)
            compare(c.y + confirm.height + 20, dialog.footer.height)
            mouseClick(confirm)
            tryCompare(dialog, "visible", false)
            compare(log, ["confirmed:open", "closed"])
        }

        function test_sizes() {
            const dialog = createDialog()
            compare(dialog.contentItem.implicitWidth, 320)
            compare(dialog.contentItem.implicitHeight, 120)
            compare(dialog.footer.implicitHeight, 56)
            compare(dialog.footer.implicitWidth, 320)
        }

        function test_staysCentredWhenTheWindowResizes() {
            const win = createTemporaryObject(windowComponent, root)
            waitForRendering(win.contentItem)
            const dialog = win.dialog
            dialog.open()
            tryCompare(dialog, "opened", true)
            const overlay = dialog.parent
            verify(overlay === dialog.Overlay.overlay)
            function checkCentred() {
                compare(dialog.x + dialog.width / 2, overlay.width / 2)
                compare(dialog.y + dialog.height / 2, overlay.height / 2)
            }
            checkCentred()
            win.width = 1000
            win.height = 700
            tryCompare(overlay, "width", 1000)
            tryCompare(overlay, "height", 700)
            checkCentred()
            dialog.close()
            tryCompare(dialog, "visible", false)
        }
    }
}
