import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelmor

// Weighing scenario page: the weight panel over the weighed lines on the left, the product
// picker on the right. Every picked product becomes a line, or selects its line.
Item {
    id: root
    objectName: "weightPage"

    property string variant: "default"
    property SerialPortManager serialPort: null
    property real scaleWeight: 0
    property bool scaleStable: false
    property bool scaleOverload: false
    property int spacing: 8
    property int leftPreferredWidth: 520
    property int rightPreferredWidth: 820

    function _absent(v) {
        return v === undefined || v === null || v === false || v === 0 || v === ""
               || (typeof v === "number" && isNaN(v))
    }

    function _addPicked(item, list) {
        const it = (item !== null && typeof item === "object") ? item : {}
        list.addProduct(_absent(it.Id) ? 0 : it.Id,
                        _absent(it.Name) ? "" : it.Name,
                        "",
                        _absent(it.UnitType) ? "" : it.UnitType,
                        _absent(it.UnitPrice) ? 0 : it.UnitPrice)
    }

    Loader {
        id: contentLoader
        objectName: "contentLoader"
        anchors.fill: parent
        // Only the default layout exists; any other value keeps it, lines included.
        sourceComponent: root.variant === "default" ? defaultLayout : defaultLayout
    }

    Component {
        id: defaultLayout

        RowLayout {
            spacing: root.spacing

            ColumnLayout {
                Layout.preferredWidth: root.leftPreferredWidth
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: root.spacing

                WeightDisplay {
                    id: weightDisplay
                    objectName: "weightDisplay"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 170
                    Layout.minimumHeight: 160
                    Layout.maximumHeight: 180
                    serialPort: root.serialPort
                    weightValue: root.scaleWeight
                    stable: true
                    stableText: root.scaleOverload ? "超载" : (root.scaleStable ? "稳定" : "不稳定")
                    badgeColor: root.scaleOverload ? "#E53935" : (root.scaleStable ? "#2ECC71" : "#F39C12")
                    tareButtonColor: "#F39C12"
                }

                ProductDetailList {
                    id: productDetailList
                    objectName: "productDetailList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredHeight: 1
                    weightDisplay: weightDisplay
                }
            }

            ProductList {
                id: productList
                objectName: "productList"
                Layout.preferredWidth: root.rightPreferredWidth
                Layout.fillWidth: true
                Layout.fillHeight: true
                onItemSelected: item => root._addPicked(item, productDetailList)
            }
        }
    }
}
