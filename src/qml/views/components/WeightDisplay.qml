import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelmor
import "../../../protocol/WeighProtocol.js" as WeighProtocol

// Weight panel of the scenario pages: the live weight in the unit and decimals chosen in
// the settings, a status badge, and the scale's zero and tare buttons.
Rectangle {
    id: root

    property real weightValue: 0
    property string unitText: "斤"
    property bool stable: true
    property string stableText: "稳定"
    property int fractionDigits: 0
    property color borderColor: Material.dividerColor
    property color badgeColor: Material.accent
    property color tareButtonColor: Material.accent
    property color valueColor: Material.primary
    property int innerPadding: 15
    property color buttonColor: Material.primary
    property SerialPortManager serialPort: null
    property string lineEnding: WeighProtocol.LineEnding.CR

    property int _unitIndex: 1
    property int _fractionDigitsFromSettings: 0
    readonly property string _displayUnitText: _unitIndex === 0 ? qsTr("斤") : qsTr("公斤")
    readonly property real _displayWeight: _unitIndex === 0 ? weightValue * 2.0 : weightValue
    readonly property string displayUnitText: _displayUnitText
    readonly property real displayWeight: _displayWeight

    signal zeroRequested()
    signal tareRequested()

    function doZero() {
        return _sendAtCommand(WeighProtocol.zero(lineEnding))
    }

    function doTare() {
        return _sendAtCommand(WeighProtocol.tare(lineEnding))
    }

    function _sendAtCommand(payload) {
        if (!payload)
            return false
        if (!serialPort || !serialPort.isConnected) {
            console.warn("[Kelmor] 串口未连接，无法发送指令:", payload)
            return false
        }
        serialPort.sendData(payload, false)
        return true
    }

    // Integers are read like the protocol's builders read them: the leading integer of the
    // value's text form, NaN when there is none.
    function _leadingInteger(value) {
        return parseInt(String(value))
    }

    function _loadDisplayPreferences() {
        const unit = _leadingInteger(SettingsStore.value(Def.weightUnit, 1))
        _unitIndex = (unit === 0 || unit === 1) ? unit : 1
        const digits = _leadingInteger(SettingsStore.value(Def.scaleDecimalPlaces, fractionDigits))
        _fractionDigitsFromSettings = (digits >= 0 && digits <= 6) ? digits : Math.max(0, fractionDigits)
    }

    Component.onCompleted: _loadDisplayPreferences()

    Connections {
        target: SettingsStore
        function onValueChanged(key, value) {
            // An empty key is a clear of the whole store.
            if (key === "" || key === Def.weightUnit || key === Def.scaleDecimalPlaces)
                root._loadDisplayPreferences()
        }
    }

    implicitHeight: 120
    color: Material.background
    radius: 8
    border.width: 1
    border.color: Material.dividerColor
    Layout.margins: 10

    RowLayout {
        anchors.fill: parent
        anchors.margins: root.innerPadding
        spacing: 8

        Item {
            Layout.preferredWidth: 72
            Layout.fillHeight: true

            Column {
                anchors.centerIn: parent
                spacing: 2
                Repeater {
                    model: ["重", "量"]
                    Text {
                        required property string modelData
                        text: modelData
                        font.bold: true
                        font.pixelSize: 22
                        color: root.Material.foreground
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 220
            Layout.fillHeight: true
            spacing: 0

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                color: "transparent"
                border.width: 1
                border.color: root.borderColor

                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 8

                    Text {
                        objectName: "unitLabel"
                        text: root._displayUnitText
                        font.pixelSize: 13
                        font.bold: true
                        color: root.Material.hintTextColor
                        Layout.alignment: Qt.AlignVCenter
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Rectangle {
                        objectName: "badge"
                        visible: root.stable
                        implicitWidth: 64
                        implicitHeight: 24
                        radius: 6
                        color: root.badgeColor
                        Text {
                            anchors.centerIn: parent
                            text: root.stableText
                            color: "white"
                            font.pixelSize: 13
                            font.bold: true
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: "transparent"
                border.width: 1
                border.color: root.borderColor

                // A long number (an overload at 0 decimals shows "100,000") shrinks to fit
                // inside the frame instead of covering its lines.
                Text {
                    objectName: "valueLabel"
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    anchors.topMargin: 2
                    anchors.bottomMargin: 2
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    fontSizeMode: Text.Fit
                    minimumPixelSize: 8
                    text: Number(root._displayWeight).toLocaleString(Qt.locale(), 'f', root._fractionDigitsFromSettings)
                    font.bold: true
                    font.pixelSize: 52
                    color: root.valueColor
                }
            }
        }

        Item {
            Layout.preferredWidth: 134
            Layout.fillHeight: true

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 5
                spacing: 10

                Item { Layout.fillHeight: true }
                ScaleButton {
                    objectName: "zeroButton"
                    text: "置零"
                    fill: root.buttonColor
                    pressedFactor: 1.2
                    onClicked: {
                        root.doZero()
                        root.zeroRequested()
                    }
                }
                ScaleButton {
                    objectName: "tareButton"
                    text: "去皮"
                    fill: root.tareButtonColor
                    pressedFactor: 1.07
                    onClicked: {
                        root.doTare()
                        root.tareRequested()
                    }
                }
                Item { Layout.fillHeight: true }
            }
        }
    }

    component ScaleButton: Button {
        id: button
        property color fill
        property real pressedFactor: 1.2
        // The style's insets would shrink the fill inside the button.
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        Layout.preferredWidth: 124
        Layout.preferredHeight: 54
        Layout.alignment: Qt.AlignHCenter
        contentItem: Text {
            text: button.text
            font.bold: true
            font.pixelSize: 18
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 8
            border.width: 0
            color: button.down ? Qt.darker(button.fill, button.pressedFactor) : button.fill
        }
    }
}
