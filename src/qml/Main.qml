import QtQuick
import QtQuick.Controls
import Kelmor
import "../api/index.js" as Api

ApplicationWindow {
    id: window
    objectName: "window"
    width: 1280
    height: 720
    title: "智能称重"
    visible: true

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
    }

    Loader {
        id: debugOverlayLoader
        objectName: "debugOverlayLoader"
        anchors.fill: parent
        z: 10000
        // Activated by the first frame and built in the background: the sign-in page shows
        // without waiting for the console, nor for the console's document to be set up.
        active: false
        asynchronous: true
        source: "views/Debug.qml"
        onLoaded: Router.debugWindow = item
    }
    Connections {
        target: window
        enabled: !debugOverlayLoader.active
        // Queued behind what the first frame's turn has already queued (the sign-in page's
        // reads of its stored state), so that the console's build does not delay them.
        function onFrameSwapped() {
            Qt.callLater(window._activateOverlay)
        }
    }
    function _activateOverlay() {
        debugOverlayLoader.active = true
    }

    // The home page's document is compiled in the background once the first frame is out,
    // while the operator signs in: the page then appears sooner after the sign-in. The
    // reference keeps the compiled document in the engine's cache.
    property var _homeDocument: null
    Connections {
        target: window
        enabled: window._homeDocument === null
        function onFrameSwapped() {
            window._homeDocument = Qt.createComponent(Router.routes["/home"], Component.Asynchronous)
        }
    }

    Component.onCompleted: {
        Api.setContext({ "tools": Tools, "network": Network, "router": Router })
        Router.setStackView(stack)
        Router.routes["/login"] = Qt.resolvedUrl("views/Login.qml")
        Router.routes["/home"] = Qt.resolvedUrl("views/Home.qml")
        Router.navigate("/login")
    }
}
