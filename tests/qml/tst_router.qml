import QtQuick
import QtQuick.Controls
import QtTest
import Kelmor

Item {
    id: root
    width: 400
    height: 300

    property int destroyedPages: 0

    Component {
        id: pageComponent
        Item {
            property string _route: ""
            property var argument
            Component.onDestruction: root.destroyedPages++
        }
    }
    Component {
        id: plainPageComponent
        Item {}
    }

    StackView {
        id: stack
        anchors.fill: parent
    }

    TestCase {
        name: "Router"
        when: windowShown

        function init() {
            stack.clear(StackView.Immediate)
            Router.setStackView(stack)
            Router.routes = { "/login": pageComponent, "/home": pageComponent, "/off": null }
        }

        function test_pushSetsRouteAndArgument() {
            Router.navigate("/login")
            compare(stack.depth, 1)
            compare(stack.currentItem._route, "/login")
            compare(JSON.stringify(stack.currentItem.argument), "{}")
            Router.navigate("/home", { "who": 7 })
            compare(stack.depth, 2)
            compare(stack.currentItem._route, "/home")
            compare(stack.currentItem.argument.who, 7)
        }

        function test_navigateToARouteOnTheStackPopsBackToIt() {
            Router.navigate("/login")
            const login = stack.currentItem
            const firstArgument = login.argument
            Router.navigate("/home")
            const before = root.destroyedPages
            Router.navigate("/login")
            compare(stack.depth, 1)
            verify(stack.currentItem === login)
            verify(login.argument !== firstArgument, "the argument is a new object")
            compare(JSON.stringify(login.argument), "{}")
            tryCompare(root, "destroyedPages", before + 1)
        }

        function test_sameRouteOnlyReplacesTheArgument() {
            Router.navigate("/home", { "n": 1 })
            const page = stack.currentItem
            Router.navigate("/home", { "n": 2 })
            compare(stack.depth, 1)
            verify(stack.currentItem === page)
            compare(page.argument.n, 2)
        }

        function test_topMostPageOfARouteWins() {
            stack.push(pageComponent, { "_route": "/home" }, StackView.Immediate)
            const lower = stack.currentItem
            stack.push(pageComponent, { "_route": "/home" }, StackView.Immediate)
            const upper = stack.currentItem
            stack.push(pageComponent, { "_route": "/login" }, StackView.Immediate)
            Router.navigate("/home", { "x": 1 })
            compare(stack.depth, 2)
            verify(stack.currentItem === upper)
            compare(lower.argument, undefined)
        }

        function test_pageWithoutRouteIsNeverMatched() {
            stack.push(plainPageComponent, {}, StackView.Immediate)
            Router.navigate("/home")
            compare(stack.depth, 2)
            compare(stack.currentItem._route, "/home")
        }

        function test_unknownOrEmptyRouteChangesNothing() {
            Router.navigate("/login")
            Router.navigate("/x")
            Router.navigate("/login/")
            Router.navigate("/off")
            compare(stack.depth, 1)
            compare(stack.currentItem._route, "/login")
        }

        function test_noStackChangesNothing() {
            Router.stackView = null
            Router.navigate("/login")
            compare(stack.depth, 0)
        }

        function test_stackWithoutPushIsRefused() {
            Router.setStackView({ "depth": 0 })
            Router.navigate("/login")
            compare(stack.depth, 0)
        }

        function test_windowRegisterReceivesThePage() {
            const register = { "_to": null }
            Router.navigate("/login", {}, register)
            verify(register._to === stack.currentItem)
            const login = stack.currentItem
            Router.navigate("/home")
            const back = { "_to": null }
            Router.navigate("/login", {}, back)
            verify(back._to === login)
        }

        function test_backPopsWhenMoreThanOnePage() {
            Router.navigate("/login")
            Router.navigate("/home")
            Router.back()
            tryCompare(stack, "depth", 1)
            compare(stack.currentItem._route, "/login")
        }
    }
}
