import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelmor

// Every code point of the icon font's range in a scrolling grid: glyph, name and code.
ApplicationWindow {
    id: root
    objectName: "root"
    width: 1280
    height: 800
    visible: true

    readonly property int codeStart: 0xe700
    readonly property int codeEnd: 0xf8b3
    readonly property var iconList: buildIconList()

    function iconChar(code) {
        return String.fromCharCode(code)
    }

    function buildIconList() {
        const list = []
        for (let code = codeStart; code <= codeEnd; ++code)
            list.push({ "name": "U+" + code.toString(16).toUpperCase(), "code": code })
        return list
    }

    FontLoader {
        id: fluentFont
        objectName: "fluentFont"
        source: "../font/icons.ttf"
    }

    Rectangle {
        anchors.fill: parent
        color: "#F7F8FA"

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 24
            spacing: 12

            Label {
                objectName: "titleLabel"
                text: qsTr("IconsDef 字体测试")
                font.pixelSize: 18
                font.bold: true
                color: "#1A1A1A"
            }
            Label {
                objectName: "fontStatusLabel"
                text: fluentFont.status === FontLoader.Ready ? qsTr("字体已加载") : qsTr("字体加载中...")
                font.pixelSize: 12
                color: "#666"
            }
            Label {
                objectName: "countLabel"
                text: qsTr("图标数量：") + root.iconList.length
                font.pixelSize: 12
                color: "#666"
            }

            GridView {
                id: grid
                objectName: "grid"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                cellWidth: 216
                cellHeight: 96
                model: root.iconList
                ScrollBar.vertical: ScrollBar {}

                delegate: Rectangle {
                    required property var modelData
                    width: 200
                    height: 88
                    radius: 10
                    color: "white"
                    border.width: 1
                    border.color: "#E6E8EB"

                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12

                        Text {
                            objectName: "glyph"
                            Layout.alignment: Qt.AlignVCenter
                            text: root.iconChar(modelData.code)
                            font.pixelSize: 28
                            font.family: fluentFont.status === FontLoader.Ready ? fluentFont.name
                                                                                 : Qt.application.font.family
                            color: "#3A6BEA"
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2

                            Text {
                                objectName: "name"
                                Layout.fillWidth: true
                                text: modelData.name
                                font.pixelSize: 12
                                color: "#222"
                                elide: Text.ElideRight
                            }
                            Text {
                                objectName: "code"
                                text: "0x" + modelData.code.toString(16)
                                font.pixelSize: 11
                                color: "#888"
                            }
                        }
                    }
                }
            }
        }
    }

    Component.onCompleted: console.log("Icon count:", iconList.length, "Font status:", fluentFont.status)
}
