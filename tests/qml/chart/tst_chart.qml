import QtQuick
import QtQuick.Window
import QtTest
import Kelmor
import "qrc:/qt/qml/Kelmor/src/qml/js/Chart.js" as ChartByPath

// The chart library as the module lists it, drawing on a Qt Quick Canvas.
TestCase {
    id: testCase
    name: "Chart"
    when: windowShown

    // A window of its own: the test case's item is not shown, and a canvas that is not
    // shown gets no frames.
    Window {
        id: window
        width: 400
        height: 300
        visible: true
        color: "white"

        Canvas {
            id: canvas
            anchors.fill: parent
        }
    }

    function init() {
        failOnWarning(/.*/);
    }

    function test_1_evaluatedOnce() {
        compare(typeof Chart.Chart, "function");
        // One evaluation per engine, whichever way a document reaches it: the listed entry
        // hands over to the library file, members and instances included.
        verify(Chart.Chart.defaults === ChartByPath.Chart.defaults);
        verify(Chart.Chart.helpers === ChartByPath.Chart.helpers);
        compare(Chart.Chart.prototype, ChartByPath.Chart.prototype);
        const other = Qt.createQmlObject("import QtQml; import Kelmor; QtObject { property var lib: Chart.Chart }", testCase);
        verify(other.lib === Chart.Chart);
        other.destroy();
    }

    function isRed(image, x, y) {
        const c = image.pixel(x, y);
        return c.r > 0.9 && c.g < 0.15 && c.b < 0.15;
    }

    // The red bars crossing a row near the bottom of the plot: their middles and heights.
    function bars(image) {
        const row = canvas.height - 40;
        const runs = [];
        for (let x = 0; x < canvas.width; x++) {
            if (!isRed(image, x, row))
                continue;
            if (runs.length && runs[runs.length - 1].end === x - 1)
                runs[runs.length - 1].end = x;
            else
                runs.push({ start: x, end: x });
        }
        return runs.map(function (run) {
            const x = Math.floor((run.start + run.end) / 2);
            let top = row;
            while (top > 0 && isRed(image, x, top - 1))
                top--;
            let bottom = row;
            while (bottom < canvas.height - 1 && isRed(image, x, bottom + 1))
                bottom++;
            return { x: x, width: run.end - run.start + 1, height: bottom - top + 1 };
        });
    }

    function test_2_barChartWithDefaultOptions() {
        tryVerify(() => canvas.available, 5000);
        const chart = new Chart.Chart(canvas.getContext("2d"), {
            type: "bar",
            data: {
                labels: ["空", "三", "六"],
                datasets: [{ label: "kg", data: [0, 3, 6], backgroundColor: "#ff0000" }]
            }
        });
        verify(chart instanceof Chart.Chart);
        verify(chart instanceof ChartByPath.Chart);
        compare(chart.width, canvas.width);
        compare(chart.height, canvas.height);

        // Two bars (the bar of 0 draws nothing); wait until the animation has settled.
        let found = [];
        tryVerify(function () {
            const now = bars(grabImage(canvas));
            const settled = now.length === 2 && found.length === 2
                && now[0].height === found[0].height && now[1].height === found[1].height;
            found = now;
            return settled && now[0].height > 20;
        }, 10000, "two bars drawn");
        // The bar of 6 stands twice as high as the bar of 3, to its right, as wide.
        verify(Math.abs(found[1].height - 2 * found[0].height) <= 2, JSON.stringify(found));
        verify(found[1].x > found[0].x);
        verify(Math.abs(found[1].width - found[0].width) <= 2, JSON.stringify(found));
        verify(found[0].x > canvas.width / 3 && found[1].x > canvas.width * 2 / 3, JSON.stringify(found));
        chart.destroy();
    }
}
