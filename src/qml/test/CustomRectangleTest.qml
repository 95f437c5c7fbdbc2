import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelmor

// Three fixed samples of the rounded rectangle item and a preview whose every property is
// set from the controls beside it.
ApplicationWindow {
    id: window
    objectName: "window"
    width: 900
    height: 700
    title: "CustomRectangle Test"
    visible: true

    // The field's text cut at every comma, each piece read by its leading number; pieces that
    // read as no number are passed on as they come.
    function parseDashPattern(text) {
        if (text === "")
            return []
        return text.split(",").map(piece => parseFloat(piece))
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        RowLayout {
            spacing: 12

            ColumnLayout {
                spacing: 8
                Label { text: "Basic" }
                CustomRectangle {
                    id: rect1
                    objectName: "rect1"
                    Layout.preferredWidth: 200
                    Layout.preferredHeight: 120
                    color: "#3498db"
                    radius: [8, 8, 8, 8]
                    borderWidth: 2
                    borderColor: "#2c3e50"
                }
            }
            ColumnLayout {
                spacing: 8
                Label { text: "Rounded + Dash" }
                CustomRectangle {
                    id: rect2
                    objectName: "rect2"
                    Layout.preferredWidth: 200
                    Layout.preferredHeight: 120
                    color: "#e74c3c"
                    radius: [24, 24, 24, 24]
                    borderWidth: 3
                    borderColor: "#8b0000"
                    borderStyle: Qt.DashLine
                    dashPattern: [6, 4]
                }
            }
            ColumnLayout {
                spacing: 8
                Label { text: "Mixed Radius" }
                CustomRectangle {
                    id: rect3
                    objectName: "rect3"
                    Layout.preferredWidth: 200
                    Layout.preferredHeight: 120
                    color: "#27ae60"
                    radius: [0, 24, 12, 24]
                    borderWidth: 2
                    borderColor: "black"
                }
            }
        }

        GroupBox {
            id: previewGroup
            objectName: "previewGroup"
            title: "Interactive Preview"
            Layout.fillWidth: true
            Layout.preferredHeight: 320
            // Never shorter than its controls, which would otherwise run over the footer.
            Layout.minimumHeight: implicitHeight

            property string previewColor: "#3498db"
            property string previewBorderColor: "#2c3e50"

            RowLayout {
                anchors.fill: parent
                anchors.margins: 8
                spacing: 12

                CustomRectangle {
                    id: previewRect
                    objectName: "previewRect"
                    Layout.preferredWidth: 340
                    Layout.preferredHeight: 280
                    Layout.alignment: Qt.AlignTop
                    color: previewGroup.previewColor
                    radius: [Math.round(r1.value), Math.round(r2.value), Math.round(r3.value), Math.round(r4.value)]
                    borderWidth: bw.value
                    borderColor: previewGroup.previewBorderColor
                    borderStyle: borderStyleCombo.currentIndex === 0 ? Qt.SolidLine : Qt.DashLine
                    dashPattern: window.parseDashPattern(dashPatternField.text)
                }

                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    spacing: 6

                    Label { text: "Fill Color" }
                    ComboBox {
                        id: fillColorCombo
                        objectName: "fillColorCombo"
                        model: ["#3498db", "#e74c3c", "#27ae60", "#f1c40f", "#ffffff", "#000000"]
                        onCurrentTextChanged: previewGroup.previewColor = currentText
                    }
                    TextField {
                        objectName: "fillColorField"
                        placeholderText: "#rrggbb"
                        onAccepted: previewGroup.previewColor = text
                    }

                    Label { text: "Border Color" }
                    ComboBox {
                        id: borderColorCombo
                        objectName: "borderColorCombo"
                        model: ["#2c3e50", "#8b0000", "black", "#444444", "#ffffff"]
                        onCurrentTextChanged: previewGroup.previewBorderColor = currentText
                    }
                    TextField {
                        objectName: "borderColorField"
                        placeholderText: "#rrggbb"
                        onAccepted: previewGroup.previewBorderColor = text
                    }

                    Label { text: "Border Width" }
                    Slider {
                        id: bw
                        objectName: "bw"
                        from: 0
                        to: 12
                        value: 2
                    }

                    Label { text: "Radius TL,TR,BR,BL" }
                    RowLayout {
                        spacing: 4
                        Slider { id: r1; objectName: "r1"; from: 0; to: 64; value: 12; Layout.preferredWidth: 80 }
                        Slider { id: r2; objectName: "r2"; from: 0; to: 64; value: 12; Layout.preferredWidth: 80 }
                        Slider { id: r3; objectName: "r3"; from: 0; to: 64; value: 12; Layout.preferredWidth: 80 }
                        Slider { id: r4; objectName: "r4"; from: 0; to: 64; value: 12; Layout.preferredWidth: 80 }
                    }

                    Label { text: "Border Style" }
                    ComboBox {
                        id: borderStyleCombo
                        objectName: "borderStyleCombo"
                        model: ["Solid", "Dash"]
                    }

                    Label { text: "Dash Pattern (comma separated)" }
                    TextField {
                        id: dashPatternField
                        objectName: "dashPatternField"
                        placeholderText: "6,4"
                    }
                }
            }
        }

        Label {
            objectName: "footerLabel"
            text: "Notes: CustomRectangle is a QQuickPaintedItem — resizing or heavy animations may be costly."
        }
    }
}
