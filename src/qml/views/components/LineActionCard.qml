import QtQuick
import QtQuick.Controls

// The floating card of a lines list with 称重, 累加, 修改 and 删除 for the selected line. It sits
// under the selected row, 6 in from the row's right edge, or above the row when the space
// under it (less the bottom bar's 48) is too short. The host binds the row's last measured
// place and its own size, and decides what the buttons do.
Item {
    id: card

    signal weighClicked()
    signal addClicked()
    signal editClicked()
    signal deleteClicked()

    property int cardPadding: 6
    property point rowPos: Qt.point(0, 0)
    property size rowSize: Qt.size(0, 0)
    property real hostWidth: parent ? parent.width : 0
    property real hostHeight: parent ? parent.height : 0

    function _calcX() {
        const margin = 6
        const target = card.rowPos.x + card.rowSize.width - card.width - margin
        return Math.max(margin, Math.min(target, card.hostWidth - card.width - margin))
    }

    function _calcY() {
        const margin = 6
        const gap = 2
        // The bar's full height, whether or not it is shown: the card keeps clear of it.
        const bottomReserve = 48 + margin
        const below = card.rowPos.y + card.rowSize.height + gap
        if (below + card.height <= card.hostHeight - bottomReserve)
            return below
        return Math.max(margin, card.rowPos.y - card.height - gap)
    }

    width: actionsRow.implicitWidth + 2 * cardPadding
    height: actionsRow.implicitHeight + 2 * cardPadding
    x: _calcX()
    y: _calcY()

    component CardButton: Button {
        id: button
        property color fill
        property color pressedFill
        property color labelColor

        implicitWidth: 72
        implicitHeight: 40
        width: 72
        height: 40
        padding: 0
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        background: Rectangle {
            radius: 20
            color: button.down ? button.pressedFill : button.fill
            border.width: 1
            border.color: button.pressedFill
        }
        contentItem: Text {
            text: button.text
            font.pixelSize: 12
            color: button.labelColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "#f8faff"
        border.width: 0
    }

    Row {
        id: actionsRow
        objectName: "actionsRow"
        anchors.centerIn: parent
        spacing: 6

        CardButton {
            objectName: "weighBtn"
            text: "称重"
            fill: "#dbeafe"
            pressedFill: "#bfdbfe"
            labelColor: "#1e3a8a"
            onClicked: card.weighClicked()
        }
        CardButton {
            objectName: "addBtn"
            text: "累加"
            fill: "#dcfce7"
            pressedFill: "#bbf7d0"
            labelColor: "#14532d"
            onClicked: card.addClicked()
        }
        CardButton {
            objectName: "editBtn"
            text: "修改"
            fill: "#e0e7ff"
            pressedFill: "#c7d2fe"
            labelColor: "#1e40af"
            onClicked: card.editClicked()
        }
        CardButton {
            objectName: "deleteBtn"
            text: "删除"
            fill: "#fecaca"
            pressedFill: "#fca5a5"
            labelColor: "#7f0000"
            onClicked: card.deleteClicked()
        }
    }
}
