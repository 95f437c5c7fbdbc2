import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// Printer dialog: the printers on offer and two receipt templates, each tied to a module.
// It is a layout over fixed data: nothing is printed, stored or sent.
Dialog {
    id: root
    objectName: "printerConfig"

    signal backRequested()

    property var printerList: [qsTr("佳博打印机")]
    property int selectedPrinterIndex: printerList && printerList.length > 0 ? 0 : -1
    readonly property var moduleOptions: [qsTr("称重模块"), qsTr("验收模块"), qsTr("分拣模块"), qsTr("库存模块")]

    // Hook for a test print of a template; there is no printer behind it yet.
    function onTestPrint(templateId) {
    }

    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    standardButtons: Dialog.NoButton
    title: ""

    Material.theme: Material.Light
    Material.accent: Qt.rgba(0.23, 0.51, 0.96, 1.0)

    width: parent ? Math.min(980, parent.width - 60) : 980
    height: parent ? Math.min(720, parent.height - 30) : 720
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0

    readonly property color _accent: Qt.rgba(0.23, 0.51, 0.96, 1.0)

    component TemplateCard: Rectangle {
        id: card
        required property string bodyText
        required property string templateId
        required property var moduleModel
        property int moduleIndex: 0
        signal testClicked()

        Layout.preferredWidth: 254
        Layout.fillHeight: true
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.85)
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.14)

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 10

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 34
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.04)
                border.width: 1
                border.color: Qt.rgba(0, 0, 0, 0.08)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    spacing: 8
                    Label {
                        text: qsTr("关联")
                        font.pixelSize: 12
                        font.bold: true
                        color: root.Material.foreground
                        Layout.alignment: Qt.AlignVCenter
                    }
                    ComboBox {
                        objectName: card.templateId + "ModuleComboBox"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 28
                        Material.accent: root._accent
                        model: card.moduleModel
                        currentIndex: Math.max(0, card.moduleIndex)
                        onActivated: index => card.moduleIndex = index
                    }
                }
            }

            Text {
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: card.bodyText
                font.pixelSize: 14
                color: Qt.rgba(0, 0, 0, 0.55)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }

            Button {
                id: testButton
                objectName: card.templateId + "TestButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                topInset: 0
                bottomInset: 0
                leftInset: 0
                rightInset: 0
                hoverEnabled: true
                text: qsTr("测试打印")
                contentItem: Text {
                    text: testButton.text
                    color: "white"
                    font.pixelSize: 13
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                background: Rectangle {
                    radius: 8
                    color: Qt.rgba(0.23, 0.51, 0.96, testButton.down ? 0.95 : (testButton.hovered ? 0.85 : 0.75))
                }
                onClicked: card.testClicked()
            }
        }
    }

    contentItem: Rectangle {
        color: "white"

        ColumnLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 0
            anchors.bottomMargin: 16
            spacing: 10

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                ToolButton {
                    objectName: "printerCloseButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    topInset: 0
                    bottomInset: 0
                    leftInset: 0
                    rightInset: 0
                    padding: 0
                    hoverEnabled: true
                    Accessible.name: qsTr("关闭")
                    contentItem: Text {
                        text: "\u00d7"
                        font.pixelSize: 20
                        font.bold: true
                        color: root.Material.foreground
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: {
                        root.backRequested()
                        root.close()
                    }
                }
            }

            Label {
                text: qsTr("打印机")
                font.pixelSize: 14
                font.bold: true
                color: root.Material.foreground
            }

            Rectangle {
                objectName: "printerStrip"
                Layout.fillWidth: true
                Layout.preferredHeight: 64
                radius: 12
                color: Qt.rgba(0.23, 0.51, 0.96, 0.08)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.55)

                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12

                    Repeater {
                        objectName: "printerRepeater"
                        model: root.printerList
                        Rectangle {
                            id: printerCard
                            required property int index
                            required property var modelData
                            readonly property bool selected: root.selectedPrinterIndex === index
                            objectName: "printerCard" + index
                            Layout.preferredHeight: 40
                            Layout.preferredWidth: Math.max(160, nameText.implicitWidth + 32)
                            radius: 10
                            border.width: 1
                            color: selected ? Qt.rgba(root._accent.r, root._accent.g, root._accent.b, 0.14) : Qt.rgba(1, 1, 1, 0.75)
                            border.color: selected ? Qt.rgba(root._accent.r, root._accent.g, root._accent.b, 0.85) : Qt.rgba(0, 0, 0, 0.14)
                            Text {
                                id: nameText
                                textFormat: Text.PlainText
                                anchors.fill: parent
                                anchors.leftMargin: 12
                                anchors.rightMargin: 12
                                text: String(printerCard.modelData)
                                font.pixelSize: 13
                                font.bold: true
                                color: root.Material.foreground
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.selectedPrinterIndex = printerCard.index
                            }
                        }
                    }

                    Item { Layout.fillWidth: true }
                }
            }

            Label {
                text: qsTr("模板")
                font.pixelSize: 14
                font.bold: true
                color: root.Material.foreground
            }

            Rectangle {
                objectName: "templateArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: 12
                color: Qt.rgba(0, 0, 0, 0.03)
                border.width: 1
                border.color: Qt.rgba(0, 0, 0, 0.10)

                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12

                    RowLayout {
                        Layout.preferredWidth: 520
                        Layout.fillHeight: true
                        spacing: 12
                        TemplateCard {
                            id: firstTemplate
                            objectName: "templateCard1"
                            bodyText: qsTr("小票样式 1")
                            templateId: "ticket_1"
                            moduleModel: root.moduleOptions
                            moduleIndex: 0
                            onTestClicked: root.onTestPrint(templateId)
                        }
                        TemplateCard {
                            id: secondTemplate
                            objectName: "templateCard2"
                            bodyText: qsTr("小票样式 2")
                            templateId: "ticket_2"
                            moduleModel: root.moduleOptions
                            moduleIndex: 2
                            onTestClicked: root.onTestPrint(templateId)
                        }
                    }

                    Rectangle {
                        objectName: "previewPlaceholder"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        radius: 10
                        color: Qt.rgba(0.20, 0.80, 0.55, 0.20)
                        border.width: 1
                        border.color: Qt.rgba(0.20, 0.80, 0.55, 0.35)
                        Text {
                            anchors.centerIn: parent
                            text: qsTr("打印模版预览（占位）")
                            font.pixelSize: 12
                            color: Qt.rgba(0, 0, 0, 0.45)
                        }
                    }
                }
            }
        }
    }
}
