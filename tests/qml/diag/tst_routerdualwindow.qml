import QtQuick
import QtQuick.Controls
import QtTest
import Kelmor

// The dual-mode router window replaces the process-wide router's table: a test file of its own.
Item {
    id: root
    width: 200
    height: 200

    Component { id: routerDualModeTest; RouterDualModeTest {} }
    Component { id: keptPage; Item {} }

    TestCase {
        name: "RouterDualWindow"
        when: windowShown

        property var win: null
        property var stack: null

        function initTestCase() {
            failOnWarning(/.*/)
            Router.routes = { "/login": keptPage, "/home": keptPage }
            win = routerDualModeTest.createObject(root)
            verify(win)
            verify(waitForRendering(win.contentItem))
            stack = findChild(win.contentItem, "stack")
            verify(stack)
            tryCompare(stack, "busy", false)
        }

        function cleanupTestCase() {
            win.destroy()
        }

        function press(name) {
            const button = findChild(stack.currentItem, name)
            verify(button, name)
            mouseClick(button)
            tryCompare(stack, "busy", false)
        }

        function test_1_start() {
            compare(win.title, "Router Dual Mode Test")
            compare(win.width, 420)
            compare(win.height, 820)
            verify(Router.stackView === stack)
            compare(Object.keys(Router.routes).sort(), ["login", "main", "splash"], "the table is replaced")
            compare(stack.depth, 1)
            const splash = stack.currentItem
            compare(splash.objectName, "splash")
            compare(splash._route, "splash")
            compare(JSON.stringify(splash.argument), "{\"boot\":true}")
            compare(findChild(splash, "argumentText").text, "argument={\"boot\":true}")
            compare(String(splash.color), "#0f172a")
            verify(!findChild(splash, "backButton"), "the splash page offers no Back")
        }

        function test_2_sequence() {
            const steps = [
                { button: "goLoginButton", depth: 2, page: "login", argument: { "from": "splash" }, color: "#111827" },
                { button: "loginSuccessButton", depth: 3, page: "main", argument: { "user": "demo" }, color: "#052e16" },
                { button: "backButton", depth: 2, page: "login", color: "#111827" },
                { button: "backButton", depth: 1, page: "splash", color: "#0f172a" }
            ]
            for (let i = 0; i < steps.length; ++i) {
                const step = steps[i]
                press(step.button)
                compare(stack.depth, step.depth, "step " + i)
                const page = stack.currentItem
                compare(page.objectName, step.page, "step " + i)
                compare(String(page.color), step.color)
                if (step.argument) {
                    compare(JSON.stringify(page.argument), JSON.stringify(step.argument))
                    compare(page._route, step.page)
                }
                if (step.page === "main")
                    compare(findChild(page, "argumentText").text, "argument={\"user\":\"demo\"}")
            }
            compare(JSON.stringify(stack.currentItem.argument), "{\"boot\":true}", "the splash page as it was")
        }

        // The program's own routes are gone from the table.
        function test_3_programRoutesGone() {
            verify(!Object.prototype.hasOwnProperty.call(Router.routes, "/login"))
            Router.navigate("/login")
            compare(stack.depth, 1)
            compare(stack.currentItem.objectName, "splash")
        }
    }
}
