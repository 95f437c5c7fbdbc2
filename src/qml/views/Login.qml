import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor

// Sign-in page (placeholder until the sign-in flow lands).
Page {
    id: root
    objectName: "loginPage"

    property string _route: ""
    property var argument

    Material.theme: Material.Light
    Material.accent: Qt.rgba(0.23, 0.51, 0.96, 1)

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "智能称重"
            font.pixelSize: 32
        }

        Button {
            id: enterButton
            objectName: "enterButton"
            Layout.alignment: Qt.AlignHCenter
            text: "进入"
            highlighted: true
            onClicked: Router.navigate("/home")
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
