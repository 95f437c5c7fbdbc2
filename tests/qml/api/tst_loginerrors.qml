import QtQuick
import QtTest
import Kelmor

// The sign-in page's error line: backend code first, then HTTP status, Msg, error text.
TestCase {
    id: testCase
    name: "LoginErrors"
    width: 1280
    height: 720
    when: windowShown

    property var page: null

    // Stands in for the debug console overlay the main window registers.
    QtObject {
        id: overlay
        property bool visible: false
    }

    function initTestCase() {
        failOnWarning(/.*/)
    }

    // A page of its own for every test function.
    function init() {
        var component = Qt.createComponent("qrc:/qt/qml/Kelmor/src/qml/views/Login.qml")
        compare(component.status, Component.Ready, component.errorString())
        page = createTemporaryObject(component, testCase, { "width": 1280, "height": 720 })
        verify(page)
        // The remembered state and the token follow the page's creation.
        tryCompare(page, "_rememberInitDone", true)
    }

    function test_friendlyLoginError_data() {
        return [
            { tag: "code 401001 under any status", err: { status: 500, parsed: { Code: 401001, Msg: "x" } }, text: "用户名不存在或密码错误" },
            { tag: "code as text", err: { status: 401, parsed: { code: "401004" } }, text: "访问令牌错误" },
            { tag: "Status member", err: { status: 400, parsed: { Status: 400000 } }, text: "参数错误" },
            { tag: "unknown code, Msg", err: { status: 401, parsed: { Code: 123, Msg: "自定义" } }, text: "自定义" },
            { tag: "Msg without code under 401", err: { status: 401, parsed: { Msg: "m" } }, text: "登录失效！请您重新登录" },
            { tag: "status 500 without a code", err: { status: 500, parsed: "oops", errorString: "Internal" }, text: "服务异常！" },
            { tag: "code 0 counts as present", err: { status: 401, parsed: { Code: 0 }, errorString: "e" }, text: "e" },
            { tag: "no status, transport text", err: { status: 0, parsed: "", errorString: "Connection refused" }, text: "Connection refused" },
            { tag: "local failure", err: { status: -1, parsed: null, errorString: "Request context not initialized" }, text: "Request context not initialized" },
            { tag: "nothing at all", err: { status: 0, parsed: null, errorString: "" }, text: "登录失败" },
            { tag: "no error object", err: null, text: "登录失败" }
        ]
    }

    function test_friendlyLoginError(data) {
        compare(page.friendlyLoginError(data.err), data.text)
    }

    function test_canLogin() {
        var phone = findChild(page, "phoneField")
        var password = findChild(page, "passwordField")
        var button = findChild(page, "loginButton")
        phone.text = ""
        password.text = ""
        verify(!button.enabled)
        phone.text = "1380013800"
        password.text = "pw"
        verify(!page.phoneValid)
        verify(!page.canLogin)
        phone.text = "13800138000"
        verify(page.canLogin)
        verify(button.enabled)
        password.text = ""
        verify(!button.enabled)
    }

    function test_debugButton() {
        // The test case itself is not shown: put a page straight into the window so that it
        // takes real clicks.
        var component = Qt.createComponent("qrc:/qt/qml/Kelmor/src/qml/views/Login.qml")
        var shown = createTemporaryObject(component, testCase.Window.window.contentItem,
                                          { "width": 1280, "height": 720 })
        verify(shown)
        var button = findChild(shown, "debugButton")
        verify(button)
        compare(button.width, 36)
        compare(button.height, 36)
        var topRight = button.mapToItem(shown, button.width, 0)
        compare(topRight.x, shown.width - 14)
        compare(topRight.y, 14)
        verify(button.z > 0) // above the form

        var previous = Router.debugWindow
        Router.debugWindow = null
        mouseClick(button) // nothing to show: no effect, no error
        Router.debugWindow = overlay
        overlay.visible = false
        mouseClick(button)
        compare(overlay.visible, true)
        mouseClick(button)
        compare(overlay.visible, false)
        Router.debugWindow = previous
    }

    function test_phoneFieldTakesDigitsOnly() {
        var phone = findChild(page, "phoneField")
        phone.text = ""
        phone.forceActiveFocus()
        keyClick(Qt.Key_1)
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_2)
        compare(phone.text, "12")
        for (var i = 0; i < 12; ++i)
            keyClick(Qt.Key_9)
        compare(phone.text.length, 11)
    }
}
