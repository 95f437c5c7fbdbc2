import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor
import "../../api/index.js" as Api
import "../../api/checkStatus.js" as CheckStatus

// Sign-in page: signs in against the backend, keeps the session in the settings store and
// hands over to the home page. It remembers no password.
Page {
    id: root
    objectName: "loginPage"

    property string _route: ""
    property var argument

    readonly property string phoneNumber: phoneField.text
    readonly property string password: passwordField.text
    property bool isLoggingIn: false
    property string loginError: ""
    readonly property bool phoneValid: phoneField.text.length === 11
    readonly property bool canLogin: phoneValid && passwordField.text.length > 0

    signal loginRequested()

    Material.theme: Material.Light
    Material.accent: Qt.rgba(0.23, 0.51, 0.96, 1)

    function clearLocalToken() {
        SettingsStore.remove(Def.userToken)
        Api.configure({ "token": "" })
    }

    function _text(v) {
        return (v === undefined || v === null) ? "" : String(v)
    }

    function _isEmptyReply(reply) {
        return reply === undefined || reply === null || reply === false || reply === 0 || reply === ""
    }

    function friendlyLoginError(err) {
        var parsed = (err && err.parsed && typeof err.parsed === "object") ? err.parsed : null
        var code = null
        if (parsed) {
            var names = ["Code", "code", "Status", "status"]
            for (var i = 0; i < names.length; ++i) {
                if (parsed[names[i]] !== undefined && parsed[names[i]] !== null) {
                    code = parsed[names[i]]
                    break
                }
            }
        }
        var status = (err && err.status !== undefined && err.status !== null) ? err.status : null
        var message = CheckStatus.messageFromStatus(code !== null ? code : status)
        if (message !== CheckStatus.fallbackMessage)
            return message
        if (parsed && parsed.Msg)
            return String(parsed.Msg)
        if (err && err.errorString)
            return String(err.errorString)
        return "登录失败"
    }

    function login() {
        if (isLoggingIn)
            return
        loginError = ""
        isLoggingIn = true
        Api.user.signIn(root, { "phoneNumber": phoneNumber, "password": password }).then(function (reply) {
            isLoggingIn = false
            if (_isEmptyReply(reply)) {
                loginError = "登录失败"
                clearLocalToken()
                return
            }
            try {
                // No remember box yet: nothing of the credentials is kept.
                SettingsStore.remove("login/remember")
                SettingsStore.remove("login/phoneNumber")
                SettingsStore.remove("login/password")
                var r = (typeof reply === "object") ? reply : {}
                SettingsStore.setValue(Def.userAvatarUrl, _text(r.AvatarUrl))
                SettingsStore.setValue(Def.userNickName, _text(r.NickName))
                SettingsStore.setValue(Def.userPhoneNumber, _text(r.PhoneNumber))
                SettingsStore.setValue(Def.userToken, _text(r.Token))
                Api.configure({ "token": _text(r.Token) })
                Router.navigate("/home")
            } catch (e) {
                clearLocalToken()
                loginError = friendlyLoginError({ "errorString": String(e) })
            }
        }, function (err) {
            isLoggingIn = false
            clearLocalToken()
            loginError = friendlyLoginError(err)
        })
    }

    function _startLogin() {
        if (!canLogin || isLoggingIn)
            return
        loginRequested()
        login()
    }

    Component.onCompleted: {
        Api.configure({ "baseUrl": Def.apiBaseUrl, "token": _text(SettingsStore.value(Def.userToken, "")) })
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(380, root.width - 48)
        spacing: 14

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "智能称重"
            font.pixelSize: 32
            font.bold: true
        }

        Label {
            text: "手机号"
            font.pixelSize: 12
            font.bold: true
        }

        TextField {
            id: phoneField
            objectName: "phoneField"
            Layout.fillWidth: true
            placeholderText: "请输入手机号"
            inputMethodHints: Qt.ImhDigitsOnly
            selectByMouse: true
            validator: RegularExpressionValidator { regularExpression: /^\d{0,11}$/ }
            Keys.onReturnPressed: passwordField.forceActiveFocus()
            Keys.onEnterPressed: passwordField.forceActiveFocus()
        }

        Label {
            objectName: "phoneHint"
            visible: phoneField.text.length > 0 && !root.phoneValid
            text: "手机号必须为 11 位数字"
            font.pixelSize: 12
            color: Qt.rgba(0.85, 0.22, 0.22, 1)
        }

        Label {
            text: "密码"
            font.pixelSize: 12
            font.bold: true
        }

        TextField {
            id: passwordField
            objectName: "passwordField"
            Layout.fillWidth: true
            placeholderText: "请输入密码"
            echoMode: TextInput.Password
            selectByMouse: true
            Keys.onReturnPressed: root._startLogin()
            Keys.onEnterPressed: root._startLogin()
        }

        Label {
            id: errorLine
            objectName: "errorLine"
            Layout.fillWidth: true
            visible: root.loginError !== ""
            text: root.loginError
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Qt.rgba(0.85, 0.22, 0.22, 1)
        }

        Button {
            id: loginButton
            objectName: "loginButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 150
            text: root.isLoggingIn ? "登录中..." : "登录"
            highlighted: true
            enabled: root.canLogin && !root.isLoggingIn
            onClicked: root._startLogin()
        }
    }

    ToolButton {
        id: debugButton
        objectName: "debugButton"
        width: 36
        height: 36
        z: 10
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 14
        anchors.rightMargin: 14
        text: "⚙"
        onClicked: {
            if (Router.debugWindow)
                Router.debugWindow.visible = !Router.debugWindow.visible
        }
    }
}
