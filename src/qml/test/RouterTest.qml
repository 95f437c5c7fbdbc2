import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelmor

// The router over a page stack of its own with two routes, added to the router's table.
ApplicationWindow {
    id: win
    objectName: "win"
    width: 860
    height: 520
    title: "Router Test (StackView)"
    visible: true

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Text {
            text: "Router（StackView-only）测试页"
            font.pointSize: 18
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Button {
                objectName: "goAButton"
                text: "Go /a"
                onClicked: Router.navigate("/a", { "from": "test", "t": Date.now() })
            }
            Button {
                objectName: "goBButton"
                text: "Go /b"
                onClicked: Router.navigate("/b", { "from": "test", "t": Date.now() })
            }
            Button {
                objectName: "backButton"
                text: "Back"
                // At one page the router would quit the application.
                onClicked: {
                    if (stack.depth > 1)
                        Router.back()
                }
            }
            Item { Layout.fillWidth: true }
            Label {
                objectName: "depthLabel"
                Layout.alignment: Qt.AlignRight
                text: "depth: " + stack.depth
            }
        }

        Frame {
            Layout.fillWidth: true
            Layout.fillHeight: true

            StackView {
                id: stack
                objectName: "stack"
                anchors.fill: parent
                initialItem: pageHome
            }
        }
    }

    Component {
        id: pageHome
        Item {
            objectName: "pageHome"
            Column {
                anchors.centerIn: parent
                spacing: 8
                Text { text: "Home"; font.pixelSize: 26; anchors.horizontalCenter: parent.horizontalCenter }
                Text { text: "点击上方按钮导航到 /a 或 /b"; opacity: 0.7; anchors.horizontalCenter: parent.horizontalCenter }
            }
        }
    }

    Component {
        id: pageA
        Item {
            objectName: "pageA"
            property var argument
            property string _route: ""
            Column {
                anchors.centerIn: parent
                spacing: 8
                Text { text: "Page A"; font.pixelSize: 26; anchors.horizontalCenter: parent.horizontalCenter }
                Text {
                    objectName: "routeText"
                    text: "route: " + _route
                    opacity: 0.7
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Text {
                    objectName: "argumentText"
                    text: "argument: " + JSON.stringify(argument)
                    opacity: 0.7
                    anchors.horizontalCenter: parent.horizontalCenter
                }
            }
        }
    }

    Component {
        id: pageB
        Item {
            objectName: "pageB"
            property var argument
            property string _route: ""
            Column {
                anchors.centerIn: parent
                spacing: 8
                Text { text: "Page B"; font.pixelSize: 26; anchors.horizontalCenter: parent.horizontalCenter }
                Text {
                    objectName: "routeText"
                    text: "route: " + _route
                    opacity: 0.7
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Text {
                    objectName: "argumentText"
                    text: "argument: " + JSON.stringify(argument)
                    opacity: 0.7
                    anchors.horizontalCenter: parent.horizontalCenter
                }
            }
        }
    }

    Component.onCompleted: {
        Router.setStackView(stack)
        Router.routes["/a"] = pageA
        Router.routes["/b"] = pageB
    }
}
