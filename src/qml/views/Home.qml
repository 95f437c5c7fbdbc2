import QtQuick
import QtQuick.Controls
import Kelmor

// Home page (placeholder until the main frame lands).
Page {
    id: root
    objectName: "homePage"

    property string _route: ""
    property var argument

    Button {
        id: backButton
        objectName: "backButton"
        anchors.centerIn: parent
        text: "切换账号"
        onClicked: Router.navigate("/login")
    }
}
