import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// Printer dialog: the frame and its close button; the printer settings are not built yet.
Dialog {
    id: root
    objectName: "printerConfig"

    signal backRequested()

    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    standardButtons: Dialog.NoButton
    Material.theme: Material.Light
    width: parent ? Math.min(980, parent.width - 60) : 980
    height: parent ? Math.min(720, parent.height - 30) : 720
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0

    header: RowLayout {
        Item { Layout.fillWidth: true }
        ToolButton {
            objectName: "printerCloseButton"
            text: "×"
            font.pixelSize: 22
            onClicked: {
                root.backRequested()
                root.close()
            }
        }
    }
}
