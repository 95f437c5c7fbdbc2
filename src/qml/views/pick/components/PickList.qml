import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor
import "../../components/taskStatus.js" as TaskStatus

// Picking tasks of the picking page, over built-in sample tasks. The one action claims an
// unclaimed task, in this list's model only.
Rectangle {
    id: root
    objectName: "pickList"

    // The Material style of Qt 6.4 has no surface colour.
    readonly property color _surface: Material.surface !== undefined && Qt.color(Material.surface).valid
                                      ? Material.surface : "#F7F7F7"
    readonly property color _divider: Material.dividerColor !== undefined ? Material.dividerColor : "#D0D0D0"
    readonly property color _hint: Material.hintTextColor !== undefined ? Material.hintTextColor : "#808080"

    readonly property var _statusTable: ({
        "unclaimed": { text: qsTr("领取"), color: TaskStatus.actionable, enabled: true },
        "claimed": { text: qsTr("分拣中"), color: TaskStatus.underWay, enabled: false },
        "completed": { text: qsTr("已完成"), color: TaskStatus.finished, enabled: false },
        "canceled": { text: qsTr("已取消"), color: TaskStatus.cancelled, enabled: false }
    })

    function _statusText(status) { return TaskStatus.entry(_statusTable, status).text }
    function _statusColor(status) { return TaskStatus.entry(_statusTable, status).color }
    function _statusEnabled(status) { return TaskStatus.entry(_statusTable, status).enabled }
    function _progressValue(done, total) { return TaskStatus.progressValue(done, total) }

    function _claim(row) {
        if (row < 0 || row >= taskModel.count || taskModel.get(row).status !== "unclaimed")
            return
        taskModel.setProperty(row, "status", "claimed")
    }

    Layout.margins: 10
    color: Material.background
    radius: 8
    border.width: 1
    border.color: Material.dividerColor
    clip: true

    ListModel {
        id: taskModel
        objectName: "taskModel"
        ListElement { title: "美达小区"; done: 0; total: 30; status: "unclaimed" }
        ListElement { title: "小白超市"; done: 10; total: 60; status: "claimed" }
        ListElement { title: "老王菜店"; done: 20; total: 20; status: "completed" }
        ListElement { title: "友联批发"; done: 5; total: 40; status: "canceled" }
    }

    ListView {
        id: listView
        objectName: "pickListView"
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        clip: true
        model: taskModel

        delegate: TaskCard {
            required property int index
            required title
            required property int done
            required property int total
            required property string status

            objectName: "taskCard" + index
            width: ListView.view.width
            height: 84
            countText: done + "/" + total
            progress: root._progressValue(done, total)
            statusText: root._statusText(status)
            statusColor: root._statusColor(status)
            statusEnabled: root._statusEnabled(status)
            statusButtonWidth: 96
            surfaceColor: root._surface
            dividerColor: root._divider
            hintColor: root._hint
            onStatusClicked: root._claim(index)
        }
    }
}
