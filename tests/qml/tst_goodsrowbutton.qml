import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Kelmor

// The row buttons of both goods tables come from one place: each kind carries its label and
// its colours, so the receiving and the picking tables cannot drift apart.
TestCase {
    id: testCase
    name: "GoodsRowButton"
    width: 200
    height: 100
    visible: true
    when: windowShown

    Component {
        id: buttonComponent
        GoodsRowButton {}
    }

    function init() {
        failOnWarning(/.*/)
    }

    function test_kinds_data() {
        return [
            { tag: "weigh", text: "称重", fill: "#ffedd5", down: "#fed7aa", border: "#fdba74", borderWidth: 1, label: "#9a3412" },
            { tag: "accumulate", text: "累加", fill: "#dcfce7", down: "#bbf7d0", border: "#bbf7d0", borderWidth: 1, label: "#14532d" },
            { tag: "edit", text: "修改", fill: "#f3f4f6", down: "#e5e7eb", border: "divider", borderWidth: 1, label: "foreground" },
            { tag: "print", text: "打印", fill: "primary", down: "#1d4ed8", border: "transparent", borderWidth: 0, label: "white" }
        ]
    }

    function test_kinds(data) {
        const button = createTemporaryObject(buttonComponent, testCase, { kind: data.tag })
        verify(button)
        const style = (name) => name === "divider" ? button.Material.dividerColor
                               : name === "foreground" ? button.Material.foreground
                               : name === "primary" ? button.Material.primary : Qt.color(name)
        compare(button.text, data.text)
        compare(button.width, 56)
        compare(button.height, 28)
        compare(button.background.radius, 14)
        compare(button.background.color, style(data.fill))
        compare(button.background.border.width, data.borderWidth)
        compare(button.background.border.color, style(data.border))
        compare(button.contentItem.color, style(data.label))
        compare(button.contentItem.font.pixelSize, 12)
        mousePress(button)
        compare(button.background.color, Qt.color(data.down))
        mouseRelease(button)
        compare(button.background.color, style(data.fill))
    }
}
