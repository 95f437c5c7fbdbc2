import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor

// Right-hand side of the picking page: the goods of a picking task over sample rows, each
// with a thumbnail and four row buttons that report the row to the host.
Rectangle {
    id: root
    objectName: "pickDetail"

    property int selectedIndex: -1

    signal editRequested(int index, string name)
    signal weighRequested(int index, string name)
    signal accumulateRequested(int index, string name)
    signal printRequested(int index, string name)

    property var columns: [
        { title: "名称", width: 210 },
        { title: "图片", width: 110 },
        { title: "重量", width: 110 },
        { title: "操作", width: -1 }
    ]

    Layout.margins: 10
    radius: 8
    color: Material.background
    border.width: 1
    border.color: Material.dividerColor

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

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
            boundsBehavior: Flickable.StopAtBounds
            currentIndex: root.selectedIndex
            onCurrentIndexChanged: root.selectedIndex = currentIndex
            model: detailModel

            ScrollBar.vertical: ScrollBar {
                objectName: "goodsScrollBar"
            }

            delegate: GoodsRow {
                id: row
                required index
                required name
                required weight
                required property string image

                objectName: "goodsRow" + index
                width: ListView.view.width
                columns: root.columns
                selected: ListView.isCurrentItem
                onClicked: goodsList.currentIndex = index

                photoContent: Item {
                    objectName: "thumbnailBox"
                    anchors.centerIn: parent
                    width: 40
                    height: 40

                    Rectangle {
                        objectName: "thumbnailPlaceholder"
                        anchors.fill: parent
                        visible: row.image.length === 0
                        radius: 6
                        color: row.Material.dialogColor
                        border.width: 1
                        border.color: row.Material.dividerColor

                        Text {
                            anchors.centerIn: parent
                            text: "无图"
                            font.pixelSize: 11
                            color: row.Material.hintTextColor
                        }
                    }
                    Image {
                        objectName: "thumbnail"
                        anchors.fill: parent
                        visible: row.image.length > 0
                        source: row.image
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        mipmap: true
                    }
                }

                GoodsRowButton {
                    objectName: "btnWeigh"
                    kind: "weigh"
                    onClicked: root.weighRequested(row.index, row.name)
                }
                GoodsRowButton {
                    objectName: "btnAcc"
                    kind: "accumulate"
                    onClicked: root.accumulateRequested(row.index, row.name)
                }
                GoodsRowButton {
                    objectName: "btnEdit"
                    kind: "edit"
                    onClicked: root.editRequested(row.index, row.name)
                }
                GoodsRowButton {
                    objectName: "btnPrint"
                    kind: "print"
                    onClicked: root.printRequested(row.index, row.name)
                }
            }
        }
    }

    ListModel {
        id: detailModel
        objectName: "detailModel"
        ListElement { name: "苹果"; image: "../../../image/btn_debug.png"; weight: "1.250 kg" }
        ListElement { name: "牛肉片"; image: "../../../image/noise.png"; weight: "0.860 kg" }
        ListElement { name: "鸡蛋"; image: ""; weight: "2.000 kg" }
        ListElement { name: "青菜"; image: "../../../image/btn_max_normal.png"; weight: "0.420 kg" }
    }
}
