import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor

// Weighing-sensor dialog: the serial port, the calibration wizard and the transmitter's
// parameters, one section under the other. The home page creates it once and only opens and
// hides it, so the sections keep following the scale while it is closed.
Dialog {
    id: root
    objectName: "scaleSensorConfig"

    signal backRequested()

    property int calibrationStage: 0
    readonly property int paramLabelWidth: 92
    readonly property int paramFieldWidth: 240
    required property SerialPortManager serialPort

    function iconChar(code) {
        return String.fromCharCode(code)
    }

    // Hook for parameter changes; the dialog itself has nothing to do with them.
    function onParamChanged(key, value) {
    }

    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    standardButtons: Dialog.NoButton
    title: ""

    Material.theme: Material.Light
    Material.accent: Qt.rgba(0.23, 0.51, 0.96, 1.0)

    width: parent ? Math.min(980, parent.width - 60) : 980
    height: parent ? Math.min(720, parent.height - 30) : 720
    // Centred with halves rounded up.
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0

    FontLoader {
        id: iconsFont
        source: "../../font/icons.ttf"
    }

    // Horizontal movement is never wanted: the content is exactly as wide as the view.
    function _lockHorizontal() {
        const flick = contentScroll.contentItem
        if (!flick || flick.flickableDirection === undefined)
            return
        flick.flickableDirection = Flickable.VerticalFlick
        flick.contentWidth = flick.width
        flick.contentX = 0
        horizontalGuard.target = flick
    }

    Connections {
        id: horizontalGuard
        target: null
        ignoreUnknownSignals: true
        function onContentXChanged() {
            if (horizontalGuard.target && horizontalGuard.target.contentX !== 0)
                horizontalGuard.target.contentX = 0
        }
    }

    contentItem: Rectangle {
        objectName: "scaleSensorContent"
        color: "white"

        ColumnLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 0
            anchors.bottomMargin: -4
            spacing: 10

            Item {
                objectName: "scaleSensorTopBar"
                Layout.fillWidth: true
                Layout.preferredHeight: 36

                ToolButton {
                    id: closeButton
                    objectName: "scaleSensorCloseButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    topInset: 0
                    bottomInset: 0
                    leftInset: 0
                    rightInset: 0
                    padding: 0
                    hoverEnabled: true
                    Accessible.name: qsTr("关闭")
                    contentItem: Text {
                        objectName: "scaleSensorCloseGlyph"
                        readonly property bool _iconReady: iconsFont.status === FontLoader.Ready
                        text: _iconReady ? root.iconChar(IconsDef.Cancel) : "×"
                        font.family: _iconReady ? iconsFont.name : Qt.application.font.family
                        font.pixelSize: 20
                        font.bold: true
                        color: root.Material.foreground
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: {
                        root.backRequested()
                        root.close()
                    }
                }
            }

            ScrollView {
                id: contentScroll
                objectName: "contentScroll"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: availableWidth
                contentHeight: contentColumn.implicitHeight
                ScrollBar.vertical.policy: ScrollBar.AlwaysOff
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                onContentItemChanged: root._lockHorizontal()
                Component.onCompleted: root._lockHorizontal()

                ColumnLayout {
                    id: contentColumn
                    objectName: "contentColumn"
                    width: contentScroll.availableWidth
                    spacing: 10

                    SerialPort {
                        id: serialSection
                        objectName: "serialPortSection"
                        Layout.fillWidth: true
                        serialPort: root.serialPort
                    }

                    Calibration {
                        id: calibrationSection
                        objectName: "calibrationSection"
                        Layout.fillWidth: true
                        stage: root.calibrationStage
                        serialPort: root.serialPort
                        onStageChangeRequested: newStage => root.calibrationStage = newStage
                    }

                    ScaleParameters {
                        id: parameterSection
                        objectName: "parameterSection"
                        Layout.fillWidth: true
                        Layout.fillHeight: false
                        serialPort: root.serialPort
                        labelWidth: root.paramLabelWidth
                        fieldWidth: root.paramFieldWidth
                        onParamChanged: (key, value) => root.onParamChanged(key, value)
                    }
                }
            }
        }
    }
}
