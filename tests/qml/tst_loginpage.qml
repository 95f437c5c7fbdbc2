import QtQuick
import QtTest
import Kelmor

// The sign-in page without a backend: its geometry in both layouts, the brand tiles' pixels,
// the remembered credentials at start and on unticking, and the form's input rules.
TestCase {
    id: testCase
    name: "LoginPage"
    width: 1280
    height: 720
    when: windowShown

    readonly property string pageUrl: "qrc:/qt/qml/Kelmor/src/qml/views/Login.qml"

    Component {
        id: hostComponent
        Item {}
    }

    SignalSpy {
        id: loginSpy
        signalName: "loginRequested"
    }

    SignalSpy {
        id: policySpy
        signalName: "policyRequested"
    }

    function initTestCase() {
        failOnWarning(/.*/)
    }

    function init() {
        SettingsStore.clear()
        CredentialStore.remove("login/password")
        CredentialStore.remove("user/token")
    }

    function cleanupTestCase() {
        SettingsStore.clear()
        CredentialStore.remove("login/password")
        CredentialStore.remove("user/token")
    }

    // A page in the shown window, sized by its parent as the page stack would; returned as
    // created, before its remembered state is read.
    function createNewPage(w, h) {
        var host = createTemporaryObject(hostComponent, testCase.Window.window.contentItem,
                                         { "width": w || 1280, "height": h || 720 })
        var component = Qt.createComponent(pageUrl)
        compare(component.status, Component.Ready, component.errorString())
        var page = component.createObject(host)
        verify(page)
        return page
    }

    // The same page once its start-up is done (remembered fields and token in place).
    function createPage(w, h) {
        var page = createNewPage(w, h)
        tryCompare(page, "_rememberInitDone", true)
        return page
    }

    function child(page, name) {
        var item = findChild(page, name)
        verify(item, name)
        return item
    }

    function rectIn(page, item) {
        var p = item.mapToItem(page, 0, 0)
        return { "x": p.x, "y": p.y, "w": item.width, "h": item.height }
    }

    function test_geometry_data() {
        return [
            { tag: "1280", w: 1280, compact: false, panel: 700, column: 520, cardX: 804, cardW: 420 },
            { tag: "980 still two columns", w: 980, compact: false, panel: 400, column: 400, cardX: 504, cardW: 420 },
            { tag: "1100 full brand column", w: 1100, compact: false, panel: 520, column: 520, cardX: 624, cardW: 420 },
            { tag: "979 compact", w: 979, compact: true, panel: -1, column: -1, cardX: 24, cardW: 420 },
            { tag: "400 compact narrow", w: 400, compact: true, panel: -1, column: -1, cardX: 24, cardW: 352 }
        ]
    }

    function test_geometry(data) {
        var page = createPage(data.w, 720)
        compare(page.width, data.w)
        compare(page.compact, data.compact)
        var panel = child(page, "brandPanel")
        compare(panel.visible, !data.compact)
        if (!data.compact) {
            compare(rectIn(page, panel).x, 56)
            compare(panel.width, data.panel)
            compare(child(page, "brandColumn").width, data.column)
        }
        var card = rectIn(page, child(page, "card"))
        compare(card.x, data.cardX)
        compare(card.w, data.cardW)
        compare(card.h, 500)
        compare(card.y, 110)
        var footer = child(page, "footerLine")
        compare(rectIn(page, footer).y, 626)
        compare(footer.text, "Dorvane智能称重系统  v1.0.0")
        fuzzyCompare(rectIn(page, footer).x + footer.width / 2, card.x + card.w / 2, 1)
        var button = child(page, "debugButton")
        var b = rectIn(page, button)
        compare(b.w, 36)
        compare(b.h, 36)
        compare(b.x + b.w, data.w - 14)
        compare(b.y, 14)
    }

    function test_cardHeight_data() {
        return [
            { tag: "720 two columns", w: 1280, h: 720, card: 500 },
            { tag: "787.68 two columns, still the least", w: 1280, h: 787.68, card: 500 },
            { tag: "800 two columns, in between", w: 1280, h: 800, card: 0.74 * 688 },
            { tag: "868.76 two columns, the most", w: 1280, h: 868.76, card: 560 },
            { tag: "1000 two columns", w: 1280, h: 1000, card: 560 },
            { tag: "723.68 compact, the least", w: 900, h: 723.68, card: 500 },
            { tag: "760 compact, in between", w: 900, h: 760, card: 0.74 * 712 },
            { tag: "804.76 compact, the most", w: 900, h: 804.76, card: 560 },
            { tag: "400 too short: centred, beyond the column", w: 1280, h: 400, card: 500 }
        ]
    }

    function test_cardHeight(data) {
        var page = createPage(data.w, data.h)
        var card = child(page, "card")
        fuzzyCompare(card.height, data.card, 0.01)
        var column = child(page, "cardColumn")
        fuzzyCompare(card.y + card.height / 2, column.height / 2, 1)
    }

    function test_compactFollowsTheWidth() {
        var page = createPage(1280, 720)
        var card = child(page, "card")
        page.parent.width = 979
        compare(page.compact, true)
        compare(child(page, "brandPanel").visible, false)
        // The row lays out again before the next frame.
        tryVerify(function () { return rectIn(page, card).x === 24 })
        page.parent.width = 980
        compare(page.compact, false)
        tryVerify(function () { return rectIn(page, card).x === 504 })
    }

    function test_palette() {
        var page = createPage()
        // The style keeps colours at eight bits a channel.
        fuzzyCompare(page.accentColor.r, 0.23, 1 / 255)
        fuzzyCompare(page.accentColor.g, 0.51, 1 / 255)
        fuzzyCompare(page.accentColor.b, 0.96, 1 / 255)
        compare(Qt.colorEqual(page.brandBlue, page.accentColor), true)
        compare(Qt.colorEqual(page.brandCyan, Qt.lighter(page.accentColor, 1.30)), true)
        compare(Qt.colorEqual(page.brandPurple, page.primaryColor), true)
        compare(page.iconChar(0xE717), "\uE717")
    }

    // TestCase.grabImage of a nested item crops at the wrong place on 6.4: grab the page and
    // read the tile's pixels at its place in it.
    function grabTile(page, tile) {
        var p = tile.mapToItem(page, 0, 0)
        return { "image": grabImage(page), "x": Math.round(p.x), "y": Math.round(p.y) }
    }

    function isWhite(grab, x, y) {
        var c = grab.image.pixel(grab.x + x, grab.y + y)
        return c.r > 0.85 && c.g > 0.85 && c.b > 0.85
    }

    // Canvas points (28 by 28, centred in the 56 by 56 tile) that must be white or not.
    function test_tilePixels_data() {
        return [
            { tag: "calculator", name: "featureCalculator", white: [[10, 8], [9, 14], [19, 24], [4, 10]], clear: [[12, 15], [14, 1], [1, 14]] },
            { tag: "signal", name: "featureSignal", white: [[6, 20], [13, 16], [20, 12], [26, 8]], clear: [[6, 16], [13, 12], [9, 20], [6, 26]] },
            { tag: "bolt", name: "featureBolt", white: [[14, 13], [12, 20], [18, 12]], clear: [[4, 4], [24, 24], [6, 24]] }
        ]
    }

    function test_tilePixels(data) {
        var page = createPage()
        var tile = child(page, data.name)
        compare(tile.width, 56)
        compare(tile.height, 56)
        compare(tile.radius, 14)
        var canvas = child(tile, "iconCanvas")
        compare(canvas.width, 28)
        compare(canvas.height, 28)
        waitForRendering(tile)
        var image = grabTile(page, tile)
        for (var i = 0; i < data.white.length; ++i)
            verify(isWhite(image, 14 + data.white[i][0], 14 + data.white[i][1]), data.tag + " white at " + data.white[i])
        for (var j = 0; j < data.clear.length; ++j)
            verify(!isWhite(image, 14 + data.clear[j][0], 14 + data.clear[j][1]), data.tag + " clear at " + data.clear[j])
    }

    function test_tileRedrawsOnAChangeOfKind() {
        var page = createPage()
        var tile = child(page, "featureSignal")
        waitForRendering(tile)
        verify(!isWhite(grabTile(page, tile), 14 + 14, 14 + 10))
        tile.iconType = "bolt"
        tryVerify(function () { return isWhite(grabTile(page, tile), 14 + 14, 14 + 13) })
        verify(!isWhite(grabTile(page, tile), 14 + 6, 14 + 20)) // the first bar is gone
        // Any other kind: a dot of radius 3 in the centre.
        tile.iconType = "unknown"
        tryVerify(function () { return isWhite(grabTile(page, tile), 28, 28) })
        var image = grabTile(page, tile)
        verify(!isWhite(image, 28, 28 - 5))
        verify(!isWhite(image, 28 + 5, 28))
        // A colour change recolours only the tile.
        tile.fillColor = "#000000"
        waitForRendering(tile)
        image = grabTile(page, tile)
        verify(isWhite(image, 28, 28))
        var corner = image.image.pixel(image.x + 4, image.y + 28)
        verify(corner.r < 0.05 && corner.g < 0.05 && corner.b < 0.05)
    }

    function test_iconTextsUseTheIconFont() {
        var page = createPage()
        var eye = child(page, "eyeButton")
        tryVerify(function () { return page._iconFamily !== "" })
        compare(eye.contentItem.font.family, page._iconFamily)
        compare(eye.contentItem.text, "\uED1A")
        eye.clicked()
        compare(child(page, "passwordField").passwordVisible, true)
        compare(eye.contentItem.text, "\uE890")
        compare(child(page, "passwordField").echoMode, TextInput.Normal)
        eye.clicked()
        compare(child(page, "passwordField").echoMode, TextInput.Password)
    }

    function test_rememberAtStart_data() {
        return [
            { tag: "true", stored: true, on: true },
            { tag: "text true", stored: "true", on: true },
            { tag: "number 1", stored: 1, on: true },
            { tag: "text 1", stored: "1", on: true },
            { tag: "false", stored: false, on: false },
            { tag: "text false", stored: "false", on: false },
            { tag: "number 0", stored: 0, on: false },
            { tag: "upper-case TRUE", stored: "TRUE", on: false },
            { tag: "number 2", stored: 2, on: false },
            { tag: "other text", stored: "yes", on: false },
            { tag: "absent", stored: undefined, on: false }
        ]
    }

    function test_rememberAtStart(data) {
        if (data.stored !== undefined)
            SettingsStore.setValue("login/remember", data.stored)
        SettingsStore.setValue("login/phoneNumber", "13800138000")
        CredentialStore.setValue("login/password", "pw-1")
        var page = createPage()
        compare(child(page, "rememberBox").checked, data.on)
        compare(child(page, "phoneField").text, data.on ? "13800138000" : "")
        compare(child(page, "passwordField").text, data.on ? "pw-1" : "")
        compare(page._rememberInitDone, true)
        // Start-up removes nothing, although it ticks the box.
        compare(SettingsStore.contains("login/phoneNumber"), true)
        compare(CredentialStore.value("login/password"), "pw-1")
        compare(SettingsStore.contains("login/remember"), data.stored !== undefined)
    }

    function test_plainPasswordInTheSettingsAtStart_data() {
        return [
            { tag: "remember on: moves to the credential store", remember: true, field: "old-plain", kept: "old-plain" },
            { tag: "remember off: removed", remember: false, field: "", kept: "pw-kept" }
        ]
    }

    function test_plainPasswordInTheSettingsAtStart(data) {
        SettingsStore.setValue("login/remember", data.remember)
        SettingsStore.setValue("login/phoneNumber", "13800138000")
        SettingsStore.setValue("login/password", "old-plain")
        CredentialStore.setValue("login/password", "pw-kept")
        var page = createPage()
        compare(child(page, "passwordField").text, data.field)
        compare(SettingsStore.contains("login/password"), false)
        compare(CredentialStore.value("login/password"), data.kept)
    }

    // The stored state is read on the turn after the page's first frame: until then the page
    // shows empty fields that take no input and starts no sign-in; then box and fields are
    // filled at once, and nothing stored is lost on the way.
    function test_rememberedStateOneTurnLater_data() {
        return [
            { tag: "remember on", remember: true, plain: false, phone: "13800138000", password: "pw-1" },
            { tag: "remember on, password in the settings", remember: true, plain: true, phone: "13800138000", password: "old-plain" },
            { tag: "remember off", remember: false, plain: false, phone: "", password: "" }
        ]
    }

    function test_rememberedStateOneTurnLater(data) {
        SettingsStore.setValue("login/remember", data.remember)
        SettingsStore.setValue("login/phoneNumber", "13800138000")
        if (data.plain)
            SettingsStore.setValue("login/password", "old-plain")
        else
            CredentialStore.setValue("login/password", "pw-1")
        var window = testCase.Window.window
        var frames = 0
        var countFrame = function () { frames++ }
        window.frameSwapped.connect(countFrame)
        var page = createNewPage()
        var framesAtRestore = -1
        page._rememberInitDoneChanged.connect(function () { framesAtRestore = frames })
        loginSpy.target = page
        loginSpy.clear()
        var box = child(page, "rememberBox")
        var phone = child(page, "phoneField")
        var password = child(page, "passwordField")
        var button = child(page, "loginButton")

        // As created (no event has run since): empty, no input taken, no sign-in started.
        compare(page._rememberInitDone, false)
        compare(box.checked, false)
        compare(phone.text, "")
        compare(password.text, "")
        compare(phone.readOnly, true)
        compare(password.readOnly, true)
        child(page, "rememberArea").clicked(null)
        compare(box.checked, false)
        phone.text = "13900000000"
        password.text = "typed"
        compare(page.canLogin, true)
        compare(button.enabled, false)
        button.clicked()
        page._startLogin()
        compare(loginSpy.count, 0)
        compare(page.isLoggingIn, false)

        // The stored state comes after the page's first frame, box and fields together.
        tryCompare(page, "_rememberInitDone", true)
        window.frameSwapped.disconnect(countFrame)
        verify(framesAtRestore >= 1, "restored after " + framesAtRestore + " frames")
        compare(box.checked, data.remember)
        compare(phone.text, data.remember ? data.phone : "13900000000")
        compare(password.text, data.remember ? data.password : "typed")
        // Nothing stored is lost; a password in the clear has moved to the credential store.
        compare(SettingsStore.value("login/remember"), data.remember)
        compare(SettingsStore.value("login/phoneNumber"), "13800138000")
        compare(SettingsStore.contains("login/password"), false)
        compare(CredentialStore.value("login/password"), data.plain ? "old-plain" : "pw-1")

        // From now on the operator types, ticks and signs in as usual.
        compare(button.enabled, true)
        phone.text = ""
        phone.forceActiveFocus()
        keyClick(Qt.Key_1)
        compare(phone.text, "1")
        var area = child(page, "rememberArea")
        mouseClick(area, 2, area.height / 2)
        compare(box.checked, !data.remember)
    }

    function test_uncheckingForgetsAtOnce() {
        SettingsStore.setValue("login/remember", true)
        SettingsStore.setValue("login/phoneNumber", "13800138000")
        CredentialStore.setValue("login/password", "pw-1")
        var page = createPage()
        var area = child(page, "rememberArea")
        var box = child(page, "rememberBox")
        compare(box.checked, true)
        mouseClick(area, 2, area.height / 2) // on the indicator
        compare(box.checked, false)
        compare(SettingsStore.contains("login/remember"), false)
        compare(SettingsStore.contains("login/phoneNumber"), false)
        compare(CredentialStore.value("login/password"), "")
        // The fields keep what they show.
        compare(child(page, "phoneField").text, "13800138000")
        compare(child(page, "passwordField").text, "pw-1")
        // Ticking again writes nothing.
        mouseClick(area, area.width - 2, area.height / 2) // on the text
        compare(box.checked, true)
        compare(SettingsStore.contains("login/remember"), false)
        compare(CredentialStore.value("login/password"), "")
    }

    function test_rememberIndicator() {
        var page = createPage()
        var indicator = child(page, "rememberIndicator")
        var item = child(page, "rememberItem")
        compare(indicator.width, 16)
        compare(item.height, 26)
        compare(item.width, 16 + 8 + child(page, "rememberText").implicitWidth)
        compare(child(page, "rememberText").text, "记住密码")
        compare(Qt.colorEqual(indicator.color, "transparent"), true)
        child(page, "rememberBox").checked = true
        compare(Qt.colorEqual(indicator.color, Qt.rgba(page.accentColor.r, page.accentColor.g, page.accentColor.b, 0.18)), true)
    }

    // Puts text on the clipboard through a scratch field, then pastes it into the phone field.
    function pasteIntoPhone(page, text) {
        var scratch = createTemporaryQmlObject("import QtQuick; TextInput {}", testCase)
        scratch.text = text
        scratch.selectAll()
        scratch.copy()
        var phone = child(page, "phoneField")
        phone.forceActiveFocus()
        phone.cursorPosition = phone.text.length
        phone.paste()
    }

    function test_phonePaste_data() {
        return [
            { tag: "eleven digits into the empty field", before: "", paste: "13800138000", after: "13800138000" },
            { tag: "with a space", before: "", paste: "138 0013 8000", after: "" },
            { tag: "with a dash", before: "138", paste: "-0013", after: "138" },
            { tag: "a twelfth digit", before: "1380013800", paste: "00", after: "1380013800" },
            { tag: "digits appended", before: "138", paste: "0013", after: "1380013" }
        ]
    }

    function test_phonePaste(data) {
        var page = createPage()
        var phone = child(page, "phoneField")
        phone.text = data.before
        pasteIntoPhone(page, data.paste)
        compare(phone.text, data.after)
    }

    function test_formStates_data() {
        return [
            { tag: "empty", phone: "", password: "", hint: false, enabled: false },
            { tag: "10 digits", phone: "1380013800", password: "pw", hint: true, enabled: false },
            { tag: "11 digits, no password", phone: "13800138000", password: "", hint: false, enabled: false },
            { tag: "11 digits and a password", phone: "13800138000", password: "x", hint: false, enabled: true }
        ]
    }

    function test_formStates(data) {
        var page = createPage()
        child(page, "phoneField").text = data.phone
        child(page, "passwordField").text = data.password
        compare(child(page, "phoneHint").visible, data.hint)
        var button = child(page, "loginButton")
        compare(button.enabled, data.enabled)
        compare(button.opacity, data.enabled ? 1.0 : 0.45)
        compare(button.width, 150)
        compare(button.height, 48)
        compare(button.text, "登录")
        // Enter in the password field starts a sign-in under the same condition only; here
        // nothing starts, since loginRequested would show it.
        if (!data.enabled) {
            loginSpy.target = page
            loginSpy.clear()
            child(page, "passwordField").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(loginSpy.count, 0)
            compare(page.isLoggingIn, false)
        }
    }

    function test_enterInThePhoneFieldMovesOn() {
        var page = createPage()
        loginSpy.target = page
        loginSpy.clear()
        var phone = child(page, "phoneField")
        phone.forceActiveFocus()
        keyClick(Qt.Key_1)
        keyClick(Qt.Key_3)
        keyClick(Qt.Key_8)
        keyClick(Qt.Key_Return)
        compare(child(page, "passwordField").activeFocus, true)
        compare(loginSpy.count, 0)
    }

    function test_reset() {
        var page = createPage()
        var phone = child(page, "phoneField")
        var password = child(page, "passwordField")
        phone.text = "13800138000"
        password.text = "pw"
        password.passwordVisible = true
        child(page, "rememberBox").checked = true
        page.loginError = "用户名不存在或密码错误"
        compare(child(page, "errorLine").visible, true)
        mouseClick(child(page, "resetButton"))
        compare(phone.text, "")
        compare(password.text, "")
        compare(page.loginError, "")
        compare(child(page, "errorLine").visible, false)
        compare(phone.activeFocus, true)
        compare(password.passwordVisible, true)
        compare(child(page, "rememberBox").checked, true)
    }

    function test_errorLineStaysWhileEditing() {
        var page = createPage()
        page.loginError = "登录失败"
        child(page, "phoneField").text = "1"
        child(page, "passwordField").text = "2"
        compare(child(page, "errorLine").visible, true)
        compare(child(page, "errorLine").text, "登录失败")
    }

    function test_policyLinks() {
        var page = createPage()
        policySpy.target = page
        policySpy.clear()
        mouseClick(child(page, "termsLink"))
        mouseClick(child(page, "privacyLink"))
        compare(policySpy.count, 2)
        compare(policySpy.signalArguments[0][0], "terms")
        compare(policySpy.signalArguments[1][0], "privacy")
    }

    function test_noiseLayer() {
        var page = createPage()
        var noise = child(page, "noiseLayer")
        tryCompare(noise, "status", Image.Ready)
        compare(noise.visible, true)
        compare(noise.fillMode, Image.Tile)
        compare(noise.opacity, 0.04)
        compare(noise.sourceSize.width, 800)
        compare(noise.sourceSize.height, 600)
        var debugImage = child(page, "debugImage")
        tryCompare(debugImage, "status", Image.Ready)
        compare(debugImage.sourceSize.width, 35)
        compare(debugImage.sourceSize.height, 34)
    }
}
