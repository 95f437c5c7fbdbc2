import QtQuick
import QtTest
import Kelmor

TestCase {
    name: "SettingsStoreFromScript"

    property var seen: []

    Connections {
        target: SettingsStore
        function onValueChanged(key, value) {
            seen.push([key, value])
        }
    }

    function init() {
        failOnWarning(/.*/)
        SettingsStore.clear()
        seen = []
    }

    function test_omittedDefaultIsUndefined() {
        compare(SettingsStore.value(Def.userToken), undefined)
        compare(SettingsStore.value(Def.userToken, ""), "")
        verify(!SettingsStore.contains(Def.userToken))
    }

    function test_writesAndRemovalsReachListeners() {
        SettingsStore.setValue(Def.userNickName, "称重员")
        SettingsStore.remove(Def.userNickName)
        SettingsStore.clear()
        compare(seen.length, 3)
        compare(seen[0][0], "user/nickName")
        compare(seen[0][1], "称重员")
        compare(seen[1][0], "user/nickName")
        compare(seen[1][1], undefined)
        compare(seen[2][0], "")
        compare(seen[2][1], undefined)
    }

    function test_scriptObjectsAreStorable() {
        SettingsStore.setValue("test/list", [1, "two"])
        SettingsStore.setValue("test/map", { "a": 1 })
        compare(SettingsStore.value("test/list").length, 2)
        compare(SettingsStore.value("test/list")[1], "two")
        compare(SettingsStore.value("test/map").a, 1)
    }
}
