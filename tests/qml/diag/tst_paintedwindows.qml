import QtQuick
import QtQuick.Controls
import QtTest
import Kelmor

// The painted-item windows, the icon window and the bare layout window.
Item {
    id: root
    width: 200
    height: 200

    Component { id: customRectangleTest; CustomRectangleTest {} }
    Component { id: qrCodeItemTest; QrCodeItemTest {} }
    Component { id: iconsTest; IconsTest {} }
    Component { id: uiTest; UITest {} }

    TestCase {
        name: "PaintedWindows"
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

        function sameColor(actual, expected, tolerance) {
            const a = Qt.color(actual)
            const e = Qt.color(expected)
            const t = (tolerance === undefined ? 2 : tolerance) / 255
            return Math.abs(a.r - e.r) <= t && Math.abs(a.g - e.g) <= t && Math.abs(a.b - e.b) <= t
        }

        // The window's image and a reader of one item's pixels in it (grabImage crops by the
        // item's place in its parent, so it is used on the window's whole content only).
        function grabItem(item) {
            const image = grabImage(item.Window.window.contentItem)
            const origin = item.mapToItem(null, 0, 0)
            return { pixel: (x, y) => image.pixel(Math.round(origin.x + x), Math.round(origin.y + y)) }
        }

        // --- CustomRectangleTest ---

        function test_samples_data() {
            return [
                { tag: "Basic", id: "rect1", color: "#3498db", radius: [8, 8, 8, 8], borderWidth: 2,
                  borderColor: "#2c3e50", borderStyle: Qt.SolidLine, dashPattern: [] },
                { tag: "Rounded + Dash", id: "rect2", color: "#e74c3c", radius: [24, 24, 24, 24], borderWidth: 3,
                  borderColor: "#8b0000", borderStyle: Qt.DashLine, dashPattern: [6, 4] },
                { tag: "Mixed Radius", id: "rect3", color: "#27ae60", radius: [0, 24, 12, 24], borderWidth: 2,
                  borderColor: "#000000", borderStyle: Qt.SolidLine, dashPattern: [] }
            ]
        }

        function test_samples(data) {
            const win = open(customRectangleTest)
            const rect = find(win.contentItem, data.id)
            compare(rect.width, 200)
            compare(rect.height, 120)
            compare(String(rect.color), data.color)
            compare(rect.radius, data.radius)
            compare(rect.borderWidth, data.borderWidth)
            compare(String(rect.borderColor), data.borderColor)
            compare(rect.borderStyle, data.borderStyle)
            compare(rect.dashPattern, data.dashPattern)
            // The fill shows inside the border.
            const image = grabItem(rect)
            verify(sameColor(image.pixel(100, 60), data.color), "fill")
        }

        function test_samplesLeftToRight() {
            const win = open(customRectangleTest)
            const x = ["rect1", "rect2", "rect3"].map(n => find(win.contentItem, n).mapToItem(win.contentItem, 0, 0).x)
            verify(x[0] < x[1] && x[1] < x[2], x.join(","))
            compare(x[1] - x[0], 212)
        }

        function test_previewStart() {
            const win = open(customRectangleTest)
            const preview = find(win.contentItem, "previewRect")
            const group = find(win.contentItem, "previewGroup")
            compare(preview.width, 340)
            compare(preview.height, 280)
            compare(group.previewColor, "#3498db")
            compare(group.previewBorderColor, "#2c3e50")
            compare(String(preview.color), "#3498db")
            compare(String(preview.borderColor), "#2c3e50")
            compare(preview.borderWidth, 2)
            compare(preview.radius, [12, 12, 12, 12])
            compare(preview.borderStyle, Qt.SolidLine)
            compare(preview.dashPattern, [])
            compare(find(win.contentItem, "footerLabel").text,
                    "Notes: CustomRectangle is a QQuickPaintedItem — resizing or heavy animations may be costly.")
        }

        function test_previewFollowsControls() {
            const win = open(customRectangleTest)
            const preview = find(win.contentItem, "previewRect")
            find(win.contentItem, "r1").value = 3.4
            find(win.contentItem, "r2").value = 3.6
            find(win.contentItem, "r3").value = 64
            find(win.contentItem, "r4").value = 0
            compare(preview.radius, [3, 4, 64, 0], "corners rounded to whole numbers, in order")
            find(win.contentItem, "bw").value = 7.5
            compare(preview.borderWidth, 7.5)
            const style = find(win.contentItem, "borderStyleCombo")
            compare(style.model, ["Solid", "Dash"])
            style.currentIndex = 1
            compare(preview.borderStyle, Qt.DashLine)
            style.currentIndex = 0
            compare(preview.borderStyle, Qt.SolidLine)
        }

        function test_dashPattern_data() {
            return [
                { tag: "empty", text: "", expected: [] },
                { tag: "plain", text: "6,4", expected: [6, 4] },
                { tag: "blanks before numbers", text: " 6, 4", expected: [6, 4] },
                { tag: "one piece", text: "3", expected: [3] },
                { tag: "fractions", text: "2.5,1.25", expected: [2.5, 1.25] },
                { tag: "leading number of a piece", text: "5px,2x", expected: [5, 2] },
                { tag: "four pieces", text: "1,2,3,4", expected: [1, 2, 3, 4] }
            ]
        }

        function test_dashPattern(data) {
            const win = open(customRectangleTest)
            const field = find(win.contentItem, "dashPatternField")
            compare(field.placeholderText, "6,4")
            field.text = data.text
            compare(find(win.contentItem, "previewRect").dashPattern, data.expected)
            compare(win.parseDashPattern(data.text), data.expected)
        }

        function test_dashPatternPieceThatIsNoNumber() {
            const win = open(customRectangleTest)
            const pattern = win.parseDashPattern("4,x")
            compare(pattern.length, 2)
            compare(pattern[0], 4)
            verify(isNaN(pattern[1]), "passed on unchecked")
            // The item still paints with it.
            find(win.contentItem, "borderStyleCombo").currentIndex = 1
            find(win.contentItem, "dashPatternField").text = "4,x"
            const preview = find(win.contentItem, "previewRect")
            verify(isNaN(preview.dashPattern[1]))
            verify(waitForRendering(preview))
            verify(sameColor(grabItem(preview).pixel(170, 140), "#3498db"))
        }

        function test_colorFieldAppliesOnEnter_data() {
            return [
                { tag: "fill", field: "fillColorField", property: "previewColor", previewProperty: "color",
                  start: "#3498db" },
                { tag: "border", field: "borderColorField", property: "previewBorderColor",
                  previewProperty: "borderColor", start: "#2c3e50" }
            ]
        }

        function test_colorFieldAppliesOnEnter(data) {
            const win = open(customRectangleTest)
            const group = find(win.contentItem, "previewGroup")
            const preview = find(win.contentItem, "previewRect")
            const field = find(win.contentItem, data.field)
            compare(field.placeholderText, "#rrggbb")
            win.requestActivate()
            tryCompare(win, "active", true)
            field.forceActiveFocus()
            verify(field.activeFocus)
            keyClick(Qt.Key_NumberSign)
            for (const c of "ff8800")
                keyClick(c)
            compare(field.text, "#ff8800")
            compare(group[data.property], data.start, "nothing before Enter")
            // Leaving the field is no Enter either.
            find(win.contentItem, "dashPatternField").forceActiveFocus()
            compare(group[data.property], data.start)
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(group[data.property], "#ff8800")
            compare(String(preview[data.previewProperty]), "#ff8800")
        }

        function test_colorCombos_data() {
            return [
                { tag: "fill", combo: "fillColorCombo", property: "previewColor",
                  model: ["#3498db", "#e74c3c", "#27ae60", "#f1c40f", "#ffffff", "#000000"], index: 3 },
                { tag: "border", combo: "borderColorCombo", property: "previewBorderColor",
                  model: ["#2c3e50", "#8b0000", "black", "#444444", "#ffffff"], index: 2 }
            ]
        }

        function test_colorCombos(data) {
            const win = open(customRectangleTest)
            const combo = find(win.contentItem, data.combo)
            const group = find(win.contentItem, "previewGroup")
            compare(combo.model, data.model)
            compare(combo.currentIndex, 0)
            combo.currentIndex = data.index
            compare(group[data.property], data.model[data.index])
        }

        // A border is drawn from a rounded width of 1 on; the preview's left edge shows it.
        function test_borderGoneBelowHalfAPixel_data() {
            return [
                { tag: "2", width: 2, border: true },
                { tag: "0.6", width: 0.6, border: true },
                { tag: "0.49", width: 0.49, border: false },
                { tag: "0.2", width: 0.2, border: false },
                { tag: "0", width: 0, border: false }
            ]
        }

        function test_borderGoneBelowHalfAPixel(data) {
            const win = open(customRectangleTest)
            const preview = find(win.contentItem, "previewRect")
            find(win.contentItem, "r1").value = 0
            find(win.contentItem, "r4").value = 0
            find(win.contentItem, "bw").value = data.width
            compare(preview.borderWidth, data.width)
            waitForRendering(preview)
            const image = grabItem(preview)
            const edge = image.pixel(0, 140)
            if (data.border)
                verify(!sameColor(edge, "#3498db", 20), "border at the edge: " + edge)
            else
                verify(sameColor(edge, "#3498db"), "fill up to the edge: " + edge)
            verify(sameColor(image.pixel(170, 140), "#3498db"), "fill inside")
        }

        // --- QrCodeItemTest ---

        function test_qrStart() {
            const win = open(qrCodeItemTest)
            const qr = find(win.contentItem, "qr")
            const panel = find(win.contentItem, "panel")
            compare(qr.text, "Hello, Kelmor QR!")
            compare(find(win.contentItem, "input").placeholderText, "输入二维码文本...")
            compare(qr.size, 220)
            compare(qr.width, 220)
            compare(qr.height, 220)
            compare(String(qr.color), "#000000")
            compare(String(qr.bgColor), "#ffffff")
            compare(String(win.fg), "#000000")
            compare(String(win.bg), "#ffffff")
            compare(find(win.contentItem, "fgCombo").model, ["Black", "Blue", "Red", "Green", "Magenta"])
            compare(find(win.contentItem, "bgCombo").model, ["White", "Yellow", "Grey90"])
            const centre = qr.mapToItem(panel, qr.width / 2, qr.height / 2)
            fuzzyCompare(centre.x, panel.width / 2, 1)
            fuzzyCompare(centre.y, panel.height / 2, 1)
            compare(String(panel.color), "#f5f5f7")
            compare(panel.radius, 8)
            compare(panel.border.width, 1)
            compare(String(panel.border.color), "#dddddd")
            verify(!panel.clip)
        }

        function test_qrReset() {
            const win = open(qrCodeItemTest)
            const input = find(win.contentItem, "input")
            const qr = find(win.contentItem, "qr")
            input.text = "edited"
            compare(qr.text, "edited")
            mouseClick(find(win.contentItem, "resetButton"))
            compare(input.text, "Hello, Kelmor QR!")
            compare(qr.text, "Hello, Kelmor QR!")
        }

        function test_qrSizeHeld_data() {
            return [
                { tag: "below", value: 10, expected: 64 },
                { tag: "lowest", value: 64, expected: 64 },
                { tag: "inside", value: 300, expected: 300 },
                { tag: "highest", value: 512, expected: 512 },
                { tag: "above", value: 2000, expected: 512 }
            ]
        }

        function test_qrSizeHeld(data) {
            const win = open(qrCodeItemTest)
            const box = find(win.contentItem, "sizeBox")
            const qr = find(win.contentItem, "qr")
            verify(box.editable)
            box.value = data.value
            compare(box.value, data.expected)
            compare(qr.size, data.expected)
            compare(qr.width, data.expected)
            box.increase()
            compare(qr.size, Math.min(512, data.expected + 1))
        }

        function test_qrSizeTyped() {
            const win = open(qrCodeItemTest)
            const box = find(win.contentItem, "sizeBox")
            win.requestActivate()
            tryCompare(win, "active", true)
            box.contentItem.forceActiveFocus()
            box.contentItem.selectAll()
            for (const c of "999")
                keyClick(c)
            keyClick(Qt.Key_Return)
            compare(box.value, 512)
            compare(find(win.contentItem, "qr").size, 512)
        }

        function test_qrDrawsNoCode_data() {
            return [
                { tag: "empty text", text: "", code: false },
                { tag: "1025 characters", text: "k".repeat(1025), code: false },
                { tag: "default text", text: "Hello, Kelmor QR!", code: true }
            ]
        }

        // What the panel shows where the code would be.
        function test_qrDrawsNoCode(data) {
            const win = open(qrCodeItemTest)
            find(win.contentItem, "input").text = data.text
            const panel = find(win.contentItem, "panel")
            waitForRendering(panel)
            const qr = find(win.contentItem, "qr")
            const image = grabItem(qr)
            let dark = 0
            let light = 0
            for (let y = 0; y < qr.height; y += 5) {
                for (let x = 0; x < qr.width; x += 5) {
                    const p = image.pixel(x, y)
                    if (sameColor(p, "#000000", 10))
                        ++dark
                    else if (sameColor(p, "#ffffff", 3))
                        ++light
                    else
                        verify(sameColor(p, "#f5f5f7"), "panel colour where nothing is drawn: " + p)
                }
            }
            compare(dark > 0, data.code, "dark modules")
            compare(light > 0, data.code, "light modules")
        }

        function test_qrColourChoices_data() {
            return [
                { tag: "Black", combo: "fgCombo", property: "fg", index: 0, itemProperty: "color" },
                { tag: "Blue", combo: "fgCombo", property: "fg", index: 1, itemProperty: "color" },
                { tag: "Red", combo: "fgCombo", property: "fg", index: 2, itemProperty: "color" },
                { tag: "Green", combo: "fgCombo", property: "fg", index: 3, itemProperty: "color" },
                { tag: "Magenta", combo: "fgCombo", property: "fg", index: 4, itemProperty: "color" },
                { tag: "White", combo: "bgCombo", property: "bg", index: 0, itemProperty: "bgColor" },
                { tag: "Yellow", combo: "bgCombo", property: "bg", index: 1, itemProperty: "bgColor" },
                { tag: "Grey90", combo: "bgCombo", property: "bg", index: 2, itemProperty: "bgColor" }
            ]
        }

        function test_qrColourChoices(data) {
            const win = open(qrCodeItemTest)
            const combo = find(win.contentItem, data.combo)
            const qr = find(win.contentItem, "qr")
            const colours = data.combo === "fgCombo" ? win.fgColors : win.bgColors
            const start = String(win[data.property])
            combo.currentIndex = data.index
            compare(String(win[data.property]), start, "only a choice by the user changes the colour")
            combo.activated(data.index)
            compare(String(win[data.property]), String(Qt.color(colours[data.tag])))
            compare(String(qr[data.itemProperty]), String(win[data.property]))
            if (data.tag === "Black")
                compare(String(win.fg), "#000000")
            if (data.tag === "White")
                compare(String(win.bg), "#ffffff")
        }

        function test_qrColourChosenByMouse() {
            const win = open(qrCodeItemTest)
            const combo = find(win.contentItem, "fgCombo")
            mouseClick(combo)
            tryCompare(combo.popup, "opened", true)
            const delegate = combo.popup.contentItem.itemAtIndex(2)
            verify(delegate)
            mouseClick(delegate)
            tryCompare(combo.popup, "visible", false)
            compare(combo.currentText, "Red")
            compare(String(win.fg), String(Qt.color(win.fgColors["Red"])))
        }

        // --- IconsTest ---

        function test_iconList() {
            const win = open(iconsTest)
            compare(win.codeStart, 0xe700)
            compare(win.codeEnd, 0xf8b3)
            const list = win.iconList
            compare(list.length, 4532)
            compare(list[0].name, "U+E700")
            compare(list[0].code, 0xe700)
            compare(list[4531].name, "U+F8B3")
            compare(list[4531].code, 0xf8b3)
            compare(list[0x711].name, "U+EE11")
            for (let i = 1; i < list.length; ++i) {
                if (list[i].code !== list[i - 1].code + 1)
                    fail("codes rise by one at " + i)
            }
            compare(win.buildIconList().length, 4532)
            compare(win.iconChar(0xe711), "\ue711")
            compare(find(win.contentItem, "countLabel").text, "图标数量：4532")
            compare(find(win.contentItem, "titleLabel").text, "IconsDef 字体测试")
            tryCompare(find(win.contentItem, "fontStatusLabel"), "text", "字体已加载")
        }

        function cellTexts(grid, index) {
            grid.positionViewAtIndex(index, GridView.Contain)
            const cell = grid.itemAtIndex(index)
            verify(cell, "cell " + index)
            return [findChild(cell, "name").text, findChild(cell, "code").text, findChild(cell, "glyph").text]
        }

        function test_iconGridCells() {
            const win = open(iconsTest)
            const grid = find(win.contentItem, "grid")
            compare(grid.count, 4532)
            compare(grid.cellWidth, 216)
            compare(grid.cellHeight, 96)
            verify(grid.clip)
            compare(cellTexts(grid, 0), ["U+E700", "0xe700", "\ue700"])
            compare(cellTexts(grid, 4531), ["U+F8B3", "0xf8b3", "\uf8b3"])
            const cell = grid.itemAtIndex(4531)
            compare(cell.width, 200)
            compare(cell.height, 88)
            compare(findChild(cell, "glyph").font.pixelSize, 28)
            // Once the loader is ready the glyphs are drawn in the icon font itself.
            const loader = findChild(win, "fluentFont")
            verify(loader, "fluentFont")
            tryCompare(loader, "status", FontLoader.Ready)
            verify(loader.name !== "")
            compare(findChild(cell, "glyph").font.family, loader.name)
        }

        // --- UITest ---

        function columnWidths(win) {
            const row = find(win.contentItem, "row")
            const widths = []
            for (let i = 0; i < row.children.length; ++i) {
                const c = row.children[i]
                if (c instanceof Rectangle) {
                    compare(String(c.color), "#ff0000")
                    compare(c.height, win.height)
                    widths.push(c.width)
                }
            }
            return widths
        }

        function equalColumns(win) {
            const widths = columnWidths(win)
            compare(widths.length, 20)
            const spacing = find(win.contentItem, "row").spacing
            fuzzyCompare(widths.reduce((a, b) => a + b, 0) + 19 * spacing, win.width, 0.5)
            const smallest = Math.min.apply(null, widths)
            const largest = Math.max.apply(null, widths)
            verify(largest - smallest <= 1, "equal widths: " + widths.join(","))
        }

        function test_twentyEqualColumns_data() {
            return [
                { tag: "at start", width: 1024, height: 768 },
                { tag: "narrower", width: 700, height: 500 },
                { tag: "wider", width: 1500, height: 400 }
            ]
        }

        function test_twentyEqualColumns(data) {
            const win = open(uiTest)
            win.width = data.width
            win.height = data.height
            tryCompare(win.contentItem, "width", data.width)
            tryVerify(() => find(win.contentItem, "row").width === data.width)
            waitForRendering(win.contentItem)
            equalColumns(win)
        }
    }
}
