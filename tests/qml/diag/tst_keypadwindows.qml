import QtQuick
import QtQuick.Controls
import QtTest
import Kelmor

// The keypad and keyboard windows: what key sequences type and log, the pop-up windows'
// fields, placement and closing, and the log's own buttons.
Item {
    id: root
    width: 200
    height: 200

    Component { id: numericKeypadTest; NumericKeypadTest {} }
    Component { id: numericKeypadPopupTest; NumericKeypadPopupTest {} }
    Component { id: alphabetKeyboardTest; AlphabetKeyboardTest {} }
    Component { id: alphabetKeyboardPopupTest; AlphabetKeyboardPopupTest {} }
    Component {
        id: looseFieldComponent
        TextField { placeholderText: "未命名字段" }
    }

    TestCase {
        id: testCase
        name: "KeypadWindows"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function open(component) {
            const win = createTemporaryObject(component, root)
            verify(win)
            verify(waitForRendering(win.contentItem))
            return win
        }

        function find(parent, name) {
            const item = findChild(parent, name)
            verify(item, name)
            return item
        }

        // A button by its object name, checked to carry its caption.
        function button(parent, name, text) {
            const found = find(parent, name)
            compare(found.text, text)
            return found
        }

        // The log's lines without their time stamps; every line must carry one.
        function logLines(win) {
            const text = find(win.contentItem, "logArea").text
            if (text === "")
                return []
            verify(text.endsWith("\n"), "every line ends with a line feed")
            return text.slice(0, -1).split("\n").map(line => {
                verify(/^\[\d\d:\d\d:\d\d\] /.test(line), "time stamp of: " + line)
                return line.substring(11)
            })
        }

        function press(container, keys) {
            for (let i = 0; i < keys.length; ++i)
                mouseClick(find(container, "key_" + keys[i]))
        }

        // Where openBelow puts a pop-up of implicit size (w, h) for a field in its window.
        function placement(field, host, w, h) {
            const top = field.mapToItem(host, 0, 0)
            const bottom = field.mapToItem(host, 0, field.height)
            let x = top.x
            let y = bottom.y + 8
            const maxX = host.width - w - 8
            const maxY = host.height - h - 8
            if (x > maxX)
                x = Math.max(8, maxX)
            if (y > maxY) {
                const above = top.y - h - 8
                y = above >= 8 ? above : Math.max(8, maxY)
            }
            return [Math.max(8, x), Math.max(8, y)]
        }

        function test_logTimeStamp() {
            const win = open(numericKeypadTest)
            const before = new Date()
            win.appendLog("x")
            const text = find(win.contentItem, "logArea").text
            const m = /^\[(\d\d):(\d\d):(\d\d)\] x\n$/.exec(text)
            verify(m, text)
            const stamp = Number(m[1]) * 3600 + Number(m[2]) * 60 + Number(m[3])
            const now = before.getHours() * 3600 + before.getMinutes() * 60 + before.getSeconds()
            verify(Math.abs(stamp - now) <= 2 || Math.abs(stamp - now) >= 86398, "local time")
            compare(win._now().length, 8)
        }

        function test_numericKeypadSequences_data() {
            return [
                { tag: "1 . 5", keys: ["1", ".", "5"], text: "1.5",
                  lines: ["keyPressed: 1", "keyPressed: .", "keyPressed: 5"] },
                { tag: "backspace on an empty text", keys: ["backspace"], text: "",
                  lines: ["keyPressed: backspace", "backspacePressed: <-"] },
                { tag: "backspace drops the last character", keys: ["7", "0", "backspace"], text: "7",
                  lines: ["keyPressed: 7", "keyPressed: 0", "keyPressed: backspace", "backspacePressed: <-"] },
                { tag: "no format check", keys: [".", ".", "0", "0"], text: "..00",
                  lines: ["keyPressed: .", "keyPressed: .", "keyPressed: 0", "keyPressed: 0"] }
            ]
        }

        function test_numericKeypadSequences(data) {
            const win = open(numericKeypadTest)
            const keypad = find(win.contentItem, "keypad")
            press(keypad, data.keys)
            compare(win.inputText, data.text)
            compare(find(win.contentItem, "inputField").text, data.text)
            compare(find(win.contentItem, "lengthLabel").text, "长度: " + data.text.length)
            compare(logLines(win), data.lines)
        }

        function test_numericKeypadLayout() {
            const win = open(numericKeypadTest)
            const keypad = find(win.contentItem, "keypad")
            compare(keypad.keySpacing, 10)
            compare(keypad.buttonRadius, 7)
            compare(keypad.height, keypad.implicitHeight)
            compare(keypad.width, win.width - 24)
            const field = find(win.contentItem, "inputField")
            verify(field.readOnly)
            compare(field.font.pixelSize, 20)
            compare(field.placeholderText, "点击下方数字键盘输入")
            compare(find(win.contentItem, "logArea").placeholderText,
                    "这里会显示 keyPressed / numberPressed / clear / action 等事件")
            compare(find(win.contentItem, "logGroup").height >= 140, true)
        }

        function test_numericKeypadButtons() {
            const win = open(numericKeypadTest)
            press(find(win.contentItem, "keypad"), ["4", "2"])
            mouseClick(button(win.contentItem, "copyButton", "复制"))
            compare(win.inputText, "42", "copying leaves the text")
            mouseClick(button(win.contentItem, "clearInputButton", "清空输入"))
            compare(win.inputText, "")
            compare(find(win.contentItem, "lengthLabel").text, "长度: 0")
            compare(logLines(win), ["keyPressed: 4", "keyPressed: 2", "复制输入文本", "清空输入"])
        }

        function test_clearLogWritesNoLine_data() {
            return [
                { tag: "NumericKeypadTest", component: numericKeypadTest },
                { tag: "NumericKeypadPopupTest", component: numericKeypadPopupTest },
                { tag: "AlphabetKeyboardTest", component: alphabetKeyboardTest },
                { tag: "AlphabetKeyboardPopupTest", component: alphabetKeyboardPopupTest }
            ]
        }

        function test_clearLogWritesNoLine(data) {
            const win = open(data.component)
            win.appendLog("one")
            win.appendLog("two")
            compare(logLines(win), ["one", "two"])
            mouseClick(button(win.contentItem, "clearLogButton", "清空日志"))
            compare(find(win.contentItem, "logArea").text, "")
            win.appendLog("three")
            compare(logLines(win), ["three"])
        }

        function test_numericPopupFields_data() {
            return [
                { tag: "数量", name: "qty", placeholder: "请输入数量" },
                { tag: "金额", name: "amount", placeholder: "请输入金额" },
                { tag: "会员号", name: "member", placeholder: "请输入会员号" }
            ]
        }

        // A tap opens the keypad next to the field, by the placement rule applied to the
        // pop-up's actual size; digits then go to that field.
        function test_numericPopupFields(data) {
            const win = open(numericKeypadPopupTest)
            const popup = findChild(win, "keypadPopup")
            verify(popup, "keypadPopup")
            const field = find(win.contentItem, data.name)
            compare(field.placeholderText, data.placeholder)
            verify(field.readOnly)
            compare(field.inputMethodHints, Qt.ImhDigitsOnly)
            compare(find(win.contentItem, "currentFieldLabel").text, "当前输入：无")

            mouseClick(field)
            verify(win.activeField === field)
            compare(find(win.contentItem, "currentFieldLabel").text, "当前输入：" + data.name)
            tryCompare(popup, "opened", true)
            verify(popup.parent === win.contentItem)
            const expected = placement(field, win.contentItem, popup.implicitWidth, popup.implicitHeight)
            compare(popup.x, expected[0], "x")
            compare(popup.y, expected[1], "y")

            press(popup.contentItem, ["3", ".", "5", "backspace", "0"])
            compare(field.text, "3.0")
            compare(logLines(win), [
                "open keypad for: " + data.name, "popup opened",
                "keyPressed: 3", "numberPressed: 3",
                "keyPressed: .", "dotPressed",
                "keyPressed: 5", "numberPressed: 5",
                "keyPressed: backspace", "backspacePressed: <-",
                "keyPressed: 0", "numberPressed: 0"
            ])
            for (const other of ["qty", "amount", "member"]) {
                if (other !== data.name)
                    compare(find(win.contentItem, other).text, "", other + " untouched")
            }
        }

        function test_numericPopupRowClear() {
            const win = open(numericKeypadPopupTest)
            const popup = findChild(win, "keypadPopup")
            const qty = find(win.contentItem, "qty")
            const amount = find(win.contentItem, "amount")
            qty.text = "12"
            amount.text = "34"
            mouseClick(amount)
            tryCompare(popup, "opened", true)
            find(win.contentItem, "closeKeypadButton").clicked()
            tryCompare(popup, "visible", false)
            mouseClick(find(win.contentItem, "qtyClearButton"))
            compare(qty.text, "", "that row's field is emptied")
            compare(amount.text, "34")
            verify(win.activeField === amount, "the active field stays")
            compare(find(win.contentItem, "currentFieldLabel").text, "当前输入：amount")
            compare(logLines(win), ["open keypad for: amount", "popup opened", "popup closed"])
        }

        function test_numericPopupKeysWithoutActiveField() {
            const win = open(numericKeypadPopupTest)
            const popup = findChild(win, "keypadPopup")
            popup.numberPressed(4)
            popup.dotPressed()
            popup.backspacePressed()
            for (const name of ["qty", "amount", "member"])
                compare(find(win.contentItem, name).text, "")
            compare(logLines(win), ["numberPressed: 4", "dotPressed", "backspacePressed: <-"])
        }

        function test_numericPopupBackspaceOnEmptyField() {
            const win = open(numericKeypadPopupTest)
            const popup = findChild(win, "keypadPopup")
            const member = find(win.contentItem, "member")
            mouseClick(member)
            tryCompare(popup, "opened", true)
            press(popup.contentItem, ["backspace"])
            compare(member.text, "")
            compare(logLines(win).slice(2), ["keyPressed: backspace", "backspacePressed: <-"])
        }

        function test_activateFieldWithoutObjectNameLogsPlaceholder_data() {
            return [
                { tag: "NumericKeypadPopupTest", component: numericKeypadPopupTest },
                { tag: "AlphabetKeyboardPopupTest", component: alphabetKeyboardPopupTest }
            ]
        }

        function test_activateFieldWithoutObjectNameLogsPlaceholder(data) {
            const win = open(data.component)
            const loose = createTemporaryObject(looseFieldComponent, win.contentItem, { x: 20, y: 200 })
            win.activateField(loose)
            compare(logLines(win)[0], "open keypad for: 未命名字段")
            compare(find(win.contentItem, "currentFieldLabel").text, "当前输入：")
        }

        function test_alphabetKeyboardKeys_data() {
            return [
                { tag: "a letter", keys: ["K"], text: "K",
                  lines: ["keyPressed: K", "letterPressed: K"] },
                { tag: "confirm changes nothing", keys: ["A", "confirm"], text: "A",
                  lines: ["keyPressed: A", "letterPressed: A", "keyPressed: confirm", "confirmPressed"] },
                { tag: "backspace", keys: ["Q", "W", "backspace"], text: "Q",
                  lines: ["keyPressed: Q", "letterPressed: Q", "keyPressed: W", "letterPressed: W",
                          "keyPressed: backspace", "backspacePressed"] },
                { tag: "backspace on an empty text", keys: ["backspace"], text: "",
                  lines: ["keyPressed: backspace", "backspacePressed"] }
            ]
        }

        function test_alphabetKeyboardKeys(data) {
            const win = open(alphabetKeyboardTest)
            const keyboard = find(win.contentItem, "keyboard")
            verify(keyboard.uppercase)
            verify(keyboard.autoInput)
            press(keyboard, data.keys)
            compare(win.inputText, data.text)
            compare(find(win.contentItem, "inputField").text, data.text)
            compare(find(win.contentItem, "lengthLabel").text, "长度: " + data.text.length)
            compare(logLines(win), data.lines)
        }

        function test_alphabetKeyboardClearStartsANewText() {
            const win = open(alphabetKeyboardTest)
            const keyboard = find(win.contentItem, "keyboard")
            press(keyboard, ["A", "B"])
            compare(win.inputText, "AB")
            mouseClick(button(win.contentItem, "clearInputButton", "清空"))
            compare(win.inputText, "")
            compare(keyboard.text, "")
            press(keyboard, ["C"])
            compare(win.inputText, "C")
            compare(logLines(win).slice(4), ["清空输入", "keyPressed: C", "letterPressed: C"])
        }

        // The window edits the text: the pop-up's copy and the field follow each other.
        function test_alphabetPopupTextFlow() {
            const win = open(alphabetKeyboardPopupTest)
            const popup = findChild(win, "keypadPopup")
            verify(popup, "keypadPopup")
            verify(!popup.autoInput)
            const field = find(win.contentItem, "product")
            compare(field.placeholderText, "请输入商品首字母")
            field.text = "XY"

            mouseClick(field)
            tryCompare(popup, "opened", true)
            compare(popup.text, "XY", "field to pop-up")
            const keyboard = find(popup.contentItem.parent, "keyboard")
            compare(keyboard.text, "XY")
            const expected = placement(field, win.contentItem, popup.implicitWidth, popup.implicitHeight)
            compare(popup.x, expected[0], "x")
            compare(popup.y, expected[1], "y")

            press(keyboard, ["Z"])
            compare(popup.text, "XYZ", "pop-up edited by the window")
            compare(field.text, "XYZ", "pop-up to field")
            compare(keyboard.text, "XYZ")
            press(keyboard, ["backspace", "backspace"])
            compare(field.text, "X")
            compare(logLines(win), [
                "open keypad for: product", "popup opened",
                "keyPressed: Z", "letterPressed: Z",
                "keyPressed: backspace", "backspacePressed",
                "keyPressed: backspace", "backspacePressed"
            ])

            find(win.contentItem, "closeKeypadButton").clicked()
            tryCompare(popup, "visible", false)
            field.text = "MN"
            mouseClick(field)
            tryCompare(popup, "opened", true)
            compare(popup.text, "MN", "a new tap continues from the field's text")
            press(keyboard, ["P"])
            compare(field.text, "MNP")
        }

        function test_alphabetPopupConfirmCloses() {
            const win = open(alphabetKeyboardPopupTest)
            const popup = findChild(win, "keypadPopup")
            const field = find(win.contentItem, "product")
            mouseClick(field)
            tryCompare(popup, "opened", true)
            const keyboard = find(popup.contentItem.parent, "keyboard")
            press(keyboard, ["A", "confirm"])
            tryCompare(popup, "visible", false)
            compare(field.text, "A")
            tryVerify(() => logLines(win).length === 7)
            compare(logLines(win), [
                "open keypad for: product", "popup opened",
                "keyPressed: A", "letterPressed: A",
                "keyPressed: confirm", "confirmPressed", "popup closed"
            ])
            compare(find(win.contentItem, "currentFieldLabel").text, "当前输入：product", "kept after closing")
        }

        function test_alphabetPopupClearBeforeAnyTap() {
            const win = open(alphabetKeyboardPopupTest)
            const popup = findChild(win, "keypadPopup")
            const field = find(win.contentItem, "product")
            popup.text = "QQ"
            field.text = "KEEP"
            mouseClick(find(win.contentItem, "productClearButton"))
            compare(popup.text, "")
            compare(field.text, "KEEP", "no active field yet")
            compare(logLines(win), [])
        }

        function test_alphabetPopupClearWithActiveField() {
            const win = open(alphabetKeyboardPopupTest)
            const popup = findChild(win, "keypadPopup")
            const field = find(win.contentItem, "product")
            field.text = "AB"
            mouseClick(field)
            tryCompare(popup, "opened", true)
            mouseClick(find(win.contentItem, "productClearButton"))
            compare(popup.text, "")
            compare(field.text, "")
        }
    }
}
