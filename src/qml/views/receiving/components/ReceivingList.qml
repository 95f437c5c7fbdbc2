import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor
import "../../components/taskStatus.js" as TaskStatus

// Receiving orders of the receiving page, over built-in sample orders. The one action marks
// an order that has not been received yet as being received, in this list's model only.
Rectangle {
    id: root
    objectName: "receivingList"

    readonly property color _surface: Material.dialogColor !== undefined ? Material.dialogColor : "#F7F7F7"
    readonly property color _divider: Material.dividerColor !== undefined ? Material.dividerColor : "#D0D0D0"
    readonly property color _hint: Material.hintTextColor !== undefined ? Material.hintTextColor : "#808080"

    readonly property var _statusTable: ({
        "unreceived": { text: qsTr("未验收"), color: TaskStatus.actionable, enabled: true },
        "inprogress": { text: qsTr("验收中"), color: TaskStatus.underWay, enabled: false },
        "received": { text: qsTr("已验收"), color: TaskStatus.finished, enabled: false }
    })

    function _statusText(status) { return TaskStatus.entry(_statusTable, status).text }
    function _statusColor(status) { return TaskStatus.entry(_statusTable, status).color }
    function _statusEnabled(status) { return TaskStatus.entry(_statusTable, status).enabled }
    function _progressValue(done, total) { return TaskStatus.progressValue(done, total) }

    function _startReceiving(row) {
        if (row < 0 || row >= receivingModel.count || receivingModel.get(row).status !== "unreceived")
            return
        receivingModel.setProperty(row, "status", "inprogress")
    }

    Layout.margins: 10
    color: Material.background
    radius: 8
    border.width: 1
    border.color: Material.dividerColor
    clip: true

    ListModel {
        id: receivingModel
        objectName: "receivingModel"
        ListElement { title: "老张生鲜店"; done: 0; total: 30; status: "unreceived" }
        ListElement { title: "阿勇小店"; done: 10; total: 10; status: "received" }
        ListElement { title: "社区团购点"; done: 5; total: 40; status: "inprogress" }
    }

    ListView {
        id: listView
        objectName: "receivingListView"
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: receivingModel

        ScrollBar.vertical: ScrollBar {
            objectName: "receivingScrollBar"
            policy: listView.contentHeight > listView.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        delegate: TaskCard {
            required property int index
            required title
            required property int done
            required property int total
            required property string status

            objectName: "orderCard" + index
            width: ListView.view.width
            height: 90
            countText: "[" + done + "/" + total + "]"
            progress: root._progressValue(done, total)
            statusText: root._statusText(status)
            statusColor: root._statusColor(status)
            statusEnabled: root._statusEnabled(status)
            statusButtonWidth: 110
            surfaceColor: root._surface
            dividerColor: root._divider
            hintColor: root._hint
            onStatusClicked: root._startReceiving(index)
        }
    }
}
