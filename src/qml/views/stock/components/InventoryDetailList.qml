import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor
import "../../components/weightUnits.js" as Units
import "../../../../api/modules/sku.js" as SkuApi

// Stock lines: products picked on the stock cards, weighed from the scale or typed on the
// keypad, then booked in or out of stock as one batch, one request per line in turn.
// Lines that the backend accepted leave the list, so a second batch never books them again.
Rectangle {
    id: root
    objectName: "inventoryDetailList"

    signal inventoryChanged()

    property var weightDisplay: null
    property int selectedIndex: -1
    property var columnWidths: [200, 80, 60, 80, 80]

    property int _editingIndex: -1
    property string _editingText: ""
    property bool _submitting: false
    property bool _submitHasSuccess: false
    property bool _selectedOverlayVisible: false
    property point _selectedRowPos: Qt.point(0, 0)
    property size _selectedRowSize: Qt.size(0, 0)

    // Lines are told apart by a key of their own, so that an edit and a running batch stay
    // with their line when lines above it go.
    property int _nextKey: 1
    property int _editingKey: -1
    // The running batch: "in" or "out", the keys of the lines still to send, and the lines
    // accepted with the values that were sent.
    property string _batchKind: ""
    property var _batchQueue: []
    property var _batchAccepted: []

    property alias detailModel: detailModel
    property alias listView: listView
    property alias clearDialog: clearDialog
    property alias batchInDialog: batchInDialog
    property alias batchOutDialog: batchOutDialog
    property alias weightKeypad: weightKeypad

    color: Material.background
    radius: 8
    border.width: 1
    border.color: Material.dividerColor
    clip: true
    Layout.margins: 10

    // ---- lines -----------------------------------------------------------------------------

    function _normalizeUnit(unitText) {
        return Units.normalizeUnit(unitText)
    }
    function _convertWeight(weightValue, fromUnitText, toUnitText) {
        return Units.convertWeight(weightValue, fromUnitText, toUnitText)
    }
    function _present(v) {
        return v !== undefined && v !== null
    }
    function _firstText(a, b) {
        if (typeof a === "string" && a !== "")
            return a
        if (typeof b === "string" && b !== "")
            return b
        return ""
    }
    function _indexOfKey(key) {
        for (var i = 0; i < detailModel.count; ++i) {
            if (detailModel.get(i).lineKey === key)
                return i
        }
        return -1
    }
    function _keyAt(index) {
        return (index >= 0 && index < detailModel.count) ? detailModel.get(index).lineKey : -1
    }

    function addInventoryItem(item) {
        if (!item)
            return
        var id = _present(item.idStr) ? String(item.idStr) : ""
        if (id !== "") {
            for (var i = 0; i < detailModel.count; ++i) {
                if (detailModel.get(i).idStr === id) {
                    selectedIndex = i
                    var foundKey = detailModel.get(i).lineKey
                    Qt.callLater(function () {
                        var at = root._indexOfKey(foundKey)
                        if (at >= 0)
                            listView.positionViewAtIndex(at, ListView.Contain)
                        root._updateSelectedOverlay()
                    })
                    return
                }
            }
        }
        var price = _present(item.unitPrice) ? String(item.unitPrice)
                                             : (_present(item.UnitPrice) ? String(item.UnitPrice) : "")
        var key = _nextKey++
        detailModel.append({
            lineKey: key,
            idStr: id,
            name: _firstText(item.productName, item.ProductName),
            weight: "",
            unit: _firstText(item.unitType, item.UnitType),
            price: price,
            total: ""
        })
        if (_submitting)
            _batchQueue.push(key)
        Qt.callLater(function () {
            var at = root._indexOfKey(key)
            if (at < 0)
                return
            listView.positionViewAtIndex(at, ListView.Contain)
            listView.currentIndex = at
            root.selectedIndex = at
            root._updateSelectedOverlay()
        })
    }

    // The panel's reading in its own unit: {value, unit}.
    function _panelReading() {
        var d = weightDisplay
        var unit = _firstText(d.displayUnitText, d._displayUnitText)
        if (unit === "")
            unit = (typeof d.unitText === "string") ? d.unitText : ""
        var value
        if (d.displayWeight !== undefined)
            value = d.displayWeight
        else if (d._displayWeight !== undefined)
            value = d._displayWeight
        else
            value = d.weightValue
        return { value: value, unit: unit }
    }

    function weighSelected() {
        if (!weightDisplay) {
            console.warn("[Kelmor] 未绑定 WeightDisplay，无法回填称重值")
            return
        }
        if (selectedIndex < 0 || selectedIndex >= detailModel.count)
            return
        var reading = _panelReading()
        var line = detailModel.get(selectedIndex)
        _applyWeightToIndex(selectedIndex, _convertWeight(reading.value, reading.unit, line.unit))
        _updateSelectedOverlay()
    }

    function accumulateSelected() {
        if (!weightDisplay) {
            console.warn("[Kelmor] 未绑定 WeightDisplay，无法累加称重值")
            return
        }
        if (selectedIndex < 0 || selectedIndex >= detailModel.count)
            return
        var reading = _panelReading()
        var line = detailModel.get(selectedIndex)
        var current = Units.numberOrZero(line.weight)
        _applyWeightToIndex(selectedIndex, current + _convertWeight(reading.value, reading.unit, line.unit))
        _updateSelectedOverlay()
    }

    function _applyWeightToIndex(index, weightValue) {
        if (index < 0 || index >= detailModel.count)
            return
        var price = Units.numberOrZero(detailModel.get(index).price)
        var value = (typeof weightValue === "number" && !isNaN(weightValue)) ? weightValue : 0
        if (!Units.lineFits(value, price, weightValue))
            return
        detailModel.setProperty(index, "weight", value === 0 ? "0.00" : Units.twoDecimals(value))
        detailModel.setProperty(index, "total", Units.twoDecimals(value * price))
    }

    function deleteSelected() {
        if (selectedIndex < 0 || selectedIndex >= detailModel.count)
            return
        detailModel.remove(selectedIndex)
        selectedIndex = -1
        _selectedOverlayVisible = false
        _followEditedLine()
    }

    function clearAll() {
        detailModel.clear()
        selectedIndex = -1
        _selectedOverlayVisible = false
        _followEditedLine()
    }

    // ---- keypad edit ------------------------------------------------------------------------

    function _beginEditSelected() {
        if (selectedIndex < 0)
            return
        var row = listView.itemAtIndex(selectedIndex)
        if (!row || !row.weightFieldItem)
            return
        _beginEdit(selectedIndex, row.weightFieldItem)
    }

    function _beginEdit(index, field) {
        if (index < 0 || index >= detailModel.count)
            return
        var key = _keyAt(index)
        if (_editingKey >= 0 && _editingKey !== key)
            _commitEdit()
        selectedIndex = index
        _updateSelectedOverlay()
        _editingKey = key
        _editingIndex = index
        _editingText = detailModel.get(index).weight
        weightKeypad.openBelow(field)
    }

    function _appendDigit(digit) {
        if (_editingKey < 0)
            return
        _editingText += String(digit)
    }
    function _appendDot() {
        if (_editingKey < 0 || _editingText.indexOf(".") >= 0)
            return
        _editingText = _editingText === "" ? "0." : _editingText + "."
    }
    function _backspace() {
        if (_editingKey < 0 || _editingText === "")
            return
        _editingText = _editingText.slice(0, -1)
    }

    // Writes the typed text into the line it was typed for; a line that has gone meanwhile
    // drops it. Runs when the keypad starts to hide and before every button of the list acts,
    // so a press that closes the keypad never acts before the edit is in.
    function _commitEdit() {
        if (_editingKey < 0)
            return
        var index = _indexOfKey(_editingKey)
        var text = _editingText.trim()
        _editingKey = -1
        _editingIndex = -1
        _editingText = ""
        if (index < 0)
            return
        if (text === "" || !Units.isNumber(text)) {
            detailModel.setProperty(index, "weight", "")
            detailModel.setProperty(index, "total", "")
            return
        }
        var value = Units.readNumber(text)
        var price = Units.numberOrZero(detailModel.get(index).price)
        if (!Units.lineFits(value, price, text))
            return
        detailModel.setProperty(index, "weight", Units.twoDecimals(value))
        detailModel.setProperty(index, "total", Units.twoDecimals(value * price))
    }

    // After lines went: the edit follows its line, or ends with it (and the keypad closes).
    function _followEditedLine() {
        if (_editingKey < 0)
            return
        var index = _indexOfKey(_editingKey)
        if (index >= 0) {
            _editingIndex = index
            return
        }
        _editingKey = -1
        _editingIndex = -1
        _editingText = ""
        weightKeypad.close()
    }

    // ---- batches ----------------------------------------------------------------------------

    function submitAddInventoryAll() {
        _startBatch("in")
    }
    function submitOutInventoryAll() {
        _startBatch("out")
    }

    function _startBatch(kind) {
        if (_submitting || detailModel.count === 0)
            return
        var keys = []
        for (var i = 0; i < detailModel.count; ++i)
            keys.push(detailModel.get(i).lineKey)
        _batchKind = kind
        _batchQueue = keys
        _batchAccepted = []
        _submitHasSuccess = false
        _submitting = true
        _submitNext()
    }

    // Sends the next line still to send that has a product id and a weight, as its values
    // stand now; lines deleted meanwhile are not sent and take no other line's turn.
    function _submitNext() {
        while (_batchQueue.length > 0) {
            var key = _batchQueue.shift()
            var index = _indexOfKey(key)
            if (index < 0)
                continue
            var line = detailModel.get(index)
            var id = line.idStr !== undefined ? line.idStr : ""
            var quantity = line.weight !== undefined ? line.weight : ""
            if (id === "" || quantity === "")
                continue
            var stockIn = _batchKind === "in"
            var call = stockIn ? SkuApi.addInventory(root, id, quantity) : SkuApi.subInventory(root, id, quantity)
            // An outcome can settle just before the list is destroyed and its callback run
            // just after: the batch ends with the list then.
            call.then(function () {
                if (!root)
                    return
                root._submitHasSuccess = true
                root._batchAccepted.push({ key: key, idStr: id, weight: quantity })
                root._submitNext()
            }, function (e) {
                if (!root)
                    return
                console.debug(stockIn ? "addInventory failed:" : "subInventory failed:", root._describe(e))
                root._submitNext()
            })
            return
        }
        _finishBatch()
    }

    function _finishBatch() {
        var selectedKey = _keyAt(selectedIndex)
        var removed = false
        for (var i = 0; i < _batchAccepted.length; ++i) {
            var sent = _batchAccepted[i]
            var index = _indexOfKey(sent.key)
            if (index < 0)
                continue
            var line = detailModel.get(index)
            if (line.idStr === sent.idStr && line.weight === sent.weight) {
                detailModel.remove(index)
                removed = true
            }
        }
        _batchAccepted = []
        _batchQueue = []
        if (removed) {
            var at = selectedKey >= 0 ? _indexOfKey(selectedKey) : -1
            selectedIndex = at
            if (at < 0)
                _selectedOverlayVisible = false
            else
                Qt.callLater(function () { root._updateSelectedOverlay() })
            _followEditedLine()
        }
        _submitting = false
        if (_submitHasSuccess)
            inventoryChanged()
    }

    function _describe(e) {
        try {
            return (e !== null && typeof e === "object") ? JSON.stringify(e) : String(e)
        } catch (err) {
            return String(e)
        }
    }

    // ---- action card ------------------------------------------------------------------------

    function _updateSelectedOverlay() {
        if (selectedIndex < 0) {
            _selectedOverlayVisible = false
            return
        }
        var row = listView.itemAtIndex(selectedIndex)
        if (!row) {
            _selectedOverlayVisible = false
            return
        }
        var p = row.mapToItem(root, 0, 0)
        _selectedRowPos = Qt.point(p.x, p.y)
        _selectedRowSize = Qt.size(row.width, row.height)
        _selectedOverlayVisible = true
    }

    // A press off the rows and off the card clears the selection. The row is looked up at
    // the press point in the list's content, so a scrolled list finds the row under it.
    function _dismissPress(x, y) {
        var p = listView.mapFromItem(root, x, y)
        var row = null
        if (p.x >= 0 && p.y >= 0 && p.x < listView.width && p.y < listView.height)
            row = listView.itemAt(p.x + listView.contentX, p.y + listView.contentY)
        var onCard = x >= selectedActions.x && x <= selectedActions.x + selectedActions.width
                     && y >= selectedActions.y && y <= selectedActions.y + selectedActions.height
        if (!row && !onCard) {
            selectedIndex = -1
            _selectedOverlayVisible = false
        }
    }

    ListModel {
        id: detailModel
        objectName: "detailModel"
    }

    component BarButton: Button {
        id: bar
        property color fill
        property real pressedFactor: 1.07
        property int borderWidth: 0
        property color borderColor: "transparent"
        property color captionColor: "white"
        Layout.alignment: Qt.AlignVCenter
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        padding: 0
        contentItem: Text {
            text: bar.text
            color: bar.captionColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 18
            color: bar.down ? Qt.darker(bar.fill, bar.pressedFactor) : bar.fill
            border.width: bar.borderWidth
            border.color: bar.borderColor
        }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8
        z: 0

        Row {
            id: headerRow
            objectName: "headerRow"
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            spacing: 0

            Repeater {
                model: ["名称", "重量", "单位", "单价", "总额"]
                delegate: Item {
                    required property int index
                    required property string modelData
                    width: index === 0 ? root._firstColumnWidth(headerRow.width) : root.columnWidths[index]
                    height: 32
                    Text {
                        x: index === 0 ? 8 : 0
                        width: index === 0 ? parent.width - 8 : parent.width
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData
                        font.bold: true
                        color: root.Material.foreground
                        horizontalAlignment: index === 0 ? Text.AlignLeft : Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: index === 0 ? Text.ElideRight : Text.ElideNone
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: root.Material.dividerColor
        }

        ListView {
            id: listView
            objectName: "listView"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: detailModel
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            onContentYChanged: root._updateSelectedOverlay()
            onContentXChanged: root._updateSelectedOverlay()
            onWidthChanged: root._updateSelectedOverlay()
            onHeightChanged: root._updateSelectedOverlay()

            delegate: Item {
                id: row
                objectName: "row"
                required property int index
                required property string name
                required property string weight
                required property string unit
                required property string price
                required property string total
                readonly property Item weightFieldItem: weightField
                readonly property bool selected: index === root.selectedIndex

                width: listView.width
                height: 44

                Rectangle {
                    objectName: "selectionOverlay"
                    anchors.fill: parent
                    radius: 6
                    color: "#ffffff"
                    opacity: row.selected ? 0.14 : 0
                    border.width: row.selected ? 2 : 0
                    border.color: row.selected ? root.Material.primary : "transparent"
                }
                MouseArea {
                    objectName: "rowPressArea"
                    anchors.fill: parent
                    onPressed: function (mouse) {
                        root.selectedIndex = row.index
                        root._updateSelectedOverlay()
                        mouse.accepted = false
                    }
                }
                Row {
                    anchors.fill: parent
                    spacing: 0

                    Item {
                        width: root._firstColumnWidth(row.width)
                        height: row.height
                        Text {
                            objectName: "nameText"
                            textFormat: Text.PlainText
                            x: 8
                            width: parent.width - 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.name
                            color: root.Material.foreground
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                    Item {
                        width: root.columnWidths[1]
                        height: row.height
                        TextField {
                            id: weightField
                            objectName: "weightField"
                            anchors.centerIn: parent
                            width: parent.width - 10
                            height: 32
                            readOnly: true
                            text: root._editingIndex === row.index ? root._editingText : row.weight
                            font.pixelSize: 13
                            leftPadding: 6
                            rightPadding: 6
                            topPadding: 0
                            bottomPadding: 0
                            horizontalAlignment: TextInput.AlignHCenter
                            verticalAlignment: TextInput.AlignVCenter
                            background: Rectangle {
                                radius: 6
                                color: "#fff7d6"
                                border.width: 1
                                border.color: "#f0d58a"
                            }
                            onActiveFocusChanged: {
                                if (activeFocus) {
                                    root.selectedIndex = row.index
                                    root._updateSelectedOverlay()
                                }
                            }
                        }
                    }
                    Repeater {
                        model: [row.unit, row.price, row.total]
                        delegate: Item {
                            required property int index
                            required property string modelData
                            width: root.columnWidths[index + 2]
                            height: row.height
                            Text {
                                objectName: ["unitText", "priceText", "totalText"][index]
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: modelData
                                color: root.Material.foreground
                            }
                        }
                    }
                }
            }
        }

        Item {
            id: bottomBar
            objectName: "bottomBar"
            readonly property bool hasItems: detailModel.count > 0
            Layout.preferredWidth: listView.width
            Layout.preferredHeight: hasItems ? 48 : 0
            visible: hasItems

            RowLayout {
                anchors.fill: parent
                anchors.rightMargin: 12
                spacing: 12

                Item { Layout.fillWidth: true }
                BarButton {
                    id: btnClear
                    objectName: "btnClear"
                    text: "清空"
                    Layout.preferredWidth: 84
                    Layout.preferredHeight: 36
                    fill: "#f5f5f5"
                    pressedFactor: 1.04
                    borderWidth: 1
                    borderColor: root.Material.dividerColor
                    captionColor: root.Material.foreground
                    onClicked: {
                        root._commitEdit()
                        clearDialog.open()
                    }
                }
                BarButton {
                    id: btnIn
                    objectName: "btnIn"
                    text: "入库"
                    Layout.preferredWidth: 92
                    Layout.preferredHeight: 36
                    fill: "#2ecc71"
                    enabled: !root._submitting
                    onClicked: {
                        root._commitEdit()
                        batchInDialog.open()
                    }
                }
                BarButton {
                    id: btnOut
                    objectName: "btnOut"
                    text: "出库"
                    Layout.preferredWidth: 92
                    Layout.preferredHeight: 36
                    fill: "#f39c12"
                    onClicked: {
                        root._commitEdit()
                        batchOutDialog.open()
                    }
                }
                BarButton {
                    id: btnPrint
                    objectName: "btnPrint"
                    text: "打印"
                    Layout.preferredWidth: 92
                    Layout.preferredHeight: 36
                    fill: "#3b82f6"
                }
            }
        }
    }

    function _firstColumnWidth(total) {
        return Math.max(0, total - columnWidths[1] - columnWidths[2] - columnWidths[3] - columnWidths[4])
    }

    MouseArea {
        id: dismissArea
        objectName: "dismissArea"
        anchors.fill: parent
        z: 1
        acceptedButtons: Qt.LeftButton
        onPressed: function (mouse) {
            root._dismissPress(mouse.x, mouse.y)
            mouse.accepted = false
        }
    }

    LineActionCard {
        id: selectedActions
        objectName: "selectedActions"
        z: 10
        visible: root._selectedOverlayVisible
        rowPos: root._selectedRowPos
        rowSize: root._selectedRowSize
        onWeighClicked: {
            root._commitEdit()
            root.weighSelected()
        }
        onAddClicked: {
            root._commitEdit()
            root.accumulateSelected()
        }
        onEditClicked: {
            root._commitEdit()
            root._beginEditSelected()
        }
        onDeleteClicked: {
            root._commitEdit()
            root.deleteSelected()
        }
    }

    ConfirmDialog {
        id: clearDialog
        objectName: "clearDialog"
        title: "确定清空"
        message: "请确定是否清空所有条目？"
        onConfirmed: root.clearAll()
    }
    ConfirmDialog {
        id: batchInDialog
        objectName: "batchInDialog"
        title: "确定操作"
        message: "请确定是否将所有条目批量入库？"
        onConfirmed: root.submitAddInventoryAll()
    }
    ConfirmDialog {
        id: batchOutDialog
        objectName: "batchOutDialog"
        title: "确认操作"
        message: "请确定将所有商品批量出库？"
        onConfirmed: root.submitOutInventoryAll()
    }

    NumericKeypadPopup {
        id: weightKeypad
        objectName: "weightKeypad"
        onNumberPressed: number => root._appendDigit(number)
        onDotPressed: root._appendDot()
        onBackspacePressed: root._backspace()
        onAboutToHide: root._commitEdit()
        onClosed: root._commitEdit()
    }
}
