import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelmor

// The router over a page stack of its own, with a table of three routes installed in place
// of the router's own.
ApplicationWindow {
    id: win
    objectName: "win"
    width: 420
    height: 820
    title: "Router Dual Mode Test"
    visible: true

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
    }

    Component {
        id: splashPage
        Rectangle {
            id: splash
            objectName: "splash"
            property string _route
            property var argument: ({})
            color: "#0f172a"
            ColumnLayout {
                id: splashColumn
                anchors.centerIn: parent
                width: parent.width
                spacing: 12
                Text { text: "Splash"; color: "white"; font.pixelSize: 28; Layout.alignment: Qt.AlignHCenter }
                Text {
                    objectName: "argumentText"
                    text: "argument=" + JSON.stringify(splash.argument)
                    color: "#cbd5e1"
                    font.pixelSize: 12
                    wrapMode: Text.WrapAnywhere
                    horizontalAlignment: Text.AlignHCenter
                    Layout.preferredWidth: splashColumn.width * 0.8
                    Layout.alignment: Qt.AlignHCenter
                }
                Button {
                    objectName: "goLoginButton"
                    text: "Go Login"
                    Layout.alignment: Qt.AlignHCenter
                    onClicked: Router.navigate("login", { "from": "splash" })
                }
            }
        }
    }

    Component {
        id: loginPage
        Rectangle {
            id: login
            objectName: "login"
            property string _route
            property var argument: ({})
            color: "#111827"
            ColumnLayout {
                anchors.centerIn: parent
                spacing: 12
                Text { text: "Login"; color: "white"; font.pixelSize: 28; Layout.alignment: Qt.AlignHCenter }
                Button {
                    objectName: "loginSuccessButton"
                    text: "Login Success → Main"
                    Layout.alignment: Qt.AlignHCenter
                    onClicked: Router.navigate("main", { "user": "demo" })
                }
                Button {
                    objectName: "backButton"
                    text: "Back"
                    Layout.alignment: Qt.AlignHCenter
                    onClicked: Router.back()
                }
            }
        }
    }

    Component {
        id: mainPage
        Rectangle {
            id: main
            objectName: "main"
            property string _route
            property var argument: ({})
            color: "#052e16"
            ColumnLayout {
                id: mainColumn
                anchors.centerIn: parent
                width: parent.width
                spacing: 12
                Text { text: "Main"; color: "white"; font.pixelSize: 28; Layout.alignment: Qt.AlignHCenter }
                Text {
                    objectName: "argumentText"
                    text: "argument=" + JSON.stringify(main.argument)
                    color: "#bbf7d0"
                    font.pixelSize: 12
                    wrapMode: Text.WrapAnywhere
                    horizontalAlignment: Text.AlignHCenter
                    Layout.preferredWidth: mainColumn.width * 0.8
                    Layout.alignment: Qt.AlignHCenter
                }
                Button {
                    objectName: "backButton"
                    text: "Back"
                    Layout.alignment: Qt.AlignHCenter
                    onClicked: Router.back()
                }
            }
        }
    }

    Component.onCompleted: {
        Router.stackView = stack
        Router.routes = { "splash": splashPage, "login": loginPage, "main": mainPage }
        Router.navigate("splash", { "boot": true })
    }
}
