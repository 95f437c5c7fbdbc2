import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The one yes-or-no question of the views: reports the clicked button as confirmed or
// cancelled, emitted before the dialog closes. Escape or a press outside emits neither.
Dialog {
    id: dialog

    signal confirmed()
    signal cancelled()

    property string message: qsTr("确定要执行此操作吗？")
    property string confirmText: qsTr("确定")
    property string cancelText: qsTr("取消")

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.elevation: 6

    component PillButton: Button {
        id: pill
        property color fill
        property int borderWidth: 0
        property color borderColor: "transparent"
        property color captionColor

        implicitWidth: 80
        implicitHeight: 32
        padding: 0
        // The style's insets would shrink the background inside the key.
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        background: Rectangle {
            radius: 16
            color: pill.fill
            border.width: pill.borderWidth
            border.color: pill.borderColor
        }
        contentItem: Item {
            Text {
                anchors.fill: parent
                anchors.margins: 4
                text: pill.text
                font.pixelSize: 13
                color: pill.captionColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    background: Rectangle {
        radius: 12
        color: dialog.Material.background
        border.width: 0
    }

    contentItem: Item {
        implicitWidth: 320
        implicitHeight: 120

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 10

            Text {
                objectName: "messageText"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: dialog.message
                font.pixelSize: 14
                color: dialog.Material.foreground
                wrapMode: Text.WordWrap
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }

    footer: Item {
        implicitHeight: 56
        implicitWidth: dialog.contentItem ? dialog.contentItem.implicitWidth : 320

        Row {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 20
            anchors.bottomMargin: 20
            spacing: 12

            PillButton {
                objectName: "cancelButton"
                text: dialog.cancelText
                fill: "#f5f5f5"
                borderWidth: 1
                borderColor: Qt.rgba(0, 0, 0, 0.08)
                captionColor: dialog.Material.foreground
                onClicked: {
                    dialog.cancelled()
                    dialog.close()
                }
            }

            PillButton {
                objectName: "confirmButton"
                text: dialog.confirmText
                fill: dialog.Material.primary
                captionColor: "white"
                onClicked: {
                    dialog.confirmed()
                    dialog.close()
                }
            }
        }
    }
}
