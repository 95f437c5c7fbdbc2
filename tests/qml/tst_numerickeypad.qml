import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest
import Kelmor

Item {
    id: root
    width: 1280
    height: 720

    Rectangle {
        id: field
        x: 100
        y: 100
        width: 200
        height: 40
        color: "#eeeeee"
    }

    Component {
        id: keypadComponent
        NumericKeypad {}
    }
    Component {
        id: popupComponent
        NumericKeypadPopup {}
    }
    Component {
        id: fieldComponent
        Rectangle { width: 200; height: 40 }
    }
    // A window of its own size with one field in it, for the placement cases.
    Component {
        id: windowComponent
        Window {
            property alias field: windowField
            visible: true
            Rectangle {
                id: windowField
                color: "#dddddd"
            }
        }
    }

    // Keypad and pop-up signals in one list, in the order they came.
    function record(source) {
        const log = []
        source.keyPressed.connect(key => log.push("key:" + key))
        source.numberPressed.connect(number => log.push("number:" + number))
        source.dotPressed.connect(() => log.push("dot"))
        source.backspacePressed.connect(() => log.push("backspace"))
        return log
    }

    TestCase {
        id: testCase
        name: "NumericKeypad"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function createKeypad(properties) {
            const keypad = createTemporaryObject(keypadComponent, root, properties || {})
            verify(keypad)
            return keypad
        }

        function key(container, id) {
            const button = findChild(container, "key_" + id)
            verify(button, "key " + id)
            return button
        }

        function test_keysEmitInOrder_data() {
            const rows = []
            for (let d = 0; d <= 9; ++d)
                rows.push({ tag: "digit " + d, id: String(d), expected: ["key:" + d, "number:" + d] })
            rows.push({ tag: "dot", id: ".", expected: ["key:.", "dot"] })
            rows.push({ tag: "backspace", id: "backspace", expected: ["key:backspace", "backspace"] })
            return rows
        }

        function test_keysEmitInOrder(data) {
            const keypad = createKeypad()
            const log = root.record(keypad)
            mouseClick(key(keypad, data.id))
            compare(log, data.expected)
        }

        function test_pressKey_data() {
            return [
                { tag: "several digits", key: "12", expected: ["key:12", "number:12"] },
                { tag: "leading letter", key: "a1", expected: ["key:a1"] },
                { tag: "digits then letters", key: "7x", expected: ["key:7x", "number:7"] },
                { tag: "leading blank and sign", key: " -3", expected: ["key: -3", "number:-3"] },
                { tag: "a number", key: 5, expected: ["key:5", "number:5"] },
                { tag: "empty", key: "", expected: ["key:"] },
                { tag: "null", key: null, expected: [] },
                { tag: "undefined", key: undefined, expected: [] }
            ]
        }

        function test_pressKey(data) {
            const keypad = createKeypad()
            const log = root.record(keypad)
            keypad.pressKey(data.key)
            compare(log, data.expected)
        }

        function test_gridOrder() {
            const keypad = createKeypad()
            const rows = [["7", "8", "9"], ["4", "5", "6"], ["1", "2", "3"], [".", "0", "backspace"]]
            for (let r = 0; r < rows.length; ++r) {
                for (let c = 0; c < 3; ++c) {
                    const button = key(keypad, rows[r][c])
                    const p = button.mapToItem(keypad, 0, 0)
                    compare(p.x, keypad.padding + c * (keypad.buttonWidth + keypad.keySpacing), rows[r][c])
                    compare(p.y, keypad.padding + r * (keypad.buttonHeight + keypad.keySpacing), rows[r][c])
                    compare(button.width, keypad.buttonWidth)
                    compare(button.height, keypad.buttonHeight)
                    // The key's background fills it, whatever insets the style has.
                    compare(button.background.width, button.width)
                    compare(button.background.height, button.height)
                }
            }
        }

        function test_implicitSize_data() {
            return [
                { tag: "defaults", properties: {}, width: 328, height: 336 },
                { tag: "key spacing 10", properties: { keySpacing: 10 }, width: 332, height: 342 },
                { tag: "smaller keys", properties: { buttonWidth: 60, buttonHeight: 50 }, width: 220, height: 248 }
            ]
        }

        function test_implicitSize(data) {
            const keypad = createKeypad(data.properties)
            compare(keypad.implicitWidth, data.width)
            compare(keypad.implicitHeight, data.height)
        }

        function test_dotTextChangesOnlyTheCaption() {
            const keypad = createKeypad({ dotText: "," })
            const log = root.record(keypad)
            compare(key(keypad, ".").text, ",")
            mouseClick(key(keypad, "."))
            compare(log, ["key:.", "dot"])
        }

        function test_backspaceShowsTheIconGlyph() {
            const keypad = createKeypad()
            tryCompare(keypad, "_iconFontReady", true)
            compare(keypad._backspaceIconCode, 0xe750)
            const backspace = key(keypad, "backspace")
            compare(backspace.text, String.fromCharCode(0xe750))
            compare(backspace.text.length, 1)
            verify(backspace.contentItem.font.family !== key(keypad, "0").contentItem.font.family)
            compare(keypad.iconChar(0xe8bb).length, 1)
        }

        function test_pressedKeyTakesItsDownColour_data() {
            return [
                { tag: "digit", id: "4", up: "numberButtonColor", down: "numberButtonDownColor" },
                { tag: "dot", id: ".", up: "actionLeftButtonColor", down: "actionLeftButtonDownColor" },
                { tag: "backspace", id: "backspace", up: "actionRightButtonColor", down: "actionRightButtonDownColor" }
            ]
        }

        function test_pressedKeyTakesItsDownColour(data) {
            const keypad = createKeypad()
            const button = key(keypad, data.id)
            compare(button.background.color, keypad[data.up])
            mousePress(button)
            compare(button.background.color, keypad[data.down])
            mouseRelease(button)
            compare(button.background.color, keypad[data.up])
            verify(Qt.colorEqual(keypad[data.down], Qt.darker(keypad[data.up], data.id === "4" ? 1.08 : 1.10)))
        }

        function test_physicalKeysAreIgnored() {
            const keypad = createKeypad()
            keypad.forceActiveFocus()
            const log = root.record(keypad)
            keyClick(Qt.Key_7)
            keyClick(Qt.Key_Backspace)
            compare(log, [])
        }

        // --- pop-up ---

        function createPopup(properties) {
            const popup = createTemporaryObject(popupComponent, root, properties || {})
            verify(popup)
            return popup
        }

        function test_popupReemitsTheKeypadSignals() {
            const popup = createPopup()
            const log = root.record(popup)
            popup.openBelow(field)
            tryCompare(popup, "opened", true)
            const keypad = findChild(popup.contentItem, "keypad")
            mouseClick(key(keypad, "5"))
            mouseClick(key(keypad, "."))
            mouseClick(key(keypad, "backspace"))
            compare(log, ["key:5", "number:5", "key:.", "dot", "key:backspace", "backspace"])
            verify(popup.visible, "keys leave the pop-up open")
        }

        function test_popupHandsItsPropertiesToTheKeypad() {
            const popup = createPopup({ dotText: ",", buttonWidth: 80, buttonHeight: 60, keySpacing: 4,
                                        buttonRadius: 3, cardRadius: 2, cardBorderWidth: 2 })
            const keypad = findChild(popup.contentItem, "keypad")
            compare(keypad.dotText, ",")
            compare(keypad.buttonWidth, 80)
            compare(keypad.buttonHeight, 60)
            compare(keypad.keySpacing, 4)
            compare(keypad.buttonRadius, 3)
            compare(keypad.cardRadius, 2)
            compare(keypad.cardBorderWidth, 2)
            popup.buttonWidth = 90
            compare(keypad.buttonWidth, 90)
            compare(popup.contentItem.implicitWidth, keypad.implicitWidth)
            compare(keypad.backspaceText, popup.backspaceText)
        }

        function test_closeButtonShowsTheCloseGlyph() {
            const popup = createPopup()
            tryCompare(popup, "_iconFontReady", true)
            compare(popup._closeIconCode, 0xe73f)
            const button = findChild(popup.contentItem, "closeButton")
            compare(button.contentItem.text, String.fromCharCode(0xe73f))
            compare(button.width, 32)
            compare(button.height, 32)
            // It hangs 20 pixels over the content's top-right corner.
            const content = popup.contentItem
            compare(button.x, content.width - 32 + 20)
            compare(button.y, -20)
        }

        function test_popupClosesOnce_data() {
            return [
                { tag: "close button" },
                { tag: "escape" },
                { tag: "press outside" }
            ]
        }

        function test_popupClosesOnce(data) {
            const popup = createPopup()
            const closed = createTemporaryObject(signalSpyComponent, testCase, { target: popup, signalName: "closed" })
            const log = root.record(popup)
            popup.openBelow(field)
            tryCompare(popup, "opened", true)
            if (data.tag === "close button")
                mouseClick(findChild(popup.contentItem, "closeButton"))
            else if (data.tag === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(root, 1250, 700)
            tryCompare(closed, "count", 1)
            wait(50)
            compare(closed.count, 1)
            verify(!popup.visible)
            compare(log, [])
        }

        Component {
            id: signalSpyComponent
            SignalSpy {}
        }

        // Expected places derive from the pop-up's actual implicit size (w, h): the style's
        // padding decides it.
        function test_placement_data() {
            return [
                { tag: "below the field", host: [1280, 720], field: [100, 100, 200, 40],
                  expected: (w, h) => [100, 148] },
                { tag: "right edge: pulled left", host: [1280, 720], field: [1100, 100, 200, 40],
                  expected: (w, h) => [1280 - w - 8, 148] },
                { tag: "bottom edge: above the field", host: [1280, 720], field: [100, 600, 200, 40],
                  expected: (w, h) => [100, 600 - h - 8] },
                { tag: "left edge: margin kept", host: [1280, 720], field: [2, 100, 200, 40],
                  expected: (w, h) => [8, 148] },
                { tag: "top edge: below the field", host: [1280, 720], field: [100, 0, 200, 30],
                  expected: (w, h) => [100, 38] },
                { tag: "bottom-right corner", host: [1280, 720], field: [1200, 680, 70, 32],
                  expected: (w, h) => [1280 - w - 8, 680 - h - 8] },
                { tag: "no room above or below: clamped", host: [1280, 500], field: [100, 300, 200, 40],
                  expected: (w, h) => [100, Math.max(8, 500 - h - 8)] },
                { tag: "host narrower than the pop-up", host: [300, 720], field: [100, 100, 100, 40],
                  expected: (w, h) => [8, 148] },
                { tag: "host lower than the pop-up", host: [1280, 300], field: [100, 100, 100, 40],
                  expected: (w, h) => [100, 8] }
            ]
        }

        function test_placement(data) {
            const win = createTemporaryObject(windowComponent, root, { width: data.host[0], height: data.host[1] })
            verify(win)
            waitForRendering(win.contentItem)
            compare(win.contentItem.width, data.host[0])
            compare(win.contentItem.height, data.host[1])
            win.field.x = data.field[0]
            win.field.y = data.field[1]
            win.field.width = data.field[2]
            win.field.height = data.field[3]
            const popup = createPopup()
            popup.openBelow(win.field)
            verify(popup.parent === win.contentItem, "the pop-up moves to the field's window")
            const expected = data.expected(popup.implicitWidth, popup.implicitHeight)
            compare(popup.x, expected[0], "x")
            compare(popup.y, expected[1], "y")
            tryCompare(popup, "opened", true)
            popup.close()
            tryCompare(popup, "visible", false)
            verify(popup.parent === win.contentItem, "the pop-up keeps its new parent")
        }

        function test_openBelowWithoutItemKeepsThePlace() {
            const popup = createPopup({ x: 33, y: 44 })
            popup.openBelow(null)
            tryCompare(popup, "opened", true)
            compare(popup.x, 33)
            compare(popup.y, 44)
            verify(popup.parent === root)
        }

        function test_itemInNoWindowIsPlacedUnclamped() {
            const loose = createTemporaryObject(fieldComponent, null, { x: 1250, y: 700 })
            const popup = createPopup()
            popup.openBelow(loose)
            compare(popup.x, 1250)
            compare(popup.y, 748)
            verify(popup.parent === root, "the parent is not changed")
        }

        function test_openBelowWhileOpenMoves() {
            const popup = createPopup()
            const opened = createTemporaryObject(signalSpyComponent, testCase, { target: popup, signalName: "opened" })
            popup.openBelow(field)
            tryCompare(opened, "count", 1)
            field.y = 200
            popup.openBelow(field)
            compare(popup.y, 248)
            wait(50)
            compare(opened.count, 1)
            field.y = 100
        }
    }
}
