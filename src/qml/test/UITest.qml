import QtQuick
import QtQuick.Layouts

// Bare layout window: twenty equal red columns in a row layout, nothing of the program.
Window {
    width: 1024
    height: 768
    title: "GroupBox 示例"
    visible: true

    RowLayout {
        objectName: "row"
        anchors.fill: parent

        Repeater {
            objectName: "columns"
            model: 20

            Rectangle {
                color: "red"
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }
}
