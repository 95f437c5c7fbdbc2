import QtQuick
import QtTest
import Kelmor

Item {
    id: root
    width: 1280
    height: 720

    Component {
        id: consoleComponent
        Debug {}
    }

    // Stands in for the serial port manager: only its signal matters here.
    QtObject {
        id: fakeManager
        signal debugLog(string text)
    }
    QtObject {
        id: silentManager
    }

    TestCase {
        name: "DebugConsole"
        when: windowShown

        property Item host: null

        function init() {
            failOnWarning(/.*/)
            host = createTemporaryQmlObject("import QtQuick; Item {}", root)
            host.width = 1280
            host.height = 720
        }

        function cleanup() {
            Router.serialPortManager = null
        }

        function makeConsole(w, h) {
            host.width = w
            host.height = h
            const c = createTemporaryObject(consoleComponent, host, { width: w, height: h })
            verify(c)
            return c
        }

        function show(c) {
            c.visible = true
            const panel = findChild(c, "debugPanel")
            tryVerify(() => panel.visible)
            return panel
        }

        // TestCase.grabImage of a nested item crops at the wrong place on 6.4: grab the whole
        // test window and count the pixels lighter than `level` in a part of the item, at its
        // place in the window.
        function lightPixels(item, x0, y0, w, h, step, level) {
            const p = item.mapToItem(root, 0, 0)
            const image = grabImage(root)
            let light = 0
            for (let y = y0; y < y0 + h; ++y) {
                for (let x = x0; x < x0 + w; x += step) {
                    const px = image.pixel(Math.round(p.x) + x, Math.round(p.y) + y)
                    if (px.r > level && px.g > level && px.b > level)
                        ++light
                }
            }
            return light
        }

        function logText(c) {
            return findChild(c, "debugLogArea").text
        }

        function test_startsHiddenAndUnpaused() {
            const c = makeConsole(1280, 720)
            verify(!c.visible)
            verify(!c.paused)
            compare(c.maxChars, 200000)
            verify(c.autoScroll)
            verify(!findChild(c, "debugPanel").visible)
        }

        function test_firstPlacement_data() {
            return [
                { tag: "1280x720", w: 1280, h: 720, x: 456, y: 72, pw: 800, ph: 400 },
                { tag: "600x400", w: 600, h: 400, x: 24, y: 24, pw: 552, ph: 352 },
                { tag: "smaller than the panel", w: 300, h: 200, x: 24, y: 24, pw: 320, ph: 220 }
            ]
        }

        function test_firstPlacement(data) {
            const c = makeConsole(data.w, data.h)
            const panel = show(c)
            compare(panel.width, data.pw)
            compare(panel.height, data.ph)
            compare(panel.x, data.x)
            compare(panel.y, data.y)
        }

        function test_placementIsKeptAcrossHiding() {
            const c = makeConsole(1280, 720)
            const panel = show(c)
            panel.x = 100
            c.visible = false
            show(c)
            wait(0)
            compare(panel.x, 100)
        }

        function test_noPlacementWithoutSize() {
            const c = makeConsole(0, 0)
            c.visible = true
            wait(20)
            verify(!c._posInited)
            verify(!findChild(c, "debugPanel").visible)
        }

        function test_dragStopsAtTheEdgesAndShrinkingPullsBack() {
            const c = makeConsole(1280, 720)
            const panel = show(c)
            const bar = findChild(c, "debugTitleBar")
            mousePress(bar, 60, 17)
            mouseMove(bar, 1000, 900)
            mouseMove(bar, 1500, 1200)
            mouseRelease(bar, 1500, 1200)
            compare(panel.x, 1280 - 800 - 24)
            compare(panel.y, 720 - 400 - 24)

            c.width = 900
            c.height = 500
            tryCompare(panel, "x", 900 - 800 - 24)
            tryCompare(panel, "y", 500 - 400 - 24)
        }

        function test_entriesAreJoinedByOneLineFeed() {
            const c = makeConsole(1280, 720)
            show(c)
            c.append("first")
            c.append("second\n")
            c.append("third")
            compare(logText(c), "first\nsecond\nthird")
        }

        function test_nothingIsAddedForEmptyEntries() {
            const c = makeConsole(1280, 720)
            show(c)
            c.append("a")
            c.append("")
            c.append(null)
            c.append(undefined)
            c.append(42)
            compare(logText(c), "a\n42")
        }

        function test_logKeepsItsNewestPart() {
            const c = makeConsole(1280, 720)
            show(c)
            c.maxChars = 10
            c.append("12345678")
            c.append("abcde")
            compare(logText(c), "5678\nabcde")
        }

        // A streaming scale: past the cap the log holds exactly its newest maxChars after
        // every entry, across the growth past the long-log size.
        function test_textNeverPassesTheCap() {
            const c = makeConsole(1280, 720)
            show(c)
            c.maxChars = 12000
            let all = ""
            for (let i = 0; i < 1500; ++i) {
                const line = "line " + i
                c.append(line)
                all = all.length > 0 ? all + "\n" + line : line
                const text = logText(c)
                if (all.length <= 12000)
                    compare(text.length, all.length)
                else
                    compare(text, all.slice(all.length - 12000))
            }
            verify(all.length > 12000)
        }

        function test_noLimitAtZero() {
            const c = makeConsole(1280, 720)
            show(c)
            c.maxChars = 0
            const big = "x".repeat(300000)
            c.append(big)
            compare(logText(c).length, 300000)
        }

        function test_defaultLimit() {
            const c = makeConsole(1280, 720)
            show(c)
            c.append("y".repeat(150000))
            c.append("z".repeat(150000))
            const text = logText(c)
            compare(text.length, 200000)
            verify(text.endsWith("z"))
            compare(text.indexOf("\n"), 200000 - 150000 - 1)
        }

        // The log is edited in place, not replaced: what stays of it stays selected, where
        // a reassigned text would drop the selection (and lay out the whole log again).
        function test_entriesEditTheLogInPlace_data() {
            return [
                { tag: "no limit", maxChars: 0, expected: "first\nsecond\nthird\nfourth" },
                { tag: "cut at the start", maxChars: 20, expected: "\nsecond\nthird\nfourth" }
            ]
        }

        function test_entriesEditTheLogInPlace(data) {
            const c = makeConsole(1280, 720)
            show(c)
            c.autoScroll = false
            c.maxChars = data.maxChars
            c.append("first")
            c.append("second")
            c.append("third")
            const area = findChild(c, "debugLogArea")
            const at = area.text.indexOf("second")
            area.select(at, at + 6)
            c.append("fourth")
            compare(logText(c), data.expected)
            compare(area.selectedText, "second")
            compare(area.selectionStart, data.expected.indexOf("second"))
        }

        // The entry that takes the log past 10,000 characters has the whole text assigned once
        // (so that the text area draws only the lines near its view): what the operator had
        // selected, the caret and the scrolled view stay as they were.
        function test_growingLongKeepsSelectionCaretAndView_data() {
            return [
                { tag: "selected forwards", from: 2000, to: 2100 },
                { tag: "selected backwards", from: 2100, to: 2000 },
                { tag: "caret only", from: 3000, to: 3000 }
            ]
        }

        function test_growingLongKeepsSelectionCaretAndView(data) {
            const c = makeConsole(1280, 720)
            show(c)
            c.autoScroll = false
            const line = "[SerialPort RX] TEXT " + "7".repeat(39)
            while (logText(c).length + line.length + 1 <= 10000)
                c.append(line)
            const area = findChild(c, "debugLogArea")
            const flick = findChild(c, "debugLogScroll").contentItem
            if (data.from === data.to)
                area.cursorPosition = data.to
            else
                area.select(data.from, data.to)
            flick.contentY = 700
            flick.contentX = 30
            const before = logText(c)
            const selected = area.selectedText
            c.append(line)
            compare(logText(c), before + "\n" + line)
            verify(logText(c).length > 10000)
            compare(area.selectedText, selected)
            compare(area.selectionStart, Math.min(data.from, data.to))
            compare(area.selectionEnd, Math.max(data.from, data.to))
            compare(area.cursorPosition, data.to)
            compare(flick.contentY, 700)
            compare(flick.contentX, 30)
        }

        function test_viewFollowsTheNewestEntry_data() {
            return [
                { tag: "under the cap", maxChars: 200000 },
                { tag: "cut at the cap", maxChars: 1000 }
            ]
        }

        function test_viewFollowsTheNewestEntry(data) {
            const c = makeConsole(1280, 720)
            show(c)
            c.maxChars = data.maxChars
            for (let i = 0; i < 200; ++i)
                c.append("line " + i)
            const area = findChild(c, "debugLogArea")
            compare(area.cursorPosition, area.length)
            verify(logText(c).endsWith("\nline 199"))
            const flick = findChild(c, "debugLogScroll").contentItem
            verify(flick.contentHeight > flick.height)
            tryVerify(() => Math.abs(flick.contentY + flick.height - flick.contentHeight) < 1)
            // The newest line is inside the view.
            const newest = area.positionToRectangle(area.length - "line 199".length)
            verify(newest.y >= flick.contentY && newest.y + newest.height <= flick.contentY + flick.height,
                   newest.y + " in " + flick.contentY + "+" + flick.height)
        }

        // What stays of a selection across a cut is what a copy takes.
        function test_copyAfterACut() {
            const c = makeConsole(1280, 720)
            show(c)
            c.autoScroll = false
            c.maxChars = 100
            for (let i = 0; i < 9; ++i)
                c.append("entry " + i + "...")
            const area = findChild(c, "debugLogArea")
            const at = logText(c).indexOf("entry 7")
            area.select(at, at + 7)
            for (let i = 9; i < 12; ++i)
                c.append("entry " + i + "...")
            verify(!logText(c).startsWith("entry 0"))
            compare(area.selectedText, "entry 7")
            area.copy()
            const target = createTemporaryQmlObject("import QtQuick; TextEdit {}", host)
            target.paste()
            compare(target.text, "entry 7")
        }

        // A long log draws only the lines near its view: scrolled anywhere, the view is full
        // of text from its top to its bottom.
        function test_longLogIsDrawnWhereverItIsScrolled_data() {
            return [
                { tag: "top", at: 0 },
                { tag: "middle", at: 0.5 },
                { tag: "one view up from the end", at: 0.97 },
                { tag: "end", at: 1 }
            ]
        }

        function test_longLogIsDrawnWhereverItIsScrolled(data) {
            const c = makeConsole(1280, 720)
            show(c)
            for (let i = 0; i < 600; ++i)
                c.append("[SerialPort RX] TEXT " + String(i).padStart(8, "0") + " 777777777777777777777777")
            verify(logText(c).length > 30000)
            const scroll = findChild(c, "debugLogScroll")
            const flick = scroll.contentItem
            tryVerify(() => Math.abs(flick.contentY + flick.height - flick.contentHeight) < 1)
            waitForRendering(scroll)
            flick.contentY = Math.round(data.at * (flick.contentHeight - flick.height))
            waitForRendering(scroll)
            // Light pixels in every band of 30 px (two lines) of the view.
            for (let top = 0; top + 30 <= scroll.height; top += 30) {
                const light = lightPixels(scroll, 0, top, 300, 30, 3, 0.5)
                verify(light > 20, "band at " + top + ": " + light + " light pixels")
            }
        }

        // A long line scrolls the view sideways; the next short line shows from its start.
        function test_viewShowsTheNewestLineFromItsStart() {
            const c = makeConsole(1280, 720)
            show(c)
            const flick = findChild(c, "debugLogScroll").contentItem
            c.append("result: " + "{\"Code\": 0}".repeat(200))
            tryVerify(() => flick.contentX > 0)
            c.append("[SerialPort RX] TEXT ST00005.200,1,0\\r\\n")
            tryCompare(flick, "contentX", 0)
            verify(flick.contentWidth > flick.width)
        }

        function test_hiddenOrPausedTakesNothing() {
            const c = makeConsole(1280, 720)
            c.append("while hidden")
            show(c)
            c.paused = true
            c.append("while paused")
            c.paused = false
            c.append("shown")
            compare(logText(c), "shown")
        }

        function test_clearWhileHiddenShowsThePlaceholder() {
            const c = makeConsole(1280, 720)
            show(c)
            c.append("something")
            c.visible = false
            c.clear()
            show(c)
            const area = findChild(c, "debugLogArea")
            compare(area.text, "")
            compare(area.placeholderText, "HTTP 请求/响应会显示在这里…")
        }

        // The placeholder is drawn in the log's light colour, dimmed, so it reads on the dark panel.
        function test_placeholderIsLightOnTheDarkPanel() {
            const c = makeConsole(1280, 720)
            show(c)
            const area = findChild(c, "debugLogArea")
            const p = area.placeholderTextColor
            compare(p.r, 1)
            compare(p.g, 1)
            compare(p.b, 1)
            verify(p.a > 0.2 && p.a < area.color.a, "alpha " + p.a)
            // And it is what is drawn: light pixels where the placeholder stands.
            waitForRendering(area)
            const light = lightPixels(area, 0, 0, Math.min(area.width, 300), Math.min(area.height, 30), 2, 0.3)
            verify(light > 20, light + " light pixels")
        }

        function test_buttons() {
            const c = makeConsole(1280, 720)
            show(c)
            c.append("line")
            const pause = findChild(c, "debugPauseButton")
            compare(pause.text, "暂停")
            mouseClick(pause)
            verify(c.paused)
            compare(pause.text, "恢复")
            mouseClick(pause)
            verify(!c.paused)
            mouseClick(findChild(c, "debugClearButton"))
            compare(logText(c), "")
            mouseClick(findChild(c, "debugCloseButton"))
            verify(!c.visible)
        }

        function test_closeGlyphUsesTheIconFont() {
            const c = makeConsole(1280, 720)
            show(c)
            compare(c.iconChar(0xe8bb).length, 1)
            const close = findChild(c, "debugCloseButton")
            compare(close.text, "")
            compare(close.contentItem.text, String.fromCharCode(0xe8bb))
            tryVerify(() => close.contentItem.font.family !== "" && close.contentItem.font.family === close.glyphFamily)
        }

        function test_serialLinesFollowThePublishedManager() {
            const c = makeConsole(1280, 720)
            show(c)
            Router.serialPortManager = fakeManager
            fakeManager.debugLog("[SerialPort RX] ST-00000.040,1,0")
            c.paused = true
            fakeManager.debugLog("[SerialPort RX] dropped")
            c.paused = false
            Router.serialPortManager = null
            fakeManager.debugLog("[SerialPort RX] after the page went")
            Router.serialPortManager = silentManager
            compare(logText(c), "[SerialPort RX] ST-00000.040,1,0")
        }

        function test_pressesOutsideThePanelReachThePage() {
            let pressed = 0
            const area = createTemporaryQmlObject("import QtQuick; MouseArea { anchors.fill: parent }", host)
            area.clicked.connect(function() { pressed++ })
            const c = makeConsole(1280, 720)
            show(c)
            mouseClick(c, 100, 600)
            compare(pressed, 1)
        }
    }
}
