import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// Right-edge drawer with one card per scenario. It only reports the chosen key; the
// home page switches the view and saves the key.
Drawer {
    id: root
    objectName: "scenarioPanel"

    property string selectedKey: "weigh"
    readonly property bool isDark: Material.theme === Material.Dark
    readonly property var optionModel: [
        { "key": "weigh", "text": qsTr("称重"), "color": Material.color(Material.Blue) },
        { "key": "inventory", "text": qsTr("库存"), "color": Material.color(Material.Teal) },
        { "key": "pick", "text": qsTr("分拣"), "color": Material.color(Material.DeepOrange) },
        { "key": "receiving", "text": qsTr("验收"), "color": Material.color(Material.Indigo) }
    ]

    signal optionClicked(string key)

    function rgbaFromColor(colorValue, alpha) {
        const c = Qt.color(colorValue)
        return Qt.rgba(c.r, c.g, c.b, alpha)
    }

    function glassStroke(alpha) {
        return Qt.rgba(1, 1, 1, alpha)
    }

    edge: Qt.RightEdge
    width: 240
    height: parent ? parent.height : 0
    modal: true
    interactive: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.35)
    }

    background: Rectangle {
        color: root.Material.background
        border.width: 1
        border.color: root.Material.dividerColor
    }

    ColumnLayout {
        id: cardColumn
        objectName: "scenarioCardColumn"
        anchors.centerIn: parent
        spacing: 18

        Repeater {
            id: cards
            model: root.optionModel

            delegate: Button {
                id: card
                required property var modelData
                required property int index
                readonly property bool selected: modelData.key === root.selectedKey
                readonly property color optionColor: modelData.color
                readonly property real tint: root.isDark
                                             ? (pressed ? 0.34 : (hovered ? 0.28 : 0.22))
                                             : (pressed ? 0.20 : (hovered ? 0.16 : 0.12))

                objectName: "scenarioCard_" + modelData.key
                text: modelData.text
                leftPadding: 0
                rightPadding: 0
                topPadding: 0
                bottomPadding: 0
                // The style's insets would shrink the card's layers inside the button.
                topInset: 0
                bottomInset: 0
                leftInset: 0
                rightInset: 0
                Layout.preferredWidth: 176
                Layout.preferredHeight: 92
                font.pixelSize: 22
                font.bold: true
                hoverEnabled: true

                background: Item {
                    implicitWidth: 176
                    implicitHeight: 92

                    Rectangle {
                        objectName: "cardBase"
                        anchors.fill: parent
                        radius: 14
                        antialiasing: true
                        color: root.rgbaFromColor(card.optionColor, card.tint)
                    }
                    Rectangle {
                        objectName: "cardOuterStroke"
                        anchors.fill: parent
                        radius: 14
                        antialiasing: true
                        color: "transparent"
                        border.width: 1
                        border.color: root.glassStroke(root.isDark ? 0.14 : 0.70)
                    }
                    Rectangle {
                        objectName: "cardInnerStroke"
                        anchors.fill: parent
                        anchors.margins: 1
                        radius: Math.max(0, 14 - 1)
                        antialiasing: true
                        color: "transparent"
                        border.width: 1
                        border.color: root.glassStroke(root.isDark ? 0.06 : 0.35)
                    }
                    Rectangle {
                        objectName: "cardHighlight"
                        visible: card.width > 40
                        x: 10
                        y: 8
                        width: card.width - 20
                        height: 16
                        radius: 8
                        antialiasing: true
                        color: root.glassStroke(root.isDark ? 0.05 : 0.18)
                    }
                    Rectangle {
                        objectName: "cardSelectionBar"
                        x: 12
                        width: 6
                        height: card.height - 26
                        anchors.verticalCenter: parent.verticalCenter
                        radius: 3
                        antialiasing: true
                        color: card.selected ? root.Material.color(Material.Green)
                                             : (root.isDark ? "#3a3a3a" : "#d6d6d6")
                    }
                }

                contentItem: Item {
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 26
                        anchors.rightMargin: 18
                        anchors.topMargin: 18
                        anchors.bottomMargin: 18
                        spacing: 12

                        Rectangle {
                            Layout.alignment: Qt.AlignVCenter
                            Layout.preferredWidth: 10
                            Layout.preferredHeight: 10
                            radius: 5
                            antialiasing: true
                            color: card.optionColor
                        }
                        Label {
                            objectName: "cardText"
                            Layout.alignment: Qt.AlignVCenter
                            Layout.fillWidth: true
                            text: card.text
                            font: card.font
                            elide: Text.ElideRight
                            color: root.isDark ? "white" : root.Material.foreground
                        }
                    }
                }

                onClicked: {
                    root.selectedKey = modelData.key
                    root.optionClicked(modelData.key)
                    root.close()
                }
            }
        }
    }
}
