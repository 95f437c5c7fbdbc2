import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor

// Right-hand side of the receiving page: the goods of a receiving order over sample rows,
// with the photo capture panel below. The row buttons and "提交" have no action yet.
Item {
    id: root
    objectName: "receivingDetail"

    property int selectedIndex: -1
    property var columns: [
        { title: "名称", width: 210 },
        { title: "图片", width: 110 },
        { title: "重量", width: 110 },
        { title: "操作", width: -1 }
    ]

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Rectangle {
            objectName: "goodsCard"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: 1
            Layout.margins: 10
            radius: 8
            color: Material.background
            border.width: 1
            border.color: Material.dividerColor

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 4

                GoodsHeaderStrip {
                    objectName: "headerStrip"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 44
                    columns: root.columns
                }

                ListView {
                    id: goodsList
                    objectName: "goodsList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: 0
                    boundsBehavior: Flickable.DragOverBounds
                    currentIndex: root.selectedIndex
                    onCurrentIndexChanged: root.selectedIndex = currentIndex
                    model: receivingModel

                    ScrollBar.vertical: ScrollBar {
                        objectName: "goodsScrollBar"
                    }

                    delegate: GoodsRow {
                        id: row
                        required index
                        required name
                        required weight
                        required property string photoLabel

                        objectName: "goodsRow" + index
                        width: ListView.view.width
                        columns: root.columns
                        selected: ListView.isCurrentItem
                        onClicked: goodsList.currentIndex = index

                        photoContent: Text {
                            objectName: "photoText"
                            textFormat: Text.PlainText
                            anchors.fill: parent
                            text: row.photoLabel
                            font.pixelSize: 14
                            color: row.Material.foreground
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                        }

                        GoodsRowButton {
                            objectName: "btnWeigh"
                            kind: "weigh"
                        }
                        GoodsRowButton {
                            objectName: "btnAcc"
                            kind: "accumulate"
                        }
                        GoodsRowButton {
                            objectName: "btnEdit"
                            kind: "edit"
                        }
                    }
                }

                Button {
                    objectName: "submitButton"
                    Layout.alignment: Qt.AlignRight
                    Layout.preferredWidth: 96
                    Layout.preferredHeight: 36
                    Layout.topMargin: 2
                    text: "提交"
                    font.pixelSize: 12
                    padding: 4
                    Material.background: "#66BB6A"
                    Material.foreground: "#FFFFFF"
                }
            }
        }

        PhotoCapture {
            objectName: "photoCapture"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: 1
        }
    }

    ListModel {
        id: receivingModel
        objectName: "receivingModel"
        ListElement { name: "牛肉"; weight: "100kg"; photoLabel: "图片1" }
        ListElement { name: "小白菜"; weight: "50kg"; photoLabel: "图片2" }
        ListElement { name: "土豆"; weight: "80kg"; photoLabel: "图片3" }
    }
}
