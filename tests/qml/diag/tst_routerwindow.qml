import QtQuick
import QtQuick.Controls
import QtTest
import Kelmor

// The router window takes over the process-wide router: a test file of its own.
Item {
    id: root
    width: 200
    height: 200

    Component { id: routerTest; RouterTest {} }
    Component { id: keptPage; Item {} }

    TestCase {
        name: "RouterWindow"
        when: windowShown

        property var win: null
        property var stack: null

        function initTestCase() {
            failOnWarning(/.*/)
            Router.routes = { "/kept": keptPage }
            win = routerTest.createObject(root)
            verify(win)
            verify(waitForRendering(win.contentItem))
            stack = findChild(win.contentItem, "stack")
            verify(stack)
        }

        function cleanupTestCase() {
            win.destroy()
        }

        function press(name) {
            const button = findChild(win.contentItem, name)
            verify(button, name)
            mouseClick(button)
            tryCompare(stack, "busy", false)
        }

        function depthLine() {
            return findChild(win.contentItem, "depthLabel").text
        }

        function test_1_takesOverTheRouter() {
            compare(win.title, "Router Test (StackView)")
            compare(win.width, 860)
            compare(win.height, 520)
            verify(Router.stackView === stack)
            compare(Object.keys(Router.routes).sort(), ["/a", "/b", "/kept"], "added, not replaced")
            compare(stack.depth, 1)
            compare(stack.currentItem.objectName, "pageHome")
            compare(depthLine(), "depth: 1")
        }

        // One sequence through the router's rules.
        function test_2_depthSequence() {
            const steps = [
                { button: "goAButton", depth: 2, page: "pageA", route: "/a" },
                { button: "goBButton", depth: 3, page: "pageB", route: "/b" },
                { button: "goAButton", depth: 2, page: "pageA", route: "/a" },
                { button: "goAButton", depth: 2, page: "pageA", route: "/a" },
                { button: "backButton", depth: 1, page: "pageHome" },
                { button: "backButton", depth: 1, page: "pageHome" },
                { button: "goBButton", depth: 2, page: "pageB", route: "/b" },
                { button: "backButton", depth: 1, page: "pageHome" }
            ]
            let previousArgument = null
            for (let i = 0; i < steps.length; ++i) {
                const step = steps[i]
                const before = Date.now()
                wait(2)
                press(step.button)
                compare(stack.depth, step.depth, "step " + i)
                compare(depthLine(), "depth: " + step.depth, "step " + i)
                const page = stack.currentItem
                compare(page.objectName, step.page, "step " + i)
                if (step.route === undefined)
                    continue
                compare(page._route, step.route)
                compare(page.argument.from, "test")
                verify(page.argument.t >= before, "a new argument each time")
                verify(page.argument !== previousArgument)
                previousArgument = page.argument
                compare(findChild(page, "routeText").text, "route: " + step.route)
                compare(findChild(page, "argumentText").text, "argument: " + JSON.stringify(page.argument))
            }
        }

        // "Back" at one page would end the program through the router; the window keeps it.
        function test_3_backAtOnePageKeepsRunning() {
            compare(stack.depth, 1)
            press("backButton")
            press("backButton")
            compare(stack.depth, 1)
            verify(win.visible)
        }
    }
}
