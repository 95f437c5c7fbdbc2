import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import "taskStatus.js" as TaskStatus

// One order or task of a scenario list: title, progress count, progress bar and a status
// pill. The list decides what the status means; the card only reports a click of the pill.
Rectangle {
    id: root

    property string title
    property string countText
    property real progress: 0
    property string statusText
    property color statusColor: TaskStatus.cancelled
    property bool statusEnabled: false
    property int statusButtonWidth: 110
    property color surfaceColor: "#F7F7F7"
    property color dividerColor: "#D0D0D0"
    property color hintColor: "#808080"

    readonly property int trackWidth: 180

    signal statusClicked()

    radius: 8
    color: surfaceColor
    border.width: 1
    border.color: dividerColor
    clip: true

    RowLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 6

            Text {
                objectName: "cardTitle"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: 16
                font.bold: true
                color: root.Material.foreground
                elide: Text.ElideRight
            }
            Text {
                objectName: "cardCount"
                textFormat: Text.PlainText
                text: root.countText
                font.pixelSize: 12
                color: root.hintColor
            }
            Rectangle {
                objectName: "progressTrack"
                Layout.preferredWidth: root.trackWidth
                Layout.preferredHeight: 8
                radius: 3
                color: Qt.rgba(0, 0, 0, 0.08)

                Rectangle {
                    objectName: "progressFill"
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    width: parent.width * root.progress
                    radius: 3
                    color: root.statusColor
                }
            }
        }

        Button {
            id: statusButton
            objectName: "statusButton"
            Layout.preferredWidth: root.statusButtonWidth
            Layout.preferredHeight: 34
            Layout.alignment: Qt.AlignVCenter
            // The style's insets would shrink the pill inside the button.
            topInset: 0
            bottomInset: 0
            leftInset: 0
            rightInset: 0
            padding: 0
            enabled: root.statusEnabled
            text: root.statusText
            contentItem: Text {
                text: statusButton.text
                font.pixelSize: 13
                font.bold: true
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                objectName: "statusFill"
                radius: 17
                border.width: 0
                color: statusButton.enabled && statusButton.down ? Qt.darker(root.statusColor, 1.07) : root.statusColor
            }
            onClicked: root.statusClicked()
        }
    }
}
