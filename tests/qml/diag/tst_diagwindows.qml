import QtQuick
import QtTest
import Kelmor

// Every diagnostic window of the keypads, the painted items, the icon font and the bare
// layout: created without a warning, shown at once, at its size and with its title.
Item {
    id: root
    width: 200
    height: 200

    Component { id: numericKeypadTest; NumericKeypadTest {} }
    Component { id: numericKeypadPopupTest; NumericKeypadPopupTest {} }
    Component { id: alphabetKeyboardTest; AlphabetKeyboardTest {} }
    Component { id: alphabetKeyboardPopupTest; AlphabetKeyboardPopupTest {} }
    Component { id: customRectangleTest; CustomRectangleTest {} }
    Component { id: qrCodeItemTest; QrCodeItemTest {} }
    Component { id: iconsTest; IconsTest {} }
    Component { id: uiTest; UITest {} }

    TestCase {
        name: "DiagWindows"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function test_window_data() {
            return [
                { tag: "NumericKeypadTest", component: numericKeypadTest, width: 420, height: 720,
                  title: "NumericKeypad Test" },
                { tag: "NumericKeypadPopupTest", component: numericKeypadPopupTest, width: 520, height: 760,
                  title: "NumericKeypadPopup Test" },
                { tag: "AlphabetKeyboardTest", component: alphabetKeyboardTest, width: 760, height: 520,
                  title: "AlphabetKeyboard Test" },
                { tag: "AlphabetKeyboardPopupTest", component: alphabetKeyboardPopupTest, width: 760, height: 520,
                  title: "AlphabetKeyboardPopup Test" },
                { tag: "CustomRectangleTest", component: customRectangleTest, width: 900, height: 700,
                  title: "CustomRectangle Test" },
                { tag: "QrCodeItemTest", component: qrCodeItemTest, width: 720, height: 480,
                  title: "QrCodeItem Test" },
                { tag: "IconsTest", component: iconsTest, width: 1280, height: 800, title: "" },
                { tag: "UITest", component: uiTest, width: 1024, height: 768, title: "GroupBox 示例" }
            ]
        }

        function test_window(data) {
            const win = createTemporaryObject(data.component, root)
            verify(win)
            verify(win.visible, "visible from its creation on")
            compare(win.width, data.width)
            compare(win.height, data.height)
            compare(win.title, data.title)
            verify(waitForRendering(win.contentItem))
            compare(win.contentItem.width, data.width)
            compare(win.contentItem.height, data.height)
        }
    }
}
