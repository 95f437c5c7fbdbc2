import QtQuick
import QtQuick.Controls
import QtTest
import Kelmor

// The settings window over the test's own settings folder: its buttons, the confirmed and
// the quick full clear, and the JSON export and import.
Item {
    id: root
    width: 200
    height: 200

    Component { id: settingsStoreTest; SettingsStoreTest {} }

    TestCase {
        name: "SettingsWindow"
        when: windowShown

        property var win: null

        function init() {
            failOnWarning(/.*/)
            SettingsStore.clear()
            win = createTemporaryObject(settingsStoreTest, root)
            verify(win)
            verify(waitForRendering(win.contentItem))
        }

        function find(name) {
            const item = findChild(win.contentItem, name)
            verify(item, name)
            return item
        }

        function press(name) {
            const button = find(name)
            button.clicked()
        }

        function statusLine() {
            return find("statusLabel").text
        }

        function jsonKeys(path) {
            const data = JSON.parse(Tools.readFile(path))
            return Object.keys(data).sort()
        }

        function keysOfStore(names) {
            return names.filter(k => SettingsStore.contains(k)).sort()
        }

        function test_start() {
            compare(win.title, "SettingsStore Test")
            compare(win.width, 900)
            compare(win.height, 680)
            compare(win.keyText, "demo/key")
            compare(win.valueText, "hello")
            compare(win.statusText, "Ready")
            compare(statusLine(), "Status: Ready")
            compare(win.loadedJson, "")
            verify(win.jsonPath.endsWith("/settings_store_test.json"), win.jsonPath)
            verify(!win.jsonPath.startsWith("file:"), "a local path")
            compare(find("jsonArea").placeholderText, "Use Save to JSON, then open the file to inspect contents.")
        }

        // Each row: the fields, then the buttons in order, then the status and the stored value.
        function test_buttons_data() {
            return [
                { tag: "Set", key: "demo/key", value: "hello", buttons: ["setButton"],
                  status: "setValue(demo/key)", stored: "hello" },
                { tag: "Set stores text", key: "a/b", value: "42", buttons: ["setButton"],
                  status: "setValue(a/b)", stored: "42" },
                { tag: "Get after Set", key: "demo/key", value: "hello", buttons: ["setButton", "getButton"],
                  status: "value(demo/key) -> hello", stored: "hello", shown: "hello" },
                { tag: "Get of a missing key", key: "demo/none", value: "x", buttons: ["getButton"],
                  status: "value(demo/none) -> <not set>", stored: undefined, shown: "<not set>" },
                { tag: "Set after a missing Get", key: "demo/none", value: "x", buttons: ["getButton", "setButton"],
                  status: "setValue(demo/none)", stored: "<not set>" },
                { tag: "Contains after Set", key: "demo/key", value: "v", buttons: ["setButton", "containsButton"],
                  status: "contains(demo/key) -> true", stored: "v" },
                { tag: "Contains of a missing key", key: "demo/key", value: "v", buttons: ["containsButton"],
                  status: "contains(demo/key) -> false", stored: undefined },
                { tag: "Remove", key: "demo/key", value: "v", buttons: ["setButton", "removeButton"],
                  status: "value(demo/key) -> <not set>", stored: undefined, shown: "<not set>" },
                { tag: "Contains after Remove", key: "demo/key", value: "v",
                  buttons: ["setButton", "removeButton", "containsButton"],
                  status: "contains(demo/key) -> false", stored: undefined },
                { tag: "Clear All", key: "demo/key", value: "v", buttons: ["setButton", "clearAllButton"],
                  status: "value(demo/key) -> <not set>", stored: undefined, shown: "<not set>" }
            ]
        }

        function test_buttons(data) {
            find("keyField").text = data.key
            compare(win.keyText, data.key)
            find("valueField").text = data.value
            compare(win.valueText, data.value)
            for (const b of data.buttons)
                press(b)
            compare(win.statusText, data.status)
            compare(statusLine(), "Status: " + data.status)
            if (data.stored === undefined)
                verify(!SettingsStore.contains(data.key))
            else
                compare(SettingsStore.value(data.key), data.stored)
            if (data.shown !== undefined) {
                compare(win.valueText, data.shown)
                compare(find("valueField").text, data.shown)
            }
        }

        function test_storedNumberShowsAsText() {
            SettingsStore.setValue("demo/key", 2.5)
            press("getButton")
            compare(win.valueText, "2.5")
            compare(win.statusText, "value(demo/key) -> 2.5")
        }

        function test_clearAllRemovesEveryKeyAtOnce() {
            SettingsStore.setValue("serial/portName", "/dev/ttyUSB0")
            SettingsStore.setValue("user/token", "t")
            SettingsStore.setValue("demo/key", "v")
            press("clearAllButton")
            compare(keysOfStore(["serial/portName", "user/token", "demo/key"]), [])
            verify(!win.clearAllDialog.visible, "no question first")
        }

        function test_confirmedClear_data() {
            return [
                { tag: "OK", accept: true },
                { tag: "Cancel", accept: false }
            ]
        }

        function test_confirmedClear(data) {
            SettingsStore.setValue("serial/portName", "/dev/ttyUSB0")
            SettingsStore.setValue("demo/key", "v")
            press("confirmClearButton")
            const dialog = win.clearAllDialog
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "确认清空")
            verify(dialog.modal)
            compare(dialog.closePolicy, Popup.CloseOnEscape)
            compare(dialog.standardButtons, Dialog.Ok | Dialog.Cancel)
            compare(keysOfStore(["serial/portName", "demo/key"]), ["demo/key", "serial/portName"], "nothing yet")
            compare(win.statusText, "Ready")
            if (data.accept)
                dialog.accept()
            else
                dialog.reject()
            tryCompare(dialog, "visible", false)
            if (data.accept) {
                compare(keysOfStore(["serial/portName", "demo/key"]), [])
                compare(win.statusText, "value(demo/key) -> <not set>")
            } else {
                compare(keysOfStore(["serial/portName", "demo/key"]), ["demo/key", "serial/portName"])
                compare(win.statusText, "Ready")
            }
        }

        function test_saveWritesEveryKey() {
            SettingsStore.setValue("serial/portName", "/dev/ttyUSB0")
            SettingsStore.setValue("demo/key", "hello")
            press("saveJsonButton")
            compare(win.statusText, "saveToJson ok -> " + win.jsonPath)
            compare(jsonKeys(win.jsonPath), ["demo/key", "serial/portName"])
            compare(JSON.parse(Tools.readFile(win.jsonPath))["serial/portName"], "/dev/ttyUSB0")
        }

        // Secrets live in the credential store; a value an older version left in the settings
        // stays out of the export all the same.
        function test_saveWritesNoSecret() {
            SettingsStore.setValue("user/token", "tok-left-behind")
            SettingsStore.setValue("login/password", "pw-left-behind")
            SettingsStore.setValue("user/nickName", "演示")
            press("saveJsonButton")
            compare(win.statusText, "saveToJson ok -> " + win.jsonPath)
            const text = Tools.readFile(win.jsonPath)
            compare(jsonKeys(win.jsonPath), ["user/nickName"])
            verify(text.indexOf("tok-left-behind") < 0)
            verify(text.indexOf("pw-left-behind") < 0)
        }

        function test_saveToUnwritablePath_data() {
            return [
                { tag: "missing folder", path: "/nonexistent-kelmor-folder/settings.json" },
                { tag: "a folder", path: "/" },
                { tag: "empty path", path: "" }
            ]
        }

        function test_saveToUnwritablePath(data) {
            SettingsStore.setValue("demo/key", "hello")
            find("pathField").text = data.path
            compare(win.jsonPath, data.path)
            press("saveJsonButton")
            compare(win.statusText, "saveToJson failed")
            compare(SettingsStore.value("demo/key"), "hello")
        }

        function test_loadReplaceAndMerge_data() {
            return [
                { tag: "replace", button: "replaceJsonButton",
                  keys: ["demo/key", "file/only"], values: { "demo/key": "from file", "file/only": "1" } },
                { tag: "merge", button: "mergeJsonButton",
                  keys: ["demo/key", "file/only", "store/only"],
                  values: { "demo/key": "from file", "file/only": "1", "store/only": "kept" } }
            ]
        }

        function test_loadReplaceAndMerge(data) {
            SettingsStore.setValue("demo/key", "from file")
            SettingsStore.setValue("file/only", "1")
            press("saveJsonButton")
            SettingsStore.clear()
            SettingsStore.setValue("demo/key", "from store")
            SettingsStore.setValue("store/only", "kept")
            press(data.button)
            compare(keysOfStore(["demo/key", "file/only", "store/only"]), data.keys)
            for (const k in data.values)
                compare(String(SettingsStore.value(k)), data.values[k], k)
            // The load's own line gives way to the value line at once.
            compare(win.statusText, "value(demo/key) -> from file")
            compare(win.valueText, "from file")
        }

        // Unreadable, empty and broken files are covered by the native window test, which
        // can write them.
        function test_missingFileChangesNothing_data() {
            return [
                { tag: "merge", button: "mergeJsonButton" },
                { tag: "replace", button: "replaceJsonButton" }
            ]
        }

        function test_missingFileChangesNothing(data) {
            find("pathField").text = win.jsonPath.replace("settings_store_test.json", "missing.json")
            SettingsStore.setValue("demo/key", "before")
            SettingsStore.setValue("other/key", "stays")
            press(data.button)
            compare(keysOfStore(["demo/key", "other/key"]), ["demo/key", "other/key"])
            compare(SettingsStore.value("demo/key"), "before")
            compare(win.statusText, "value(demo/key) -> before")
        }

        function test_preview() {
            press("saveJsonButton")
            // The test platform has no handler for files and says so.
            ignoreWarning(/does not support QPlatformServices::openDocument/)
            press("previewJsonButton")
            const s = win.statusText
            compare(s, "failed to open " + win.jsonPath)
        }
    }
}
