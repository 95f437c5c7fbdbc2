import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest
import Kelmor

Item {
    id: root
    width: 1280
    height: 720

    Component {
        id: keyboardComponent
        AlphabetKeyboard {}
    }
    Component {
        id: popupComponent
        AlphabetKeyboardPopup {}
    }
    Component {
        id: signalSpyComponent
        SignalSpy {}
    }
    // A search field the way the views host the pop-up: read-only, the pop-up's text written
    // in before each opening and copied back on every change.
    Component {
        id: hostComponent
        Item {
            property alias field: searchField
            property alias popup: keyboardPopup
            anchors.fill: parent
            TextField {
                id: searchField
                x: 40
                y: 40
                width: 240
                readOnly: true
                TapHandler {
                    onTapped: {
                        keyboardPopup.text = searchField.text
                        keyboardPopup.openBelow(searchField)
                    }
                }
            }
            AlphabetKeyboardPopup {
                id: keyboardPopup
                onTextChanged: searchField.text = text
                onConfirmPressed: close()
            }
        }
    }
    Component {
        id: windowComponent
        Window {
            property alias field: windowField
            visible: true
            Rectangle {
                id: windowField
            }
        }
    }

    // Signals of a keyboard or pop-up in one list; each entry also shows the text as the
    // handler saw it.
    function record(source) {
        const log = []
        source.keyPressed.connect(key => log.push("key:" + key + "@" + source.text))
        source.letterPressed.connect(letter => log.push("letter:" + letter + "@" + source.text))
        source.backspacePressed.connect(() => log.push("backspace@" + source.text))
        source.confirmPressed.connect(() => log.push("confirm@" + source.text))
        source.textChanged.connect(() => log.push("text:" + source.text))
        return log
    }

    TestCase {
        id: testCase
        name: "AlphabetKeyboard"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function createKeyboard(properties) {
            const keyboard = createTemporaryObject(keyboardComponent, root, properties || {})
            verify(keyboard)
            return keyboard
        }

        function key(container, id) {
            const button = findChild(container, "key_" + id)
            verify(button, "key " + id)
            return button
        }

        function test_everyKeyInOrder_data() {
            const rows = []
            const letters = "QWERTYUIOPASDFGHJKLZXCVBNM"
            for (const letter of letters) {
                rows.push({ tag: letter, id: letter,
                            expected: ["key:" + letter + "@AB", "letter:" + letter + "@AB", "text:AB" + letter] })
            }
            rows.push({ tag: "backspace", id: "backspace", expected: ["key:backspace@AB", "backspace@AB", "text:A"] })
            rows.push({ tag: "confirm", id: "confirm", expected: ["key:confirm@AB", "confirm@AB"] })
            return rows
        }

        // The key's signals come first, and only then does the text change.
        function test_everyKeyInOrder(data) {
            const keyboard = createKeyboard({ text: "AB" })
            const log = root.record(keyboard)
            mouseClick(key(keyboard, data.id))
            compare(log, data.expected)
        }

        function test_typingInLowerCase() {
            const keyboard = createKeyboard({ uppercase: false })
            const log = root.record(keyboard)
            compare(key(keyboard, "Q").text, "q")
            mouseClick(key(keyboard, "Q"))
            mouseClick(key(keyboard, "W"))
            compare(keyboard.text, "qw")
            compare(log, ["key:q@", "letter:q@", "text:q", "key:w@q", "letter:w@q", "text:qw"])
        }

        function test_backspaceOnEmptyTextChangesNothing() {
            const keyboard = createKeyboard()
            const log = root.record(keyboard)
            mouseClick(key(keyboard, "backspace"))
            compare(log, ["key:backspace@", "backspace@"])
            compare(keyboard.text, "")
        }

        function test_withoutAutoInputOnlySignals() {
            const keyboard = createKeyboard({ autoInput: false, text: "K" })
            const log = root.record(keyboard)
            mouseClick(key(keyboard, "E"))
            mouseClick(key(keyboard, "backspace"))
            mouseClick(key(keyboard, "confirm"))
            compare(log, ["key:E@K", "letter:E@K", "key:backspace@K", "backspace@K", "key:confirm@K", "confirm@K"])
            keyboard.text = "HOST"
            compare(keyboard.text, "HOST")
        }

        function test_pressKey_data() {
            return [
                { tag: "command in capitals", key: "BACKSPACE", expected: ["key:backspace@XY", "backspace@XY", "text:X"] },
                { tag: "command in mixed case", key: "Confirm", expected: ["key:confirm@XY", "confirm@XY"] },
                { tag: "two letters", key: "ab", expected: ["key:AB@XY", "letter:AB@XY", "text:XYAB"] },
                { tag: "two letters in lower case", key: "Ab", uppercase: false,
                  expected: ["key:ab@XY", "letter:ab@XY", "text:XYab"] },
                { tag: "a digit counts as a letter", key: 7, expected: ["key:7@XY", "letter:7@XY", "text:XY7"] },
                { tag: "empty", key: "", expected: ["key:@XY", "letter:@XY"] },
                { tag: "null", key: null, expected: ["key:@XY", "letter:@XY"] },
                { tag: "undefined", key: undefined, expected: ["key:@XY", "letter:@XY"] }
            ]
        }

        function test_pressKey(data) {
            const keyboard = createKeyboard({ text: "XY", uppercase: data.uppercase !== false })
            const log = root.record(keyboard)
            keyboard.pressKey(data.key)
            compare(log, data.expected)
        }

        function test_switchingCaseRecaptionsTheLetters() {
            const keyboard = createKeyboard({ text: "QW" })
            const letters = keyboard._row1.concat(keyboard._row2, keyboard._row3)
            compare(letters.length, 26)
            keyboard.uppercase = false
            for (const letter of letters)
                compare(key(keyboard, letter).text, letter.toLowerCase())
            compare(keyboard.text, "QW")
            keyboard.uppercase = true
            for (const letter of letters)
                compare(key(keyboard, letter).text, letter)
        }

        function test_customCaptionsKeepTheCommands() {
            const keyboard = createKeyboard({ text: "AB", backspaceText: "删除", confirmText: "确定" })
            const log = root.record(keyboard)
            compare(key(keyboard, "backspace").text, "删除")
            compare(key(keyboard, "confirm").text, "确定")
            mouseClick(key(keyboard, "backspace"))
            mouseClick(key(keyboard, "confirm"))
            compare(log, ["key:backspace@AB", "backspace@AB", "text:A", "key:confirm@A", "confirm@A"])
        }

        function test_defaultCaptions() {
            const keyboard = createKeyboard()
            compare(key(keyboard, "backspace").text, "⌫")
            compare(key(keyboard, "confirm").text, "↩")
        }

        function test_sizesAndRows() {
            const keyboard = createKeyboard()
            compare(keyboard.implicitWidth, 736)
            compare(keyboard.implicitHeight, 208)
            compare(keyboard.width, 736)
            waitForRendering(keyboard)
            const rows = [keyboard._row1, keyboard._row2, keyboard._row3.concat(["backspace", "confirm"])]
            const contentRight = keyboard.width - keyboard.rightPadding
            for (let r = 0; r < rows.length; ++r) {
                let previousRight = -1
                let widths = 0
                for (const id of rows[r]) {
                    const button = key(keyboard, id)
                    const p = button.mapToItem(keyboard, 0, 0)
                    compare(p.y, keyboard.topPadding + r * (56 + 8), id)
                    compare(button.height, 56, id)
                    compare(button.background.height, 56, id)
                    compare(button.background.width, button.width, id)
                    verify(p.x > previousRight, id + " follows its left neighbour")
                    previousRight = p.x + button.width
                    verify(previousRight <= contentRight + 0.5, id + " stays inside the card")
                    widths += button.width
                    if (r === 0)
                        compare(button.width, 64, id)
                    else
                        verify(button.width <= 64 && button.width >= 61, id + ": " + button.width)
                }
                if (r === 0) {
                    compare(previousRight, contentRight)
                } else {
                    // Rows 2 and 3 ask for more than the card's width and are narrowed to fit it
                    // (the layout rounds each key to whole pixels).
                    const average = widths / rows[r].length
                    verify(average < 63.5 && average > 62, "row " + (r + 1) + " keys average " + average)
                }
            }
            // Staggered: A starts to the right of Q, Z to the right of A.
            verify(key(keyboard, "A").mapToItem(keyboard, 0, 0).x > key(keyboard, "Q").mapToItem(keyboard, 0, 0).x + 25)
            verify(key(keyboard, "Z").mapToItem(keyboard, 0, 0).x > key(keyboard, "A").mapToItem(keyboard, 0, 0).x + 25)
        }

        // A host wider than the card: keys keep their preferred size, each row centred.
        function test_widerHostKeepsKeySizes_data() {
            return [ { tag: "1000", width: 1000 }, { tag: "1280", width: 1280 } ]
        }

        function test_widerHostKeepsKeySizes(data) {
            const keyboard = createKeyboard({ width: data.width })
            waitForRendering(keyboard)
            const centre = keyboard.width / 2
            const rows = [keyboard._row1, keyboard._row2, keyboard._row3.concat(["backspace", "confirm"])]
            for (let r = 0; r < rows.length; ++r) {
                for (const id of rows[r]) {
                    compare(key(keyboard, id).width, 64, id)
                    compare(key(keyboard, id).height, 56, id)
                }
            }
            // Row 1 is centred on the card; rows 2 and 3, with their spacers, too.
            const q = key(keyboard, "Q").mapToItem(keyboard, 0, 0).x
            const p = key(keyboard, "P").mapToItem(keyboard, 0, 0).x + 64
            fuzzyCompare((q + p) / 2, centre, 1)
            const a = key(keyboard, "A").mapToItem(keyboard, 0, 0).x
            const l = key(keyboard, "L").mapToItem(keyboard, 0, 0).x + 64
            fuzzyCompare((a + l) / 2, centre, 1)
            const z = key(keyboard, "Z").mapToItem(keyboard, 0, 0).x
            const confirm = key(keyboard, "confirm").mapToItem(keyboard, 0, 0).x + 64
            // Row 3 has its spacer (and its gap) on the left only.
            fuzzyCompare((z - 72 - 8 + confirm) / 2, centre, 1)
        }

        function test_implicitSizeFollowsTheProperties() {
            const keyboard = createKeyboard({ buttonWidth: 50, buttonHeight: 40, keySpacing: 4 })
            compare(keyboard.implicitWidth, 10 * 50 + 9 * 4 + 24)
            compare(keyboard.implicitHeight, 24 + 2 * 4 + 3 * 40)
        }

        function test_pressedKeyTakesItsDownColour_data() {
            return [
                { tag: "letter", id: "G", up: "keyButtonColor", down: "keyButtonDownColor", factor: 1.08 },
                { tag: "backspace", id: "backspace", up: "backspaceButtonColor", down: "backspaceButtonDownColor", factor: 1.12 },
                { tag: "confirm", id: "confirm", up: "confirmButtonColor", down: "confirmButtonDownColor", factor: 1.12 }
            ]
        }

        function test_pressedKeyTakesItsDownColour(data) {
            const keyboard = createKeyboard()
            const button = key(keyboard, data.id)
            compare(button.background.color, keyboard[data.up])
            mousePress(button)
            compare(button.background.color, keyboard[data.down])
            mouseRelease(button)
            verify(Qt.colorEqual(keyboard[data.down], Qt.darker(keyboard[data.up], data.factor)))
            // The pressed colour follows its base colour.
            keyboard[data.up] = "#336699"
            verify(Qt.colorEqual(keyboard[data.down], Qt.darker("#336699", data.factor)))
        }

        function test_pressSlidingOffTheKeyDoesNothing() {
            const keyboard = createKeyboard()
            const log = root.record(keyboard)
            const button = key(keyboard, "F")
            mousePress(button, button.width / 2, button.height / 2)
            mouseMove(keyboard, keyboard.width / 2, -40)
            mouseRelease(keyboard, keyboard.width / 2, -40)
            compare(log, [])
        }

        function test_physicalKeysAreIgnored() {
            const keyboard = createKeyboard()
            keyboard.forceActiveFocus()
            const log = root.record(keyboard)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Backspace)
            compare(log, [])
        }

        // --- pop-up ---

        function createPopup(properties) {
            const popup = createTemporaryObject(popupComponent, root, properties || {})
            verify(popup)
            return popup
        }

        function test_popupStartsWithItsText() {
            const popup = createPopup({ text: "XY" })
            compare(popup.contentItem.text, "XY")
            verify(popup.contentItem === findChild(popup.contentItem.parent, "keyboard"))
        }

        function test_popupTextStaysInStepBothWays() {
            const popup = createPopup()
            const keyboard = popup.contentItem
            const log = root.record(popup)
            popup.text = "AB"
            compare(keyboard.text, "AB")
            popup.open()
            tryCompare(popup, "opened", true)
            mouseClick(key(keyboard, "C"))
            compare(popup.text, "ABC")
            // The host's value wins again after the keyboard's own edit, and the next letter follows it.
            popup.text = "Z"
            compare(keyboard.text, "Z")
            mouseClick(key(keyboard, "D"))
            compare(popup.text, "ZD")
            compare(keyboard.text, "ZD")
            compare(log, ["text:AB", "key:C@AB", "letter:C@AB", "text:ABC",
                          "text:Z", "key:D@Z", "letter:D@Z", "text:ZD"])
        }

        function test_popupSettingTheSameTextEmitsNothing() {
            const popup = createPopup({ text: "AB" })
            const changes = createTemporaryObject(signalSpyComponent, testCase, { target: popup, signalName: "textChanged" })
            const keyboardChanges = createTemporaryObject(signalSpyComponent, testCase,
                                                          { target: popup.contentItem, signalName: "textChanged" })
            popup.text = "AB"
            popup.contentItem.text = "AB"
            compare(changes.count, 0)
            compare(keyboardChanges.count, 0)
            popup.contentItem.pressKey("confirm")
            compare(changes.count, 0)
            popup.text = ""
            popup.contentItem.pressKey("backspace")
            compare(changes.count, 1)
            compare(keyboardChanges.count, 1)
        }

        function test_popupHandsItsPropertiesToTheKeyboard() {
            const popup = createPopup({ autoInput: false, uppercase: false, backspaceText: "<", confirmText: "OK",
                                        buttonWidth: 50, buttonHeight: 40, keySpacing: 4, buttonRadius: 2,
                                        cardRadius: 3, cardBorderWidth: 2 })
            const keyboard = popup.contentItem
            compare(keyboard.autoInput, false)
            compare(keyboard.uppercase, false)
            compare(keyboard.backspaceText, "<")
            compare(keyboard.confirmText, "OK")
            compare(keyboard.buttonWidth, 50)
            compare(keyboard.buttonHeight, 40)
            compare(keyboard.keySpacing, 4)
            compare(keyboard.buttonRadius, 2)
            compare(keyboard.cardRadius, 3)
            compare(keyboard.cardBorderWidth, 2)
            popup.uppercase = true
            compare(keyboard.uppercase, true)
            // The pop-up's own size is the keyboard's plus the style's padding.
            compare(popup.implicitWidth, keyboard.implicitWidth + popup.leftPadding + popup.rightPadding)
        }

        function test_popupWithoutAutoInputLeavesTheTextToTheHost() {
            const popup = createPopup({ autoInput: false, text: "AB" })
            const log = root.record(popup)
            popup.contentItem.pressKey("C")
            compare(log, ["key:C@AB", "letter:C@AB"])
            compare(popup.text, "AB")
        }

        function test_popupClosesWithoutKeySignals_data() {
            return [{ tag: "escape" }, { tag: "press outside" }]
        }

        function test_popupClosesWithoutKeySignals(data) {
            const popup = createPopup({ text: "AB" })
            popup.open()
            tryCompare(popup, "opened", true)
            mouseClick(key(popup.contentItem, "K"))
            const log = root.record(popup)
            if (data.tag === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(root, 1260, 710)
            tryCompare(popup, "visible", false)
            compare(log, [])
            compare(popup.text, "ABK")
        }

        function test_hostFieldFollowsThePopup() {
            const host = createTemporaryObject(hostComponent, root)
            host.field.text = "ZH"
            mouseClick(host.field)
            const popup = host.popup
            tryCompare(popup, "opened", true)
            compare(popup.text, "ZH")
            compare(popup.x, host.field.x)
            compare(popup.y, host.field.y + host.field.height + 8)
            mouseClick(key(popup.contentItem, "B"))
            compare(host.field.text, "ZHB")
            mouseClick(key(popup.contentItem, "backspace"))
            mouseClick(key(popup.contentItem, "backspace"))
            compare(host.field.text, "Z")
            mouseClick(key(popup.contentItem, "confirm"))
            tryCompare(popup, "visible", false)
            // The next opening starts from the field again, also when it changed meanwhile.
            host.field.text = "Q"
            mouseClick(host.field)
            tryCompare(popup, "opened", true)
            mouseClick(key(popup.contentItem, "A"))
            compare(host.field.text, "QA")
        }

        function test_popupPlacement_data() {
            return [
                { tag: "right edge", host: [1280, 720], field: [1000, 100, 200, 40],
                  expected: (w, h) => [1280 - w - 8, 148] },
                { tag: "bottom edge", host: [1280, 720], field: [100, 650, 200, 40],
                  expected: (w, h) => [100, 650 - h - 8] },
                { tag: "no room above or below", host: [1280, 400], field: [100, 200, 200, 40],
                  expected: (w, h) => [100, 400 - h - 8] }
            ]
        }

        function test_popupPlacement(data) {
            const win = createTemporaryObject(windowComponent, root, { width: data.host[0], height: data.host[1] })
            waitForRendering(win.contentItem)
            win.field.x = data.field[0]
            win.field.y = data.field[1]
            win.field.width = data.field[2]
            win.field.height = data.field[3]
            const popup = createPopup()
            popup.openBelow(win.field)
            verify(popup.parent === win.contentItem)
            const expected = data.expected(popup.implicitWidth, popup.implicitHeight)
            compare(popup.x, expected[0], "x")
            compare(popup.y, expected[1], "y")
            tryCompare(popup, "opened", true)
            popup.close()
            tryCompare(popup, "visible", false)
        }
    }
}
