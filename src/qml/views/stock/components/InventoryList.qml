import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor
import "../../../../api/modules/sku.js" as SkuApi

// Stock cards of the backend, loaded page after page for a search text typed on the letter
// keyboard. A press on a card hands its stock selection to the page; 新建 registers a
// product picked in the drawer with quantity 0.
Rectangle {
    id: root
    objectName: "inventoryList"

    signal inventorySelected(var item)

    property int selectedRowId: -1
    property bool _loading: false
    // A backend that answers full pages forever, with no total the rows can reach, would
    // otherwise be asked page after page without end; no real stock list comes near this.
    property int _maxPages: 1000
    readonly property int _pageSize: 60

    readonly property color _surface: Material.surface !== undefined ? Material.surface : "#F7F7F7"
    readonly property color _divider: Material.dividerColor !== undefined ? Material.dividerColor : "#D0D0D0"
    readonly property color _primary: Material.primary !== undefined ? Material.primary : "#3B82F6"
    readonly property color _secondary: "#10B981"
    readonly property color _hint: Material.hintTextColor !== undefined ? Material.hintTextColor : "#808080"
    // Read once here rather than by every card.
    readonly property color _foreground: Material.foreground
    readonly property color _selectedBorder: Qt.lighter(_primary, 1.18)

    property alias inventoryModel: inventoryModel

    color: Material.background
    border.width: 1
    border.color: Material.dividerColor
    radius: 8
    clip: true
    Layout.margins: 10

    // null, false, 0 and "" count as empty.
    function _isEmpty(v) {
        return v === undefined || v === null || v === false || v === 0 || v === ""
    }
    function _isObject(v) {
        return v !== null && typeof v === "object"
    }
    function _has(obj, key) {
        return _isObject(obj) && (key in obj)
    }
    // Numbers in their shortest script form (3, 12.5), texts as they are, null as "".
    function _asText(v) {
        if (v === undefined || v === null)
            return ""
        return String(v)
    }
    function _describe(e) {
        try {
            return _isObject(e) ? JSON.stringify(e) : String(e)
        } catch (err) {
            return String(e)
        }
    }

    function _unwrapPayload(resp) {
        if (!_isEmpty(resp) && _has(resp, "data"))
            return resp.data
        return resp
    }
    function _payloadTotal(payload) {
        if (!_isEmpty(payload) && _has(payload, "Total"))
            return payload.Total
        if (!_isEmpty(payload) && _has(payload, "total"))
            return payload.total
        return -1
    }
    // A record list that is neither a list nor empty (a text, a lone record) counts as empty.
    function _payloadItems(payload) {
        var list
        if (!_isEmpty(payload) && _has(payload, "Data"))
            list = payload.Data
        else if (!_isEmpty(payload) && _has(payload, "data"))
            list = payload.data
        else
            list = payload
        return Array.isArray(list) ? list : []
    }
    // A total read as a number: numbers, numeric texts and null (0); anything else is NaN.
    function _totalNumber(t) {
        if (t === null)
            return 0
        if (typeof t === "number")
            return t
        if (typeof t === "string" && /^\s*-?\d+(\.\d+)?\s*$/.test(t))
            return Number(t)
        return NaN
    }

    function _rowOf(record, rowId) {
        var row = { rowId: rowId, idStr: "", name: "", unitType: "", unitPrice: "", qty: "", img: "" }
        if (!_isObject(record) || Array.isArray(record))
            return row
        if (_has(record, "ProductId"))
            row.idStr = _asText(record.ProductId)
        else if (_has(record, "productId"))
            row.idStr = _asText(record.productId)
        row.name = _isEmpty(record.ProductName) ? "" : _asText(record.ProductName)
        row.unitType = _isEmpty(record.UnitType) ? "" : _asText(record.UnitType)
        if (_has(record, "UnitPrice"))
            row.unitPrice = _asText(record.UnitPrice)
        else if (_has(record, "unitPrice"))
            row.unitPrice = _asText(record.unitPrice)
        row.qty = (_has(record, "Quantity") ? _asText(record.Quantity) : "") + row.unitType
        row.img = _isEmpty(record.ImgUrl) ? "" : _asText(record.ImgUrl)
        return row
    }

    // One insertion per page: the grid grows once per page, not once per card.
    function _appendItems(items) {
        var rows = []
        var first = inventoryModel.count
        for (var i = 0; i < items.length; ++i)
            rows.push(_rowOf(items[i], first + i))
        if (rows.length > 0)
            inventoryModel.append(rows)
    }

    // A press on a card: select it, then hand on the stock selection built from its row.
    function _selectRow(row) {
        var r = inventoryModel.get(row)
        selectedRowId = r.rowId
        inventorySelected({ idStr: r.idStr, productName: r.name, unitType: r.unitType, unitPrice: r.unitPrice })
    }

    function loadInventory(keyword) {
        if (_loading)
            return
        _loading = true
        inventoryModel.clear()
        selectedRowId = -1

        var query = (keyword === undefined || keyword === null) ? "" : String(keyword).trim()
        var productName = /[\u4e00-\u9fff]/.test(query) ? query : ""
        var pinyin = productName === "" ? query : ""
        var pageIndex = 0
        var knownTotal = -1

        // A reply can settle just before the panel is destroyed and its callback run just
        // after: there is nothing left to fill then.
        function fail(e) {
            if (!root)
                return
            console.debug("getInventoryList failed:", root._describe(e))
            root._loading = false
        }
        function fetchPage() {
            SkuApi.getInventoryList(root, pageIndex, root._pageSize, productName, pinyin).then(function (resp) {
                if (!root)
                    return
                try {
                    var payload = root._unwrapPayload(resp)
                    var total = root._totalNumber(root._payloadTotal(payload))
                    if (total >= 0)
                        knownTotal = total
                    var items = root._payloadItems(payload)
                    root._appendItems(items)
                    if ((knownTotal >= 0 && inventoryModel.count >= knownTotal) || items.length < root._pageSize) {
                        root._loading = false
                        return
                    }
                    if (pageIndex + 1 >= root._maxPages) {
                        console.warn("[Kelmor] 库存列表已达 %1 页上限，停止加载".arg(root._maxPages))
                        root._loading = false
                        return
                    }
                    pageIndex += 1
                    fetchPage()
                } catch (e) {
                    fail(e)
                }
            }, fail)
        }
        fetchPage()
    }

    function refresh() {
        loadInventory(searchField.text)
    }

    function _registerProduct(item) {
        var id = ""
        if (_has(item, "Id"))
            id = item.Id
        else if (_has(item, "id"))
            id = item.id
        if (id === undefined || id === null || id === "")
            return
        SkuApi.createInventory(root, id, 0, "").then(function () {
            if (!root)
                return
            createDrawer.close()
            root.refresh()
        }, function (e) {
            if (!root)
                return
            console.debug("createInventory failed:", root._describe(e))
        })
    }

    Component.onCompleted: loadInventory("")

    ListModel {
        id: inventoryModel
        objectName: "inventoryModel"
    }

    component PillButton: Button {
        id: pill
        property color fill
        Layout.preferredWidth: 96
        Layout.preferredHeight: 36
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        padding: 0
        font.pixelSize: 14
        font.bold: true
        contentItem: Text {
            text: pill.text
            font: pill.font
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 18
            color: pill.down ? Qt.darker(pill.fill, 1.07) : pill.fill
            border.width: 0
        }
    }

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
                    acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchScreen
                    acceptedButtons: Qt.LeftButton
                    onTapped: {
                        alphaKeyboard.text = searchField.text
                        alphaKeyboard.openBelow(searchField)
                    }
                }
            }
            PillButton {
                id: findBtn
                objectName: "findBtn"
                text: "查找"
                fill: root._primary
                onClicked: root.loadInventory(searchField.text)
            }
            PillButton {
                id: createBtn
                objectName: "createBtn"
                text: "新建"
                fill: root._secondary
                onClicked: createDrawer.open()
            }
        }

        ScrollView {
            id: scrollArea
            objectName: "scrollArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: availableWidth
            contentHeight: cardFlow.implicitHeight

            // The cards flow left to right and wrap, 12 apart with a padding of 4. All cards have
            // one size, so each card's place follows from its row number, and cards far from the
            // visible part can be left out of drawing without moving the others.
            Item {
                id: cardFlow
                objectName: "cardFlow"
                width: scrollArea.availableWidth
                readonly property int spacing: 12
                readonly property int padding: 4
                readonly property int columns: Math.max(1, Math.floor((width - 2 * padding + spacing) / (120 + spacing)))
                readonly property int _rows: Math.ceil(inventoryModel.count / columns)
                readonly property real _rowPitch: 152 + spacing
                readonly property real _viewTop: scrollArea.contentItem ? scrollArea.contentItem.contentY : 0
                // Rows in and near the view; they change only when a row boundary is crossed.
                readonly property int firstShownRow: Math.floor((_viewTop - padding) / _rowPitch) - 2
                readonly property int lastShownRow: Math.floor((_viewTop + scrollArea.height - padding) / _rowPitch) + 2
                implicitWidth: width
                // The height stays put while pages arrive: a resize walks every card below the
                // flow. The scrolling area takes its content size from the implicit size.
                height: 0
                // The row of the card whose press area (the card inside its 10-pixel margin)
                // holds the point, or -1.
                function rowAt(px, py) {
                    var cx = px - padding, cy = py - padding
                    if (cx < 0 || cy < 0)
                        return -1
                    var col = Math.floor(cx / (120 + spacing)), line = Math.floor(cy / _rowPitch)
                    var ox = cx - col * (120 + spacing), oy = cy - line * _rowPitch
                    if (col >= columns || ox < 10 || ox >= 110 || oy < 10 || oy >= 142)
                        return -1
                    var row = line * columns + col
                    return row < inventoryModel.count ? row : -1
                }
                implicitHeight: 2 * padding + (_rows > 0 ? _rows * _rowPitch - spacing : 0)

                Repeater {
                    id: cardRepeater
                    objectName: "cardRepeater"
                    model: inventoryModel

                    // Kept lean, since every row has its own card: fixed geometry instead of
                    // anchors and layouts, colours read from the panel, and the selection's
                    // other fields read from the model on a press.
                    delegate: Rectangle {
                        id: card
                        objectName: "card"
                        required property int rowId
                        required property string name
                        required property string qty
                        required property string img
                        readonly property int _gridRow: Math.floor(rowId / cardFlow.columns)

                        x: cardFlow.padding + (rowId % cardFlow.columns) * 132
                        y: cardFlow.padding + _gridRow * 164
                        visible: _gridRow >= cardFlow.firstShownRow && _gridRow <= cardFlow.lastShownRow

                        width: 120
                        height: 152
                        radius: 6
                        color: root._surface
                        antialiasing: true
                        clip: true
                        border.width: rowId === root.selectedRowId ? 2 : 1
                        border.color: rowId === root.selectedRowId ? root._selectedBorder : root._divider

                        Rectangle {
                            x: 10
                            y: 10
                            width: 100
                            height: 90
                            color: "transparent"
                            border.width: 1
                            border.color: root._divider
                            radius: 4

                            Image {
                                objectName: "cardImage"
                                x: 4
                                y: 4
                                width: 92
                                height: 82
                                visible: card.img !== ""
                                // Fetched once the card first comes near the view, then kept:
                                // thousands of cards far down do not all ask for their pictures
                                // while the pages are still arriving.
                                source: (card.visible || status !== Image.Null) ? card.img : ""
                                fillMode: Image.PreserveAspectFit
                                smooth: true
                                asynchronous: true
                                // Pictures are shown small: decode them small, one copy per address.
                                sourceSize.width: 184
                                sourceSize.height: 164
                            }
                            Text {
                                width: 100
                                height: 90
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                textFormat: Text.PlainText
                                text: card.img === "" ? "图片" : ""
                                font.pixelSize: 12
                                color: root._hint
                            }
                        }
                        Text {
                            id: nameText
                            objectName: "cardName"
                            x: 10
                            y: 108
                            width: 100
                            textFormat: Text.PlainText
                            text: card.name
                            font.pixelSize: 14
                            font.bold: true
                            color: root._foreground
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "cardQty"
                            x: 10
                            y: 110 + nameText.height
                            width: 100
                            textFormat: Text.PlainText
                            text: card.qty
                            font.pixelSize: 12
                            color: root._foreground
                            horizontalAlignment: Text.AlignHCenter
                        }
                    }
                }

                // One press area for the whole grid instead of one per card: a press counts when
                // it lands on a card inside the card's 10-pixel margin; elsewhere it passes on to
                // the scrolling area. Declared after the cards, so it lies above them.
                MouseArea {
                    id: cardPressArea
                    objectName: "cardPressArea"
                    width: cardFlow.width
                    height: cardFlow.implicitHeight
                    onPressed: mouse => {
                        var row = cardFlow.rowAt(mouse.x, mouse.y)
                        if (row < 0) {
                            mouse.accepted = false
                            return
                        }
                        root._selectRow(row)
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
            root.loadInventory(searchField.text)
            alphaKeyboard.close()
        }
    }

    Drawer {
        id: createDrawer
        objectName: "createDrawer"
        edge: Qt.RightEdge
        modal: true
        interactive: true
        width: Math.min(root.width * 0.65, 720)
        height: root.height
        onAboutToShow: y = root.mapToItem(null, 0, 0).y

        // Created with the panel: its first product load runs now, not at the first opening,
        // and it keeps its search and results from one opening to the next.
        ProductList {
            id: productList
            objectName: "productList"
            anchors.fill: parent
            onItemSelected: item => root._registerProduct(item)
        }
    }
}
