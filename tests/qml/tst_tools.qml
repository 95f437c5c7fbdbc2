import QtQuick
import QtTest
import Kelmor

TestCase {
    name: "ToolsFromScript"

    function init() {
        failOnWarning(/.*/)
    }

    // Cleared by the engine once the object it holds is destroyed.
    property QtObject victim: null

    function test_deleteLaterWithoutAnObjectSparesTheSingleton() {
        victim = Qt.createQmlObject("import QtQml; QtObject {}", this)
        Tools.deleteLater()
        Tools.deleteLater(null)
        Tools.deleteLater(undefined)
        Tools.deleteLater(victim)
        tryVerify(() => victim === null)
        compare(Tools.md5("abc"), "900150983cd24fb0d6963f7d28e17f72")
    }

    function test_scriptValues() {
        compare(Tools.withOpacity("red", 0.5).a, 128 / 255)
        compare(Tools.uuid().length, 32)
        compare(Tools.fromBase64(Tools.toBase64("称重")), "称重")
        verify(!Tools.removeDir(""))
    }
}
