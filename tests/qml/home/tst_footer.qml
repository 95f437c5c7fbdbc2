import QtQuick
import QtQuick.Controls
import QtTest
import Kelmor

Item {
    id: root
    width: 1280
    height: 40

    Component {
        id: footerComponent
        Footer { width: root.width }
    }

    TestCase {
        name: "Footer"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function find(footer, name) {
            const item = findChild(footer, name)
            verify(item, name)
            return item
        }

        function dotOf(indicator) {
            return indicator.dot
        }

        function test_defaults() {
            const footer = createTemporaryObject(footerComponent, root)
            compare(footer.height, 40)
            compare(find(footer, "footerCaption").text, "状态")
            const sensor = find(footer, "sensorIndicator")
            const printer = find(footer, "printerIndicator")
            const network = find(footer, "networkIndicator")
            compare(sensor.textItem.text, "称重传感器：已连接")
            compare(printer.textItem.text, "打印机：未连接")
            compare(network.textItem.text, "网络：在线")
            compare(String(sensor.dot.color), "#2ecc71")
            compare(String(printer.dot.color), "#e74c3c")
            compare(String(network.dot.color), "#2ecc71")
            compare(sensor.dot.width, 10)
            compare(sensor.dot.radius, 5)
            verify(!find(footer, "footerStatusText").visible)
        }

        function test_indicatorsFollowTheirInputs_data() {
            return [
                { tag: "sensor", input: "sensorConnected", name: "sensorIndicator",
                  on: "称重传感器：已连接", off: "称重传感器：未连接" },
                { tag: "printer", input: "printerConnected", name: "printerIndicator",
                  on: "打印机：已连接", off: "打印机：未连接" },
                { tag: "network", input: "networkOnline", name: "networkIndicator",
                  on: "网络：在线", off: "网络：离线" }
            ]
        }

        function test_indicatorsFollowTheirInputs(data) {
            const footer = createTemporaryObject(footerComponent, root)
            const indicator = find(footer, data.name)
            footer[data.input] = false
            compare(indicator.textItem.text, data.off)
            compare(String(indicator.dot.color), "#e74c3c")
            footer[data.input] = true
            compare(indicator.textItem.text, data.on)
            compare(String(indicator.dot.color), "#2ecc71")
        }

        function test_statusTextAppearsAtTheRightEndWithoutMovingTheRest() {
            const footer = createTemporaryObject(footerComponent, root)
            const network = find(footer, "networkIndicator")
            const label = find(footer, "footerStatusText")
            const before = network.mapToItem(footer, 0, 0).x
            footer.statusText = "正在同步"
            verify(label.visible)
            compare(label.font.pixelSize, 12)
            tryVerify(function () { return label.mapToItem(footer, label.width, 0).x === footer.width - 10 })
            compare(network.mapToItem(footer, 0, 0).x, before)
            footer.statusText = ""
            verify(!label.visible)
            wait(0)
            compare(network.mapToItem(footer, 0, 0).x, before)
        }
    }
}
