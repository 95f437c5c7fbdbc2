import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor
import "../../api/index.js" as Api
import "../../api/checkStatus.js" as CheckStatus

// Sign-in page: the phone number and password form with remembered credentials, the sign-in
// call and the hand-over to the home page, drawn as a brand panel beside the sign-in card.
// Secrets (the session token, the remembered password) live in CredentialStore only; the
// settings store keeps the rest of the session record.
Item {
    id: root
    objectName: "loginPage"

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    // The ambient blobs reach past the page's edges.
    clip: true

    property string _route: ""
    property var argument

    readonly property string phoneNumber: phoneField.text
    readonly property string password: passwordField.text
    property bool isLoggingIn: false
    property string loginError: ""
    property bool _rememberInitDone: false
    readonly property bool phoneValid: phoneField.text.length === 11
    readonly property bool canLogin: phoneValid && passwordField.text.length > 0

    readonly property int inputHeight: 48
    readonly property int inputRadius: 12
    readonly property int buttonHeight: 48
    readonly property int buttonRadius: 14
    readonly property int resetButtonWidth: 150

    readonly property bool compact: width < 980

    Material.theme: Material.Light
    Material.accent: Qt.rgba(0.23, 0.51, 0.96, 1.0)

    readonly property color primaryColor: Material.primary
    readonly property color accentColor: Material.accent
    readonly property color backgroundColor: Material.background
    readonly property color dividerColor: Material.dividerColor
    readonly property color bgTop: Qt.rgba(0.97, 0.98, 1.0, 1.0)
    readonly property color bgBottom: Qt.rgba(0.96, 0.99, 0.98, 1.0)
    readonly property color brandBlue: accentColor
    readonly property color brandCyan: Qt.lighter(accentColor, 1.30)
    readonly property color brandPurple: primaryColor

    readonly property string _iconFamily: iconsFont.status === FontLoader.Ready ? iconsFont.name : ""

    signal loginRequested()
    signal policyRequested(string policyName)

    FontLoader {
        id: iconsFont
        source: "../font/icons.ttf"
    }

    function iconChar(code) {
        return String.fromCharCode(code)
    }

    function _alpha(c, a) {
        return Qt.rgba(c.r, c.g, c.b, a)
    }

    function _ink(a) {
        return Qt.rgba(0.08, 0.10, 0.14, a)
    }

    function _text(v) {
        return (v === undefined || v === null) ? "" : String(v)
    }

    function _isEmptyReply(reply) {
        return reply === undefined || reply === null || reply === false || reply === 0 || reply === ""
    }

    // Only these exact forms: the upper-case text and other numbers count as off.
    function _isRememberOn(v) {
        return v === true || v === "true" || v === 1 || v === "1"
    }

    function clearLocalToken() {
        CredentialStore.remove(Def.userToken)
        if (SettingsStore.contains(Def.userToken))
            SettingsStore.remove(Def.userToken)
        Api.configure({ "token": "" })
    }

    function _forgetCredentials() {
        SettingsStore.remove("login/remember")
        SettingsStore.remove("login/phoneNumber")
        CredentialStore.remove("login/password")
        if (SettingsStore.contains("login/password"))
            SettingsStore.remove("login/password")
    }

    function _rememberCredentials(phone, pass) {
        SettingsStore.setValue("login/remember", true)
        SettingsStore.setValue("login/phoneNumber", phone)
        CredentialStore.setValue("login/password", pass)
        if (SettingsStore.contains("login/password"))
            SettingsStore.remove("login/password")
    }

    // The token of this run: the credential store's, or one an earlier version left in the
    // plain settings, which moves to the credential store now.
    function _storedToken() {
        var token = CredentialStore.value(Def.userToken)
        if (SettingsStore.contains(Def.userToken)) {
            var legacy = _text(SettingsStore.value(Def.userToken, ""))
            if (legacy !== "") {
                CredentialStore.setValue(Def.userToken, legacy)
                token = legacy
            }
            SettingsStore.remove(Def.userToken)
        }
        return token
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
        // What is remembered is what was sent, even if the fields change meanwhile.
        var sentPhone = phoneNumber
        var sentPassword = password
        Api.user.signIn(root, { "phoneNumber": sentPhone, "password": sentPassword }).then(function (reply) {
            isLoggingIn = false
            try {
                if (_isEmptyReply(reply)) {
                    loginError = "登录失败"
                    clearLocalToken()
                    return
                }
                if (rememberBox.checked)
                    _rememberCredentials(sentPhone, sentPassword)
                else
                    _forgetCredentials()
                var r = (reply !== null && typeof reply === "object") ? reply : {}
                var token = _text(r.Token)
                SettingsStore.setValue(Def.userAvatarUrl, _text(r.AvatarUrl))
                SettingsStore.setValue(Def.userNickName, _text(r.NickName))
                SettingsStore.setValue(Def.userPhoneNumber, _text(r.PhoneNumber))
                CredentialStore.setValue(Def.userToken, token)
                Api.configure({ "token": token })
                Router.navigate("/home")
            } catch (e) {
                // The operator gets the fallback text, not the script's own message.
                console.warn("[Kelmor] sign-in reply unreadable:", e)
                isLoggingIn = false
                clearLocalToken()
                loginError = friendlyLoginError(e)
            }
        }, function (err) {
            isLoggingIn = false
            clearLocalToken()
            loginError = friendlyLoginError(err)
        })
    }

    function reset() {
        phoneField.text = ""
        passwordField.text = ""
        loginError = ""
        phoneField.forceActiveFocus()
    }

    function _startLogin() {
        if (!canLogin || isLoggingIn || !_rememberInitDone)
            return
        loginRequested()
        login()
    }

    // Start-up, in two halves. At creation only the backend's base URL, which every request
    // of the run needs. The stored token and the remembered credentials come from the
    // credential store, whose reads wait for the platform's store while other events run:
    // they follow on the next turn after the page's first frame has been handed to the
    // renderer (the window's first step towards a frame with the page in it), so the page
    // shows without waiting for them. Until they are in place the fields take no input and
    // no sign-in starts (it would go out without the stored token).
    property bool _restoreQueued: false

    Component.onCompleted: {
        Api.configure({ "baseUrl": Def.apiBaseUrl })
        // Not in a window: no frame to wait for.
        if (!root.Window.window)
            _queueRestore()
    }

    Connections {
        target: root._restoreQueued ? null : root.Window.window
        // On the GUI thread, just before the frame's scene is synchronised to the renderer:
        // the restore runs once that is done. (The swap is reported to the GUI thread late
        // with a render thread.)
        function onAfterAnimating() {
            root._queueRestore()
        }
    }

    // A page that is in a window but never drawn (hidden) gets no frame: then it waits no
    // longer than this.
    Timer {
        interval: 500
        running: !root._restoreQueued
        onTriggered: root._queueRestore()
    }

    function _queueRestore() {
        if (_restoreQueued)
            return
        _restoreQueued = true
        Qt.callLater(_restoreRemembered)
    }

    function _restoreRemembered() {
        if (_rememberInitDone)
            return
        Api.configure({ "token": _storedToken() })
        var on = _isRememberOn(SettingsStore.value("login/remember", false))
        var phone = ""
        var remembered = ""
        if (on) {
            phone = _text(SettingsStore.value("login/phoneNumber", ""))
            if (SettingsStore.contains("login/password")) {
                remembered = _text(SettingsStore.value("login/password", ""))
                CredentialStore.setValue("login/password", remembered)
                SettingsStore.remove("login/password")
            } else {
                remembered = CredentialStore.value("login/password")
            }
        } else if (SettingsStore.contains("login/password")) {
            // A password in the clear never outlives the start.
            SettingsStore.remove("login/password")
        }
        // The box and both fields change together, once every read has answered.
        rememberBox.checked = on
        if (on) {
            phoneField.text = phone
            passwordField.text = remembered
        }
        _rememberInitDone = true
    }

    // Brand tile with a white glyph painted on a canvas.
    component FeatureIcon: Rectangle {
        id: tile
        // Children reach the tile through parent: qmlcachegen 6.4 crashes on its id here.
        property color fillColor: Qt.rgba(0.23, 0.51, 0.96, 1.0)
        property string iconType: ""

        width: 56
        height: 56
        radius: 14
        color: fillColor
        border.width: 0

        onIconTypeChanged: iconCanvas.repaint()

        Rectangle {
            z: -1
            y: 6
            width: parent.width
            height: parent.height - 6
            radius: parent.radius
            color: Qt.rgba(0, 0, 0, 0.10)
        }

        Canvas {
            id: iconCanvas
            objectName: "iconCanvas"
            width: 28
            height: 28
            anchors.centerIn: parent
            antialiasing: true
            contextType: "2d"

            function repaint() {
                requestPaint()
            }

            Component.onCompleted: repaint()

            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.clearRect(0, 0, width, height)
                ctx.save()
                ctx.lineWidth = 2
                ctx.strokeStyle = "white"
                ctx.fillStyle = "white"
                if (parent.iconType === "calculator") {
                    ctx.strokeRect(4, 3, width - 8, height - 6)
                    ctx.fillRect(7, 6, width - 14, 5)
                    for (var r = 0; r < 3; ++r) {
                        for (var c = 0; c < 3; ++c)
                            ctx.fillRect(8 + c * 5, 13 + r * 5, 3, 3)
                    }
                } else if (parent.iconType === "signal") {
                    var base = height - 4
                    for (var i = 0; i < 4; ++i) {
                        var h = 6 + i * 4
                        ctx.fillRect(4 + i * 7, base - h, 4, h)
                    }
                } else if (parent.iconType === "bolt") {
                    ctx.beginPath()
                    ctx.moveTo(14, 2)
                    ctx.lineTo(6, 15)
                    ctx.lineTo(13, 15)
                    ctx.lineTo(11, 26)
                    ctx.lineTo(22, 11)
                    ctx.lineTo(15, 11)
                    ctx.closePath()
                    ctx.fill()
                } else {
                    ctx.beginPath()
                    ctx.arc(width / 2, height / 2, 3, 0, 2 * Math.PI)
                    ctx.fill()
                }
                ctx.restore()
            }
        }
    }

    Rectangle {
        id: background
        anchors.fill: parent
        border.width: 1
        border.color: root.dividerColor
        gradient: Gradient {
            GradientStop { position: 0.0; color: root.bgTop }
            GradientStop { position: 1.0; color: root.bgBottom }
        }
    }

    Rectangle {
        id: leftBlob
        objectName: "leftBlob"
        width: 520
        height: 520
        radius: 260
        x: -170
        anchors.verticalCenter: parent.verticalCenter
        color: root._alpha(root.brandBlue, 0.08)
    }

    Rectangle {
        id: rightBlob
        objectName: "rightBlob"
        width: 620
        height: 620
        radius: 310
        x: root.width + 240 - width
        y: root.height + 260 - height
        color: root._alpha(root.brandCyan, 0.08)
    }

    Image {
        id: noiseLayer
        objectName: "noiseLayer"
        anchors.fill: parent
        source: "../image/noise.png"
        fillMode: Image.Tile
        opacity: 0.04
        asynchronous: true
        visible: status === Image.Ready
    }

    RowLayout {
        id: contentRow
        objectName: "contentRow"
        anchors.fill: parent
        anchors.margins: root.compact ? 24 : 56
        spacing: root.compact ? 24 : 48

        Item {
            id: brandPanel
            objectName: "brandPanel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !root.compact

            Column {
                id: brandColumn
                objectName: "brandColumn"
                x: 0
                width: Math.min(520, brandPanel.width)
                anchors.verticalCenter: parent.verticalCenter
                spacing: 18

                Row {
                    spacing: 10

                    Rectangle {
                        width: 46
                        height: 46
                        radius: 23
                        color: root._alpha(root.backgroundColor, 0.92)
                        border.width: 1
                        border.color: root.dividerColor

                        Text {
                            anchors.centerIn: parent
                            text: "D"
                            font.pixelSize: 22
                            font.bold: true
                            color: root.brandBlue
                        }
                    }

                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2

                        Text {
                            text: "Dorvane  DORVANE"
                            font.pixelSize: 16
                            font.bold: true
                            color: Qt.rgba(0.10, 0.12, 0.16, 0.90)
                        }

                        Text {
                            text: "智能电子秤"
                            font.pixelSize: 12
                            color: Qt.rgba(0.10, 0.12, 0.16, 0.55)
                        }
                    }
                }

                Text {
                    text: "智能称重系统"
                    font.pixelSize: 40
                    font.bold: true
                    color: Qt.rgba(0.07, 0.10, 0.15, 0.95)
                }

                Text {
                    text: "专业服务生鲜配送与批发物流领域\n精准称重 · 高效管理 · 智能统计"
                    font.pixelSize: 14
                    lineHeight: 1.3
                    color: Qt.rgba(0.07, 0.10, 0.15, 0.55)
                }

                Row {
                    objectName: "featureRow"
                    spacing: 14

                    FeatureIcon {
                        objectName: "featureCalculator"
                        fillColor: root.brandPurple
                        iconType: "calculator"
                    }
                    FeatureIcon {
                        objectName: "featureSignal"
                        fillColor: root.brandBlue
                        iconType: "signal"
                    }
                    FeatureIcon {
                        objectName: "featureBolt"
                        fillColor: Qt.darker(root.brandPurple, 1.20)
                        iconType: "bolt"
                    }
                }
            }
        }

        Item {
            id: cardColumn
            objectName: "cardColumn"
            Layout.preferredWidth: root.compact ? Math.min(420, root.width - 48) : 420
            Layout.fillWidth: false
            Layout.fillHeight: true

            Rectangle {
                id: card
                objectName: "card"
                width: parent.width
                // From the page's height rather than the column's, which the row rounds to whole pixels.
                height: Math.min(560, Math.max(500, 0.74 * (root.height - 2 * contentRow.anchors.margins)))
                anchors.verticalCenter: parent.verticalCenter
                radius: 16
                color: root._alpha(root.backgroundColor, 0.96)
                border.width: 1
                border.color: root.dividerColor
                clip: true

                ColumnLayout {
                    id: cardContent
                    objectName: "cardContent"
                    anchors.fill: parent
                    anchors.margins: 28
                    spacing: 14

                    Item {
                        Layout.preferredHeight: 2
                    }

                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: "登录"
                        font.pixelSize: 20
                        font.bold: true
                        color: root._ink(0.92)
                    }

                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: "欢迎使用Dorvane智能称重系统"
                        font.pixelSize: 12
                        color: root._ink(0.55)
                    }

                    Item {
                        Layout.preferredHeight: 4
                    }

                    Text {
                        text: "手机号"
                        font.pixelSize: 12
                        font.bold: true
                        color: root._ink(0.72)
                    }

                    TextField {
                        id: phoneField
                        objectName: "phoneField"
                        readOnly: !root._rememberInitDone
                        Layout.fillWidth: true
                        Layout.preferredHeight: root.inputHeight
                        leftPadding: 44
                        rightPadding: 16
                        topPadding: 0
                        bottomPadding: 0
                        topInset: 0
                        bottomInset: 0
                        leftInset: 0
                        rightInset: 0
                        verticalAlignment: TextInput.AlignVCenter
                        selectByMouse: true
                        font.pixelSize: 14
                        color: root._ink(0.92)
                        background: Rectangle {
                            radius: root.inputRadius
                            color: root._alpha(root.backgroundColor, 1.0)
                            border.width: 1
                            border.color: phoneField.activeFocus ? root._alpha(root.accentColor, 0.70) : root.dividerColor
                        }

                        Text {
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.iconChar(0xE717)
                            font.family: root._iconFamily
                            font.pixelSize: 18
                            color: root._ink(0.55)
                        }
                        placeholderText: "请输入手机号"
                        inputMethodHints: Qt.ImhDigitsOnly
                        validator: RegularExpressionValidator { regularExpression: /^\d{0,11}$/ }
                        onTextEdited: {
                            var cleaned = text.replace(/[^0-9]/g, "").slice(0, 11)
                            if (cleaned !== text)
                                text = cleaned
                        }
                        Keys.onReturnPressed: passwordField.forceActiveFocus()
                        Keys.onEnterPressed: passwordField.forceActiveFocus()
                    }

                    Text {
                        objectName: "phoneHint"
                        Layout.leftMargin: 2
                        visible: phoneField.text.length > 0 && !root.phoneValid
                        text: "手机号必须为 11 位数字"
                        font.pixelSize: 12
                        color: Qt.rgba(0.85, 0.22, 0.22, 1)
                    }

                    Text {
                        text: "密码"
                        font.pixelSize: 12
                        font.bold: true
                        color: root._ink(0.72)
                    }

                    TextField {
                        id: passwordField
                        objectName: "passwordField"
                        readOnly: !root._rememberInitDone
                        Layout.fillWidth: true
                        Layout.preferredHeight: root.inputHeight
                        leftPadding: 44
                        rightPadding: 44
                        topPadding: 0
                        bottomPadding: 0
                        topInset: 0
                        bottomInset: 0
                        leftInset: 0
                        rightInset: 0
                        verticalAlignment: TextInput.AlignVCenter
                        selectByMouse: true
                        font.pixelSize: 14
                        color: root._ink(0.92)
                        background: Rectangle {
                            radius: root.inputRadius
                            color: root._alpha(root.backgroundColor, 1.0)
                            border.width: 1
                            border.color: passwordField.activeFocus ? root._alpha(root.accentColor, 0.70) : root.dividerColor
                        }

                        Text {
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.iconChar(0xE72E)
                            font.family: root._iconFamily
                            font.pixelSize: 18
                            color: root._ink(0.55)
                        }

                        property bool passwordVisible: false
                        placeholderText: "请输入密码"
                        echoMode: passwordVisible ? TextInput.Normal : TextInput.Password
                        Keys.onReturnPressed: root._startLogin()
                        Keys.onEnterPressed: root._startLogin()

                        ToolButton {
                            id: eyeButton
                            objectName: "eyeButton"
                            width: 36
                            height: 36
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            topInset: 0
                            bottomInset: 0
                            leftInset: 0
                            rightInset: 0
                            padding: 0
                            focusPolicy: Qt.NoFocus
                            onClicked: passwordField.passwordVisible = !passwordField.passwordVisible
                            background: Rectangle {
                                radius: 10
                                color: eyeButton.pressed ? Qt.rgba(0, 0, 0, 0.06) : "transparent"
                            }
                            contentItem: Text {
                                text: root.iconChar(passwordField.passwordVisible ? 0xE890 : 0xED1A)
                                font.family: root._iconFamily
                                font.pixelSize: 14
                                color: root._ink(0.55)
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                    }

                    Text {
                        id: errorLine
                        objectName: "errorLine"
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        Layout.leftMargin: 2
                        visible: root.loginError !== ""
                        text: root.loginError
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        color: Qt.rgba(0.85, 0.22, 0.22, 1)
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10

                        Item {
                            id: rememberItem
                            objectName: "rememberItem"
                            Layout.preferredHeight: 26
                            Layout.preferredWidth: rememberIndicator.width + 8 + rememberText.implicitWidth

                            CheckBox {
                                id: rememberBox
                                objectName: "rememberBox"
                                anchors.fill: parent
                                padding: 0
                                text: ""
                                indicator: Item {}
                                contentItem: Item {}
                                background: Item {}
                                onCheckedChanged: {
                                    if (root._rememberInitDone && !checked)
                                        root._forgetCredentials()
                                }
                            }

                            Rectangle {
                                id: rememberIndicator
                                objectName: "rememberIndicator"
                                width: 16
                                height: 16
                                radius: 4
                                anchors.verticalCenter: parent.verticalCenter
                                border.width: 1
                                border.color: rememberBox.checked ? root._alpha(root.accentColor, 0.85)
                                                                  : root._alpha(root.dividerColor, 0.85)
                                color: rememberBox.checked ? root._alpha(root.accentColor, 0.18) : "transparent"

                                Text {
                                    anchors.centerIn: parent
                                    visible: rememberBox.checked
                                    text: "✓"
                                    font.pixelSize: 12
                                    color: root._alpha(root.accentColor, 0.95)
                                }
                            }

                            Text {
                                id: rememberText
                                objectName: "rememberText"
                                x: rememberIndicator.width + 8
                                anchors.verticalCenter: parent.verticalCenter
                                text: "记住密码"
                                font.pixelSize: 12
                                color: root._ink(0.70)
                            }

                            MouseArea {
                                objectName: "rememberArea"
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: {
                                    if (root._rememberInitDone)
                                        rememberBox.toggle()
                                }
                            }
                        }

                        Item {
                            Layout.fillWidth: true
                        }
                    }

                    Item {
                        Layout.preferredHeight: 8
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 14

                        Item {
                            Layout.fillWidth: true
                        }

                        Button {
                            id: resetButton
                            objectName: "resetButton"
                            Layout.preferredWidth: root.resetButtonWidth
                            Layout.preferredHeight: root.buttonHeight
                            Layout.minimumHeight: root.buttonHeight
                            padding: 0
                            topInset: 0
                            bottomInset: 0
                            leftInset: 0
                            rightInset: 0
                            onClicked: root.reset()
                            background: Rectangle {
                                radius: root.buttonRadius
                                color: root._alpha(root.backgroundColor, 0.90)
                                border.width: 1
                                border.color: resetButton.pressed ? root._alpha(root.dividerColor, 1.0) : root.dividerColor
                            }
                            contentItem: Text {
                                text: "重置"
                                font.pixelSize: 14
                                font.bold: true
                                color: Qt.rgba(0.10, 0.12, 0.16, 0.80)
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }

                        Button {
                            id: loginButton
                            objectName: "loginButton"
                            Layout.preferredWidth: root.resetButtonWidth
                            Layout.minimumWidth: root.resetButtonWidth
                            Layout.preferredHeight: root.buttonHeight
                            Layout.minimumHeight: root.buttonHeight
                            padding: 0
                            topInset: 0
                            bottomInset: 0
                            leftInset: 0
                            rightInset: 0
                            text: root.isLoggingIn ? "登录中..." : "登录"
                            enabled: root.canLogin && !root.isLoggingIn && root._rememberInitDone
                            opacity: enabled ? 1.0 : 0.45
                            onClicked: root._startLogin()
                            background: Rectangle {
                                radius: root.buttonRadius
                                gradient: Gradient {
                                    GradientStop {
                                        position: 0.0
                                        color: loginButton.pressed ? Qt.darker(root.brandPurple, 1.08) : root.brandPurple
                                    }
                                    GradientStop {
                                        position: 1.0
                                        color: loginButton.pressed ? Qt.darker(root.brandBlue, 1.06) : root.brandBlue
                                    }
                                }
                            }
                            contentItem: Item {
                                Text {
                                    anchors.left: parent.left
                                    anchors.leftMargin: 16
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: root.iconChar(0xEA47)
                                    font.family: root._iconFamily
                                    font.pixelSize: 16
                                    color: "white"
                                }
                                Text {
                                    anchors.centerIn: parent
                                    text: loginButton.text
                                    font.pixelSize: 14
                                    font.bold: true
                                    color: "white"
                                }
                            }
                        }

                        Item {
                            Layout.fillWidth: true
                        }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 1
                        color: root._alpha(root.dividerColor, 0.55)
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6

                        Text {
                            text: "登录即表示同意"
                            font.pixelSize: 11
                            color: root._ink(0.55)
                        }
                        Text {
                            objectName: "termsLink"
                            text: "服务条款"
                            font.pixelSize: 11
                            font.bold: true
                            color: root.accentColor
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.policyRequested("terms")
                            }
                        }
                        Text {
                            text: "和"
                            font.pixelSize: 11
                            color: root._ink(0.55)
                        }
                        Text {
                            objectName: "privacyLink"
                            text: "隐私政策"
                            font.pixelSize: 11
                            font.bold: true
                            color: root.accentColor
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.policyRequested("privacy")
                            }
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                    }
                }
            }

            Text {
                id: footerLine
                objectName: "footerLine"
                anchors.top: card.bottom
                anchors.topMargin: 16
                anchors.horizontalCenter: card.horizontalCenter
                text: "Dorvane智能称重系统  v1.0.0"
                font.pixelSize: 11
                color: root._ink(0.35)
            }
        }
    }

    ToolButton {
        id: debugButton
        objectName: "debugButton"
        width: 36
        height: 36
        z: 999
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 14
        anchors.rightMargin: 14
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        padding: 0
        onClicked: {
            if (Router.debugWindow)
                Router.debugWindow.visible = !Router.debugWindow.visible
        }
        background: Rectangle {
            radius: 10
            color: debugButton.pressed ? Qt.rgba(0, 0, 0, 0.06) : Qt.rgba(1, 1, 1, 0.70)
            border.width: 0
            border.color: "transparent"
        }
        contentItem: Item {
            Image {
                objectName: "debugImage"
                anchors.centerIn: parent
                width: 20
                height: 20
                source: "../image/btn_debug.png"
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }
        }
    }
}
