import QtQuick
import QtTest
import Kelmor

// Where the action card of a lines list goes, for a given row and host size.
TestCase {
    id: testCase
    name: "LineActionCard"
    width: 600
    height: 400

    Component {
        id: cardComponent
        LineActionCard {}
    }

    function init() {
        failOnWarning(/.*/)
    }

    function test_placement_data() {
        return [
            { tag: "under the row", w: 500, h: 360, row: [8, 57, 484, 44], x: 168, y: 103 },
            { tag: "above the row when too low", w: 500, h: 360, row: [8, 230, 484, 44], x: 168, y: 176 },
            { tag: "exactly at the reserve stays below", w: 500, h: 360, row: [8, 208, 484, 44], x: 168, y: 254 },
            { tag: "one past the reserve goes above", w: 500, h: 360, row: [8, 209, 484, 44], x: 168, y: 155 },
            { tag: "short host clamps to 6", w: 500, h: 150, row: [8, 40, 484, 44], x: 168, y: 6 },
            { tag: "narrow host overhangs on the right", w: 300, h: 360, row: [8, 57, 284, 44], x: 6, y: 103 },
            { tag: "upper bound", w: 400, h: 360, row: [8, 57, 484, 44], x: 76, y: 103 },
            { tag: "scrolled under the header", w: 500, h: 360, row: [8, 20, 484, 44], x: 168, y: 66 }
        ]
    }

    function test_placement(data) {
        const card = createTemporaryObject(cardComponent, testCase, {
            hostWidth: data.w, hostHeight: data.h,
            rowPos: Qt.point(data.row[0], data.row[1]), rowSize: Qt.size(data.row[2], data.row[3])
        })
        compare(card.width, 318)
        compare(card.height, 52)
        compare(card._calcX(), data.x)
        compare(card._calcY(), data.y)
        compare(card.x, data.x)
        compare(card.y, data.y)
    }

    function test_followsItsInputs() {
        const card = createTemporaryObject(cardComponent, testCase, {
            hostWidth: 500, hostHeight: 360, rowPos: Qt.point(8, 57), rowSize: Qt.size(484, 44)
        })
        card.rowPos = Qt.point(8, 100)
        compare(card.y, 146)
        card.hostHeight = 250
        compare(card.y, 46)
        card.hostWidth = 450
        compare(card.x, 126)
    }
}
