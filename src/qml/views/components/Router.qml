pragma Singleton
import QtQuick

// Route table and page navigation over one page stack. A route already on the stack is
// popped back to instead of being pushed a second time.
QtObject {
    id: router

    property var routes: ({})
    property var debugWindow: null
    property var serialPortManager: null
    property var stackView: null

    function setStackView(sv) {
        stackView = sv
    }

    function _resolveTarget(route) {
        if (!Object.prototype.hasOwnProperty.call(routes, route)) {
            console.error("Not Found Route", route)
            return undefined
        }
        return routes[route]
    }

    function navigatePage(route, argument, windowRegister) {
        if (argument === undefined)
            argument = {}
        if (!stackView) {
            console.error("Router.stackView is not set; call Router.setStackView(stackView) first.")
            return
        }
        if (!Object.prototype.hasOwnProperty.call(routes, route)) {
            _resolveTarget(route)
            return
        }
        const target = routes[route]
        if (!target)
            return

        const properties = { "_route": route }
        if (windowRegister)
            properties._windowRegister = windowRegister
        properties.argument = argument

        if (typeof stackView.get === "function" && typeof stackView.pop === "function") {
            for (let i = stackView.depth - 1; i >= 0; --i) {
                const page = stackView.get(i)
                if (!page || page._route !== route)
                    continue
                if (stackView.currentItem !== page)
                    stackView.pop(page)
                if ("argument" in page)
                    page.argument = argument
                if (windowRegister)
                    windowRegister._to = page
                return
            }
        }

        if (typeof stackView.push !== "function") {
            console.error("Router.stackView does not support push().")
            return
        }
        const created = stackView.push(target, properties)
        if (windowRegister)
            windowRegister._to = created
    }

    function navigate(route, argument, windowRegister) {
        navigatePage(route, argument, windowRegister)
    }

    function back() {
        if (stackView && typeof stackView.pop === "function" && stackView.depth > 1) {
            stackView.pop()
            return
        }
        Qt.exit(0)
    }
}
