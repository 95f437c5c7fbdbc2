import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor
import "../../components/weightUnits.js" as Units

// Weighed lines: one line per picked product, its weight taken from the weight panel (称重),
// added to (累加) or typed on the keypad (修改), in the product's own unit. Nothing is stored.
Rectangle {
    id: root

    property int selectedId: -1
    property int selectedIndex: -1
    property int _nextId: 1
    property int _editingIndex: -1
    property string _editingText: ""
    // The edit belongs to a line, not to a position: a commit finds its line again by id.
    property int _editingItemId: -1
    property bool _selectedOverlayVisible: false
    property point _selectedRowPos: Qt.point(0, 0)
    property size _selectedRowSize: Qt.size(0, 0)
    property var columnWidths: [200, 80, 60, 80, 80]
    property var weightDisplay: null

    // Dynamic roles: a product id stays a number or a text, as the picker passed it.
    property ListModel productModel: ListModel {
        dynamicRoles: true
    }

    readonly property alias listView: listView
    readonly property alias deleteConfirmDialog: deleteConfirmDialog
    readonly property alias clearConfirmDialog: clearConfirmDialog
    readonly property alias weightKeypad: weightKeypad

    implicitHeight: 360
    Layout.margins: 10
    color: Material.background
    border.width: 1
    border.color: Material.dividerColor
    radius: 4

    function _normalizeUnit(unitText) {
        return Units.normalizeUnit(unitText)
    }

    function _convertWeight(weightValue, fromUnitText, toUnitText) {
        return Units.convertWeight(weightValue, fromUnitText, toUnitText)
    }

    // The text a product id is compared by; a missing id is stored as "" (see addProduct).
    function _productKey(productId) {
        return (productId === undefined || productId === null) ? "" : String(productId)
    }

    function _findProductIndex(productId) {
        const key = _productKey(productId)
        for (let i = 0; i < productModel.count; ++i) {
            if (String(productModel.get(i).productId) === key)
                return i
        }
        return -1
    }

    function _findItemIndexById(itemId) {
        for (let i = 0; i < productModel.count; ++i) {
            if (productModel.get(i).itemId === itemId)
                return i
        }
        return -1
    }

    function _applyWeightToIndex(index, weightValue) {
        if (index < 0 || index >= productModel.count)
            return
        const price = Units.numberOrZero(productModel.get(index).price)
        const weight = Units.numberOrZero(weightValue)
        if (!Units.lineFits(weight, price, weightValue))
            return
        productModel.setProperty(index, "weight", Units.twoDecimals(weight))
        productModel.setProperty(index, "total", Units.twoDecimals(weight * price))
    }

    function _select(index) {
        selectedId = productModel.get(index).itemId
        selectedIndex = index
    }

    // Deferred steps get a closure each: Qt.callLater merges calls of one function.
    function _later(step) {
        Qt.callLater(function () { step() })
    }

    function _reading() {
        const wd = weightDisplay
        let unit = ""
        const units = [wd.displayUnitText, wd._displayUnitText, wd.unitText]
        for (let i = 0; i < units.length; ++i) {
            if (units[i] !== undefined && units[i] !== null && String(units[i]) !== "") {
                unit = String(units[i])
                break
            }
        }
        let weight
        if (wd.displayWeight !== undefined)
            weight = wd.displayWeight
        else if (wd._displayWeight !== undefined)
            weight = wd._displayWeight
        else
            weight = wd.weightValue
        return { weight: weight, unit: unit }
    }

    function _takeReading(itemId, accumulate) {
        if (!weightDisplay) {
            console.warn(accumulate ? "[Kelmor] 未绑定 WeightDisplay，无法累加称重值"
                                    : "[Kelmor] 未绑定 WeightDisplay，无法回填称重值")
            return
        }
        if (_findItemIndexById(itemId) < 0)
            return
        // Typed text goes in first, so the reading taken now is what the line keeps.
        _commitOpenEdit()
        const index = _findItemIndexById(itemId)
        if (index < 0)
            return
        const reading = _reading()
        let weight = _convertWeight(reading.weight, reading.unit, productModel.get(index).unit)
        if (accumulate)
            weight = Units.numberOrZero(productModel.get(index).weight) + weight
        _applyWeightToIndex(index, weight)
        selectedId = itemId
        selectedIndex = index
        _updateSelectedOverlay()
    }

    function weighSelected(itemId) {
        _takeReading(itemId, false)
    }

    function accumulateSelected(itemId) {
        _takeReading(itemId, true)
    }

    function addProduct(productId, name, weight, unit, price) {
        const priceValue = Units.numberOrZero(price)
        const existing = _findProductIndex(productId)
        if (existing >= 0) {
            _select(existing)
            const itemId = selectedId
            _later(function () {
                const index = root._findItemIndexById(itemId)
                if (index >= 0)
                    listView.positionViewAtIndex(index, ListView.Center)
                root._updateSelectedOverlay()
            })
            return
        }
        const nameText = name === undefined || name === null ? "" : String(name)
        if (!Units.priceFits(price, nameText + " #" + _productKey(productId)))
            return
        const noWeight = weight === undefined || weight === null || weight === ""
        const weightValue = noWeight ? 0 : Units.numberOrZero(weight)
        const id = (typeof productId === "number" || typeof productId === "string")
                 ? productId : ((productId === undefined || productId === null) ? "" : String(productId))
        const itemId = _nextId
        _nextId = _nextId + 1
        productModel.append({
            itemId: itemId,
            productId: id,
            name: nameText,
            weight: noWeight ? "" : Units.twoDecimals(weightValue),
            unit: unit === undefined || unit === null ? "" : String(unit),
            price: Units.twoDecimals(priceValue),
            total: Units.twoDecimals(weightValue * priceValue)
        })
        _select(productModel.count - 1)
        _later(function () {
            listView.positionViewAtEnd()
            root._updateSelectedOverlay()
        })
    }

    function _getSelectedName() {
        if (selectedId < 0)
            return ""
        const index = _findItemIndexById(selectedId)
        if (index < 0)
            return ""
        const name = productModel.get(index).name
        return name ? name : ""
    }

    function _dropEdit() {
        const open = _editingItemId !== -1 || _editingIndex !== -1
        _editingIndex = -1
        _editingItemId = -1
        _editingText = ""
        if (open)
            weightKeypad.close()
    }

    function _deselect() {
        selectedId = -1
        selectedIndex = -1
        _selectedOverlayVisible = false
    }

    function deleteSelected() {
        if (selectedId < 0)
            return
        const index = _findItemIndexById(selectedId)
        if (index >= 0) {
            if (_editingItemId === selectedId)
                _dropEdit()
            productModel.remove(index)
            if (_editingItemId !== -1)
                _editingIndex = _findItemIndexById(_editingItemId)
        }
        _deselect()
    }

    function clearAll() {
        _dropEdit()
        productModel.clear()
        _deselect()
    }

    function printSelected() {
        if (selectedId < 0) {
            console.debug("Print: no selection")
            return
        }
        const index = _findItemIndexById(selectedId)
        if (index < 0)
            return
        const line = productModel.get(index)
        console.debug("Print item:", JSON.stringify({
            itemId: line.itemId, productId: line.productId, name: line.name, weight: line.weight,
            unit: line.unit, price: line.price, total: line.total
        }))
    }

    function _beginEditSelected() {
        if (selectedIndex < 0)
            return
        const row = listView.itemAtIndex(selectedIndex)
        if (!row || !row.weightFieldItem)
            return
        _beginEdit(selectedIndex, row.weightFieldItem)
    }

    function _beginEdit(index, field) {
        if (index < 0 || index >= productModel.count)
            return
        const itemId = productModel.get(index).itemId
        if (_editingItemId !== -1 && _editingItemId !== itemId)
            _commitEdit(true)
        index = _findItemIndexById(itemId)
        _select(index)
        _updateSelectedOverlay()
        _editingIndex = index
        _editingItemId = itemId
        _editingText = productModel.get(index).weight
        weightKeypad.openBelow(field)
    }

    function _appendDigit(digit) {
        if (_editingIndex === -1)
            return
        _editingText = _editingText + String(digit)
    }

    function _appendDot() {
        if (_editingIndex === -1 || _editingText.indexOf(".") >= 0)
            return
        _editingText = _editingText === "" ? "0." : _editingText + "."
    }

    function _backspace() {
        if (_editingIndex === -1 || _editingText.length === 0)
            return
        _editingText = _editingText.slice(0, -1)
    }

    function _commitEdit(skipClose) {
        if (_editingIndex === -1 && _editingItemId === -1)
            return
        const index = _findItemIndexById(_editingItemId)
        const text = _editingText.trim()
        _editingIndex = -1
        _editingItemId = -1
        _editingText = ""
        // A line deleted meanwhile takes its edit with it.
        if (index >= 0) {
            if (text === "" || !Units.isNumber(text)) {
                productModel.setProperty(index, "weight", "")
                productModel.setProperty(index, "total", "0.00")
            } else {
                const value = Units.readNumber(text)
                const price = Units.numberOrZero(productModel.get(index).price)
                if (Units.lineFits(value, price, text)) {
                    productModel.setProperty(index, "weight", Units.twoDecimals(value))
                    productModel.setProperty(index, "total", Units.twoDecimals(value * price))
                }
            }
        }
        if (!skipClose)
            weightKeypad.close()
    }

    // Commits an open edit and closes the keypad; before any action acts on the lines.
    function _commitOpenEdit() {
        if (_editingIndex !== -1 || _editingItemId !== -1)
            _commitEdit(false)
    }

    function _updateSelectedOverlay() {
        if (selectedIndex < 0) {
            _selectedOverlayVisible = false
            return
        }
        const row = listView.itemAtIndex(selectedIndex)
        if (!row) {
            _selectedOverlayVisible = false
            return
        }
        const p = row.mapToItem(root, 0, 0)
        _selectedRowPos = Qt.point(p.x, p.y)
        _selectedRowSize = Qt.size(row.width, row.height)
        _selectedOverlayVisible = true
    }

    // Lines may go while an edit is open: the edit keeps to its line, or ends with it.
    Connections {
        target: root.productModel
        function onCountChanged() {
            if (root._editingItemId === -1)
                return
            root._editingIndex = root._findItemIndexById(root._editingItemId)
            if (root._editingIndex === -1)
                root._dropEdit()
        }
    }

    onSelectedIdChanged: {
        if (selectedId < 0) {
            selectedIndex = -1
            _selectedOverlayVisible = false
        } else {
            selectedIndex = _findItemIndexById(selectedId)
            _later(function () { root._updateSelectedOverlay() })
        }
    }

    readonly property real _nameColumnWidth: Math.max(0, listView.width - columnWidths[1] - columnWidths[2]
                                                              - columnWidths[3] - columnWidths[4])

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        Row {
            id: headerRow
            objectName: "headerRow"
            Layout.fillWidth: true
            Layout.preferredHeight: 32

            Item {
                width: root._nameColumnWidth
                height: 32
                Text {
                    x: 8
                    width: parent.width - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: "名称"
                    font.bold: true
                    elide: Text.ElideRight
                }
            }
            Repeater {
                model: ["重量", "单位", "单价", "总额"]
                delegate: Item {
                    width: root.columnWidths[index + 1]
                    height: 32
                    Text {
                        anchors.centerIn: parent
                        text: modelData
                        font.bold: true
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Material.dividerColor
        }

        ListView {
            id: listView
            objectName: "listView"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.productModel
            ScrollBar.vertical: ScrollBar {
                objectName: "scrollBar"
                policy: ScrollBar.AsNeeded
                // Above the tap catcher: a press on the bar drags the bar, not a row.
                z: 6
            }

            onContentYChanged: root._updateSelectedOverlay()
            onContentXChanged: root._updateSelectedOverlay()
            onWidthChanged: root._updateSelectedOverlay()
            onHeightChanged: root._updateSelectedOverlay()

            delegate: Item {
                id: row
                objectName: "row_" + index
                readonly property alias weightFieldItem: weightField
                readonly property bool selected: root.selectedId === model.itemId
                width: listView.width
                height: 44

                function select() {
                    root.selectedId = model.itemId
                    root.selectedIndex = index
                    root._updateSelectedOverlay()
                }

                Rectangle {
                    objectName: "selectionOverlay"
                    anchors.fill: parent
                    radius: 6
                    color: "#ffffff"
                    opacity: row.selected ? 0.14 : 0
                    border.width: row.selected ? 2 : 0
                    border.color: row.selected ? Material.primary : "transparent"
                }

                Row {
                    anchors.fill: parent

                    Item {
                        width: root._nameColumnWidth
                        height: parent.height
                        Text {
                            objectName: "nameText"
                            textFormat: Text.PlainText
                            x: 8
                            width: parent.width - 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: model.name
                            elide: Text.ElideRight
                        }
                    }
                    Item {
                        width: root.columnWidths[1]
                        height: parent.height
                        TextField {
                            id: weightField
                            objectName: "weightField"
                            anchors.centerIn: parent
                            width: parent.width - 10
                            height: 32
                            readOnly: true
                            activeFocusOnPress: false
                            text: root._editingItemId === model.itemId ? root._editingText
                                                                       : (model.weight !== undefined ? model.weight : "")
                            horizontalAlignment: TextInput.AlignHCenter
                            verticalAlignment: TextInput.AlignVCenter
                            font.pixelSize: 13
                            leftPadding: 6
                            rightPadding: 6
                            topPadding: 0
                            bottomPadding: 0
                            background: Rectangle {
                                radius: 6
                                color: "#fff7d6"
                                border.width: 1
                                border.color: "#f0d58a"
                            }
                        }
                    }
                    Item {
                        width: root.columnWidths[2]
                        height: parent.height
                        Text {
                            objectName: "unitText"
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: model.unit
                        }
                    }
                    Item {
                        width: root.columnWidths[3]
                        height: parent.height
                        Text {
                            objectName: "priceText"
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: model.price
                        }
                    }
                    Item {
                        width: root.columnWidths[4]
                        height: parent.height
                        Text {
                            objectName: "totalText"
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: model.total
                        }
                    }
                }
            }

            // Taps anywhere in the view, the weight fields included: a row selects its line,
            // the empty area clears the selection. A drag scrolls and selects nothing.
            MouseArea {
                objectName: "tapCatcher"
                anchors.fill: parent
                z: 5
                property point _pressPoint
                // The list view takes the press over once it turns into a drag; a drag it
                // did not take (nothing to scroll) is no tap either.
                onPressed: function (mouse) {
                    _pressPoint = Qt.point(mouse.x, mouse.y)
                }
                onClicked: function (mouse) {
                    if (Math.abs(mouse.x - _pressPoint.x) > Qt.styleHints.startDragDistance
                            || Math.abs(mouse.y - _pressPoint.y) > Qt.styleHints.startDragDistance)
                        return
                    const index = listView.indexAt(mouse.x + listView.contentX, mouse.y + listView.contentY)
                    const row = index >= 0 ? listView.itemAtIndex(index) : null
                    if (row) {
                        row.select()
                    } else {
                        root.selectedId = -1
                        root.selectedIndex = -1
                        root._selectedOverlayVisible = false
                    }
                }
            }
        }

        Item {
            id: bottomBar
            objectName: "bottomBar"
            readonly property bool hasItems: root.productModel.count > 0
            Layout.preferredWidth: listView.width
            Layout.fillWidth: true
            Layout.preferredHeight: hasItems ? 48 : 0
            visible: hasItems

            RowLayout {
                anchors.fill: parent
                anchors.rightMargin: 12
                spacing: 12

                Item {
                    Layout.fillWidth: true
                }
                Button {
                    id: btnClear
                    objectName: "btnClear"
                    text: "清空"
                    Layout.preferredWidth: 84
                    Layout.preferredHeight: 36
                    topInset: 0
                    bottomInset: 0
                    leftInset: 0
                    rightInset: 0
                    onClicked: {
                        root._commitOpenEdit()
                        clearConfirmDialog.open()
                    }
                    background: Rectangle {
                        radius: 18
                        color: "#f5f5f5"
                        border.width: 1
                        border.color: Material.dividerColor
                    }
                    contentItem: Text {
                        text: btnClear.text
                        color: Material.foreground
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                Button {
                    id: btnPrint
                    objectName: "btnPrint"
                    text: "打印"
                    Layout.preferredWidth: 92
                    Layout.preferredHeight: 36
                    topInset: 0
                    bottomInset: 0
                    leftInset: 0
                    rightInset: 0
                    onClicked: {
                        root._commitOpenEdit()
                        root.printSelected()
                    }
                    background: Rectangle {
                        radius: 18
                        color: Material.primary
                        border.width: 0
                    }
                    contentItem: Text {
                        text: btnPrint.text
                        color: "white"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }

    LineActionCard {
        id: selectedActions
        objectName: "selectedActions"
        z: 10
        visible: root._selectedOverlayVisible
        rowPos: root._selectedRowPos
        rowSize: root._selectedRowSize
        hostWidth: root.width
        hostHeight: root.height
        onWeighClicked: {
            root._commitOpenEdit()
            root.weighSelected(root.selectedId)
        }
        onAddClicked: {
            root._commitOpenEdit()
            root.accumulateSelected(root.selectedId)
        }
        onEditClicked: {
            root._commitOpenEdit()
            root._beginEditSelected()
        }
        onDeleteClicked: {
            root._commitOpenEdit()
            const name = root._getSelectedName()
            deleteConfirmDialog.message = name !== "" ? "确定要删除" + name + "条目吗？" : "确定要删除当前条目吗？"
            deleteConfirmDialog.open()
        }
    }

    ConfirmDialog {
        id: deleteConfirmDialog
        objectName: "deleteConfirmDialog"
        title: "确认删除"
        message: "确定要删除当前条目吗？"
        onConfirmed: root.deleteSelected()
    }

    ConfirmDialog {
        id: clearConfirmDialog
        objectName: "clearConfirmDialog"
        title: "确认清空"
        message: "确定要清空所有条目吗？"
        onConfirmed: root.clearAll()
    }

    NumericKeypadPopup {
        id: weightKeypad
        objectName: "weightKeypad"
        onNumberPressed: number => root._appendDigit(number)
        onDotPressed: root._appendDot()
        onBackspacePressed: root._backspace()
        // The close is reported after the exit transition, when a press that closed the
        // keypad has already acted: commit as soon as the hide starts.
        onAboutToHide: root._commitEdit(true)
        onClosed: {
            if (!weightKeypad.visible)
                root._commitEdit(true)
        }
    }
}
