import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelmor

// The QR code item for an editable text, with a size, a foreground and a background colour.
ApplicationWindow {
    id: win
    objectName: "win"
    width: 720
    height: 480
    title: "QrCodeItem Test"
    visible: true

    readonly property string defaultText: "Hello, Kelmor QR!"
    property color fg: "black"
    property color bg: "white"

    readonly property var fgColors: ({ "Black": "#000000", "Blue": "#1565c0", "Red": "#c62828",
                                       "Green": "#2e7d32", "Magenta": "#ad1457" })
    readonly property var bgColors: ({ "White": "#ffffff", "Yellow": "#fff59d", "Grey90": "#e5e5e5" })

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Label {
            text: "测试二维码渲染 (QrCodeItem)"
            font.pointSize: 18
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            TextField {
                id: input
                objectName: "input"
                Layout.fillWidth: true
                placeholderText: "输入二维码文本..."
                text: win.defaultText
            }
            SpinBox {
                id: sizeBox
                objectName: "sizeBox"
                editable: true
                from: 64
                to: 512
                value: 220
            }
            Button {
                objectName: "resetButton"
                text: "重置"
                onClicked: input.text = win.defaultText
            }
        }

        RowLayout {
            spacing: 8

            Label { text: "前景色:" }
            ComboBox {
                id: fgCombo
                objectName: "fgCombo"
                model: ["Black", "Blue", "Red", "Green", "Magenta"]
                // Only a choice by the user changes the colour.
                onActivated: index => win.fg = win.fgColors[textAt(index)]
            }
            Label { text: "背景色:" }
            ComboBox {
                id: bgCombo
                objectName: "bgCombo"
                model: ["White", "Yellow", "Grey90"]
                onActivated: index => win.bg = win.bgColors[textAt(index)]
            }
        }

        Rectangle {
            id: panel
            objectName: "panel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 8
            color: "#F5F5F7"
            border.width: 1
            border.color: "#DDD"
            clip: false

            QrCodeItem {
                id: qr
                objectName: "qr"
                anchors.centerIn: parent
                text: input.text
                size: sizeBox.value
                color: win.fg
                bgColor: win.bg
            }
        }

        RowLayout {
            spacing: 8

            Button {
                objectName: "printButton"
                text: "打印当前参数"
                onClicked: console.log("text=", qr.text, "size=", qr.size, "fg=", qr.color, "bg=", qr.bgColor)
            }
            Button {
                objectName: "copyButton"
                text: "复制文本"
                onClicked: Tools.clipText(qr.text)
            }
        }
    }
}
