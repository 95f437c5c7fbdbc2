import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor
import "../../../api/modules/sku.js" as SkuApi
import "weightUnits.js" as Units

// Product picker: a search row over a grid of product cards from the backend's first page.
// A press on a card selects it and reports the product; the host decides what it becomes.
Rectangle {
    id: root

    signal itemSelected(var item)

    property int selectedRowId: -1
    property bool _loading: false
    // A reply that came while the page stack was moving, and the step that shows it: its
    // cards are made once the page is in place, so that no frame of the slide waits for them.
    property var _heldFill: null
    property bool _stackStopped: false

    // The style leaves some roles undefined on this Qt (surface); only undefined falls back.
    readonly property color _bg: Material.background !== undefined ? Material.background : "#FFFFFF"
    readonly property color _surface: Material.surface !== undefined ? Material.surface : "#F7F7F7"
    readonly property color _divider: Material.dividerColor !== undefined ? Material.dividerColor : "#D0D0D0"
    readonly property color _hint: Material.hintTextColor !== undefined ? Material.hintTextColor : "#808080"
    readonly property color _primary: Material.primary !== undefined ? Material.primary : "#3B82F6"

    // Dynamic roles: ids and prices keep the type the backend sent (number or text).
    property ListModel productModel: ListModel {
        dynamicRoles: true
    }

    implicitWidth: 640
    implicitHeight: 640
    Layout.margins: 10
    color: _bg
    border.width: 1
    border.color: _divider
    radius: 8
    clip: true

    function _isEmpty(v) {
        return v === undefined || v === null || v === false || v === 0 || v === ""
    }

    function _has(obj, key) {
        return obj !== null && typeof obj === "object" && key in obj
    }

    function _normalizeProductListResponse(resp) {
        var p = resp
        if (!_isEmpty(p) && _has(p, "data"))
            p = p.data
        var list
        if (!_isEmpty(p) && _has(p, "Data"))
            list = _isEmpty(p.Data) ? [] : p.Data
        else if (!_isEmpty(p) && _has(p, "data"))
            list = _isEmpty(p.data) ? [] : p.data
        else if (Array.isArray(p))
            list = p
        else
            list = []
        // Anything but a list where the records belong is a reply without records.
        return Array.isArray(list) ? list : []
    }

    // Texts and numbers pass as they are; other values cannot stand in a model role.
    function _plain(v, fallback) {
        return (typeof v === "number" || typeof v === "string") ? v : fallback
    }

    function _text(v) {
        if (_isEmpty(v))
            return ""
        return (typeof v === "object") ? "" : String(v)
    }

    function _rowFrom(record, position) {
        var r = (!_isEmpty(record) && typeof record === "object" && !Array.isArray(record)) ? record : {}
        var productId = ("Id" in r) ? r.Id : (("id" in r) ? r.id : 0)
        var unitPrice = ("UnitPrice" in r) ? r.UnitPrice : (("unitPrice" in r) ? r.unitPrice : 0)
        var unitType = _text(r.UnitType)
        if (unitType === "")
            unitType = _text(r.unitType)
        return {
            rowId: position,
            productId: _plain(productId, 0),
            name: _text(r.Name),
            imgUrl: _text(r.ImgUrl),
            unitType: unitType,
            unitPrice: _plain(unitPrice, 0)
        }
    }

    function _itemFromRow(position) {
        var row = productModel.get(position)
        var price = row.unitPrice
        if (typeof price === "string")
            price = Units.numberOrZero(price.trim())
        if (typeof price !== "number" || isNaN(price))
            price = 0
        return {
            Id: row.productId,
            Name: row.name,
            UnitType: row.unitType,
            UnitPrice: price,
            ImgUrl: row.imgUrl
        }
    }

    function _isHan(text) {
        for (var i = 0; i < text.length; ++i) {
            var c = text.charCodeAt(i)
            if (c >= 0x4E00 && c <= 0x9FFF)
                return true
        }
        return false
    }

    function _applyReply(resp) {
        var list = _normalizeProductListResponse(resp)
        productModel.clear()
        selectedRowId = -1
        for (var i = 0; i < list.length; ++i)
            productModel.append(_rowFrom(list[i], i))
    }

    function _whenTheStackStands(fill) {
        var stack = Router.stackView
        if (!stack || !stack.busy || !root.Window.window) {
            fill()
            return
        }
        _stackStopped = false
        _heldFill = fill
    }

    function _runHeldFill() {
        var fill = _heldFill
        _heldFill = null
        _stackStopped = false
        heldFillWithoutFrame.stop()
        if (fill)
            fill()
    }

    Connections {
        target: root._heldFill !== null ? Router.stackView : null
        function onBusyChanged() {
            if (Router.stackView.busy)
                return
            var window = root.Window.window
            if (!window) {
                root._runHeldFill()
                return
            }
            // After the frame that shows the page in place.
            root._stackStopped = true
            heldFillWithoutFrame.start()
            window.update()
        }
    }

    // A window that draws no frame (hidden, say) still gets its cards.
    Timer {
        id: heldFillWithoutFrame
        interval: 200
        onTriggered: root._runHeldFill()
    }

    Connections {
        target: root._stackStopped ? root.Window.window : null
        function onFrameSwapped() {
            root._runHeldFill()
        }
    }

    function loadProducts(keyword) {
        if (_loading)
            return
        _loading = true
        var query = _isEmpty(keyword) ? "" : String(keyword).trim()
        var han = _isHan(query)
        var name = han ? query : ""
        var pinyin = han ? "" : query
        try {
            SkuApi.getProductList(root, 0, 60, name, "", "", pinyin).then(function (resp) {
                // The reply can come in just before the picker is destroyed and this callback
                // run just after: there is nothing left to fill then.
                if (!root)
                    return
                root._whenTheStackStands(function () {
                    try {
                        root._applyReply(resp)
                    } catch (e) {
                        console.warn("[Kelmor] product list reply unreadable:", e)
                    } finally {
                        root._loading = false
                    }
                })
            }, function (err) {
                if (!root)
                    return
                var text
                try {
                    text = JSON.stringify(err)
                } catch (e) {
                    text = String(err)
                }
                console.debug("getProductList failed:", text)
                root._loading = false
            })
        } catch (e) {
            console.debug("getProductList failed:", String(e))
            _loading = false
        }
    }

    Component.onCompleted: loadProducts("")

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            TextField {
                id: searchField
                objectName: "searchField"
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                readOnly: true
                placeholderText: "输入商品名称/拼音首字母"
                font.pixelSize: 14
                leftPadding: 12
                rightPadding: 12
                topPadding: 8
                bottomPadding: 8
                background: Rectangle {
                    radius: 8
                    color: root._surface
                    border.width: 1
                    border.color: root._divider
                }

                TapHandler {
                    acceptedButtons: Qt.LeftButton
                    onTapped: {
                        alphaKeyboard.text = searchField.text
                        alphaKeyboard.openBelow(searchField)
                    }
                }
            }

            Button {
                id: findBtn
                objectName: "findBtn"
                text: "查找"
                Layout.preferredWidth: 96
                Layout.preferredHeight: 36
                topInset: 0
                bottomInset: 0
                leftInset: 0
                rightInset: 0
                font.pixelSize: 14
                font.bold: true
                onClicked: root.loadProducts(searchField.text)
                background: Rectangle {
                    radius: 18
                    color: findBtn.down ? Qt.darker(root._primary, 1.07) : root._primary
                    border.color: "transparent"
                }
                contentItem: Text {
                    text: findBtn.text
                    font: findBtn.font
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }

        ScrollView {
            id: grid
            objectName: "productGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: availableWidth
            contentHeight: flow.implicitHeight

            Flow {
                id: flow
                objectName: "productFlow"
                width: grid.availableWidth
                spacing: 12
                padding: 4

                Repeater {
                    id: cards
                    objectName: "productCards"
                    model: root.productModel

                    delegate: Rectangle {
                        id: card
                        objectName: "card"
                        readonly property bool selected: root.selectedRowId === model.rowId
                        readonly property string cardName: model.name
                        readonly property string cardImgUrl: model.imgUrl

                        width: 120
                        height: 140
                        radius: 4
                        antialiasing: true
                        color: selected ? Qt.lighter(root._surface, 1.03) : root._surface
                        border.width: selected ? 2 : 1
                        border.color: selected ? root._primary : root._divider
                        z: selected ? 10 : 0
                        scale: selected ? 1.06 : 1.0
                        transformOrigin: Item.Center

                        Behavior on scale {
                            NumberAnimation {
                                duration: 120
                                easing.type: Easing.OutCubic
                            }
                        }

                        Column {
                            anchors.fill: parent
                            anchors.margins: 8
                            spacing: 6

                            Rectangle {
                                objectName: "pictureFrame"
                                width: parent.width
                                height: 90
                                radius: 4
                                color: root._surface
                                border.width: 1
                                border.color: root._divider
                                clip: true

                                Image {
                                    objectName: "picture"
                                    anchors.fill: parent
                                    visible: card.cardImgUrl !== ""
                                    source: card.cardImgUrl
                                    fillMode: Image.PreserveAspectCrop
                                    smooth: true
                                    mipmap: true
                                    asynchronous: true
                                }

                                Text {
                                    objectName: "placeholder"
                                    textFormat: Text.PlainText
                                    anchors.centerIn: parent
                                    visible: card.cardImgUrl === ""
                                    text: card.cardName !== "" ? card.cardName : "无图片"
                                    font.pixelSize: 14
                                    color: root._hint
                                }
                            }

                            Text {
                                objectName: "nameLine"
                                textFormat: Text.PlainText
                                width: parent.width
                                text: card.cardName
                                font.pixelSize: 14
                                font.bold: true
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }

                        Rectangle {
                            anchors.fill: parent
                            radius: card.radius
                            visible: card.selected
                            color: root._primary
                            opacity: 0.10
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: card.radius
                            visible: card.selected
                            color: "transparent"
                            border.width: 2
                            border.color: root._primary
                            opacity: 0.95
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: card.radius
                            visible: card.selected
                            color: "transparent"
                            border.width: 1
                            border.color: "white"
                            opacity: 0.55
                        }
                        Rectangle {
                            objectName: "highlightBand"
                            width: parent.width
                            height: Math.round(card.height * 0.38)
                            radius: card.radius
                            visible: card.selected
                            gradient: Gradient {
                                GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0.45) }
                                GradientStop { position: 1.0; color: Qt.rgba(1, 1, 1, 0) }
                            }
                        }

                        MouseArea {
                            objectName: "cardPressArea"
                            anchors.fill: parent
                            z: 100
                            onPressed: {
                                root.selectedRowId = model.rowId
                                root.itemSelected(root._itemFromRow(index))
                            }
                        }
                    }
                }
            }
        }
    }

    AlphabetKeyboardPopup {
        id: alphaKeyboard
        objectName: "alphaKeyboard"
        autoInput: true
        uppercase: true
        onTextChanged: searchField.text = text
        onConfirmPressed: {
            root.loadProducts(searchField.text)
            close()
        }
    }
}
