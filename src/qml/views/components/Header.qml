import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Kelmor
import "../../../api/index.js" as Api

// Top bar of the home page: who is signed in and the operator's global actions. Every
// action goes to the host as a signal; the account switch and quitting happen here.
Rectangle {
    id: root
    objectName: "header"

    property string userInitials: qsTr("头像")
    property color avatarBg: Material.primary
    property color avatarTextColor: "white"
    // Menus are drawn above the whole window, in its content item's coordinates.
    readonly property Item popupParent: (root.Window.window && root.Window.window.contentItem)
                                        ? root.Window.window.contentItem : root

    property bool _switchingAccount: false
    property string _userNickName: _readText(Def.userNickName)
    property string _userAvatarUrl: _readText(Def.userAvatarUrl)

    signal dataStatsRequested()
    signal extendModuleRequested()
    signal weighSensorRequested()
    signal printerRequested()
    signal systemSettingsRequested()
    signal closeRequested()

    implicitHeight: 56
    height: 56
    color: Material.background
    border.width: 1
    border.color: Material.dividerColor

    function _readText(key) {
        const v = SettingsStore.value(key, "")
        return (v === undefined || v === null) ? "" : String(v)
    }

    function updateSystemManageMenuPosition() {
        if (!systemManageButton || !root.popupParent)
            return
        const g = systemManageButton.mapToGlobal(0, systemManageButton.height)
        const p = root.popupParent.mapFromGlobal(g.x, g.y)
        systemManageMenu.x = p.x
        systemManageMenu.y = p.y + 8
    }

    function updateCloseMenuPosition() {
        if (!closeButton || !root.popupParent)
            return
        const g = closeButton.mapToGlobal(0, closeButton.height)
        const p = root.popupParent.mapFromGlobal(g.x, g.y)
        closeMenu.x = p.x - (closeMenu.implicitWidth - closeButton.width)
        closeMenu.y = p.y + 8
    }

    // The request layer keeps the running session's token even when the credential store
    // could not (it may be unreachable): an empty read never replaces a token it holds.
    function ensureApiConfigured() {
        const options = { "baseUrl": Def.apiBaseUrl }
        const stored = CredentialStore.value(Def.userToken)
        if (stored)
            options.token = stored
        Api.configure(options)
    }

    function switchAccount() {
        if (root._switchingAccount)
            return
        root._switchingAccount = true
        ensureApiConfigured()
        let cleanedUp = false
        // The local session ends whatever the backend answers, or if it never answers.
        const cleanUp = function () {
            if (cleanedUp)
                return
            cleanedUp = true
            CredentialStore.remove(Def.userToken)
            SettingsStore.remove(Def.userPhoneNumber)
            SettingsStore.remove(Def.userNickName)
            SettingsStore.remove(Def.userAvatarUrl)
            Api.configure({ "token": "" })
            root._switchingAccount = false
            Router.navigate("/login")
        }
        Api.user.signOut(root).then(cleanUp, cleanUp)
    }

    Connections {
        target: SettingsStore
        function onValueChanged(key, value) {
            const text = (value === undefined || value === null) ? "" : String(value)
            // An empty key is a clear of the whole store: both fall back to their defaults.
            if (key === "") {
                root._userNickName = root._readText(Def.userNickName)
                root._userAvatarUrl = root._readText(Def.userAvatarUrl)
            } else if (key === Def.userNickName)
                root._userNickName = text
            else if (key === Def.userAvatarUrl)
                root._userAvatarUrl = text
        }
    }

    // Pressed, hovered and idle tints shared by the header's own buttons.
    component StateBackground: Rectangle {
        property bool down: false
        property bool hover: false
        readonly property color base: Material.foreground
        color: down ? Qt.rgba(base.r, base.g, base.b, 0.14)
                    : (hover ? Qt.rgba(base.r, base.g, base.b, 0.08) : "transparent")
        border.width: 0
    }

    component MenuTextButton: Button {
        id: textButton
        flat: true
        hoverEnabled: true
        // The style's insets would shrink the tint inside the button.
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        leftPadding: 14
        rightPadding: 14
        font.pixelSize: 13
        font.bold: true
        implicitHeight: 36
        implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
        Layout.preferredHeight: 36
        contentItem: Text {
            text: textButton.text
            font: textButton.font
            color: textButton.Material.foreground
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        background: StateBackground {
            radius: 18
            down: textButton.pressed
            hover: textButton.hovered
        }
    }

    component MenuIconButton: ToolButton {
        id: iconButton
        property url iconNormal
        property url iconHovered: iconNormal
        property url iconPressed: iconNormal
        hoverEnabled: true
        padding: 0
        implicitWidth: 36
        implicitHeight: 36
        Layout.preferredWidth: 36
        Layout.preferredHeight: 36
        contentItem: Item {
            Image {
                anchors.centerIn: parent
                width: 16
                height: 16
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
                source: iconButton.pressed ? iconButton.iconPressed
                                           : (iconButton.hovered ? iconButton.iconHovered : iconButton.iconNormal)
            }
        }
        background: StateBackground {
            radius: 18
            down: iconButton.pressed
            hover: iconButton.hovered
        }
    }

    component SubMenuItem: Button {
        id: menuItem
        flat: true
        hoverEnabled: true
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        leftPadding: 12
        rightPadding: 12
        font.pixelSize: 13
        font.bold: true
        Layout.fillWidth: true
        Layout.preferredHeight: 36
        contentItem: Text {
            text: menuItem.text
            font: menuItem.font
            color: menuItem.Material.foreground
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: StateBackground {
            radius: 8
            down: menuItem.pressed
            hover: menuItem.hovered
        }
    }

    component HeaderMenu: Popup {
        // Closed by the press that lands on its own button, so that button's click
        // leaves it closed instead of opening it again.
        property bool _closedByThisEvent: false
        modal: false
        dim: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        padding: 8
        implicitWidth: 140
        background: Rectangle {
            radius: 10
            color: Material.background
            border.width: 1
            border.color: Material.dividerColor
        }
        onAboutToHide: {
            _closedByThisEvent = true
            Qt.callLater(function () { _closedByThisEvent = false })
        }
    }

    // A tap on the button of an open menu closes it; the next tap opens it again.
    function _toggleMenu(menu, button, place) {
        if (button._skipClick) {
            button._skipClick = false
            return
        }
        if (menu.opened) {
            menu.close()
            return
        }
        place()
        menu.open()
    }

    Rectangle {
        id: avatarMask
        width: avatar.width
        height: avatar.height
        radius: avatar.radius
        visible: false
    }

    RowLayout {
        id: barRow
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 12

        Rectangle {
            id: avatar
            objectName: "avatar"
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: 45
            Layout.preferredHeight: 45
            radius: 5
            color: root.avatarBg
            border.width: 0
            layer.enabled: true
            layer.textureSize: Qt.size(width * 2 * Math.ceil(Screen.devicePixelRatio),
                                       height * 2 * Math.ceil(Screen.devicePixelRatio))
            layer.effect: OpacityMask {
                maskSource: ShaderEffectSource {
                    sourceItem: avatarMask
                }
            }

            Image {
                id: avatarImage
                objectName: "avatarImage"
                anchors.fill: parent
                anchors.margins: 2
                source: root._userAvatarUrl
                visible: root._userAvatarUrl !== ""
                fillMode: Image.PreserveAspectCrop
                sourceSize: Qt.size(width * 2, height * 2)
                smooth: true
                mipmap: true
                cache: true
                asynchronous: true
            }
            Text {
                id: avatarText
                objectName: "avatarText"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: root.userInitials
                visible: root._userAvatarUrl === ""
                color: root.avatarTextColor
                font.pixelSize: 14
                font.bold: true
            }
            Rectangle {
                anchors.fill: parent
                radius: avatar.radius
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.45)
            }
            Rectangle {
                anchors.fill: parent
                radius: avatar.radius
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0.16) }
                    GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.06) }
                    GradientStop { position: 1.0; color: Qt.rgba(1, 1, 1, 0.02) }
                }
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: Math.round(avatar.height * 0.42)
                radius: avatar.radius
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0.35) }
                    GradientStop { position: 1.0; color: Qt.rgba(1, 1, 1, 0) }
                }
            }
        }

        Label {
            id: nickNameLabel
            objectName: "nickNameLabel"
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignVCenter
            Layout.leftMargin: -2
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            text: qsTr("昵称：") + (root._userNickName.length > 0 ? root._userNickName : "-")
            color: Material.foreground
            font.pixelSize: 13
            elide: Text.ElideRight
        }

        Item {
            Layout.fillWidth: true
        }

        Rectangle {
            id: menuContainer
            objectName: "menuContainer"
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredHeight: 40
            Layout.preferredWidth: menuRow.implicitWidth + 4
            radius: 20
            color: Material.background
            border.width: 1
            border.color: Material.dividerColor

            RowLayout {
                id: menuRow
                objectName: "menuRow"
                anchors.fill: parent
                anchors.margins: 2
                spacing: 6

                MenuTextButton {
                    id: dataStatsButton
                    objectName: "dataStatsButton"
                    text: qsTr("数据统计")
                    onClicked: root.dataStatsRequested()
                }
                MenuTextButton {
                    id: scenarioButton
                    objectName: "scenarioButton"
                    text: qsTr("场景切换")
                    onClicked: root.extendModuleRequested()
                }
                MenuTextButton {
                    id: systemManageButton
                    objectName: "systemManageButton"
                    property bool _skipClick: false
                    text: qsTr("系统管理")
                    onPressed: _skipClick = systemManageMenu._closedByThisEvent
                    onClicked: root._toggleMenu(systemManageMenu, systemManageButton,
                                                root.updateSystemManageMenuPosition)
                }
                Rectangle {
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    color: Material.dividerColor
                    opacity: 0.8
                }
                MenuIconButton {
                    id: closeButton
                    objectName: "closeButton"
                    property bool _skipClick: false
                    iconNormal: "../../image/btn_close_normal.png"
                    iconHovered: "../../image/btn_close_hovered.png"
                    iconPressed: "../../image/btn_close_pushed.png"
                    onPressed: _skipClick = closeMenu._closedByThisEvent
                    onClicked: root._toggleMenu(closeMenu, closeButton, root.updateCloseMenuPosition)
                }
            }
        }
    }

    HeaderMenu {
        id: systemManageMenu
        objectName: "systemManageMenu"
        parent: root.popupParent
        onAboutToShow: root.updateSystemManageMenuPosition()

        contentItem: ColumnLayout {
            spacing: 6
            SubMenuItem {
                objectName: "weighSensorItem"
                text: qsTr("称重传感器")
                onClicked: { systemManageMenu.close(); root.weighSensorRequested() }
            }
            SubMenuItem {
                objectName: "printerItem"
                text: qsTr("打印机")
                onClicked: { systemManageMenu.close(); root.printerRequested() }
            }
            SubMenuItem {
                objectName: "systemSettingsItem"
                text: qsTr("系统设置")
                onClicked: { systemManageMenu.close(); root.systemSettingsRequested() }
            }
        }
    }

    HeaderMenu {
        id: closeMenu
        objectName: "closeMenu"
        parent: root.popupParent
        onAboutToShow: root.updateCloseMenuPosition()

        contentItem: ColumnLayout {
            spacing: 6
            SubMenuItem {
                id: switchAccountItem
                objectName: "switchAccountItem"
                text: root._switchingAccount ? qsTr("切换中...") : qsTr("切换账号")
                enabled: !root._switchingAccount
                onClicked: { closeMenu.close(); root.switchAccount() }
            }
            SubMenuItem {
                objectName: "quitItem"
                text: qsTr("关闭程序")
                onClicked: {
                    closeMenu.close()
                    root.closeRequested()
                    Qt.quit()
                }
            }
        }
    }
}
