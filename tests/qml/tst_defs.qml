import QtQuick
import QtTest
import Kelmor

TestCase {
    name: "Defs"

    function initTestCase() {
        failOnWarning(/.*/)
    }

    function test_settingsKeys_data() {
        return [
            { tag: "serialPortName", key: "serial/portName" },
            { tag: "serialBaudRate", key: "serial/baudRate" },
            { tag: "homeScenarioKey", key: "home/scenarioKey" },
            { tag: "userToken", key: "user/token" },
            { tag: "userPhoneNumber", key: "user/phoneNumber" },
            { tag: "userNickName", key: "user/nickName" },
            { tag: "userAvatarUrl", key: "user/avatarUrl" },
            { tag: "weightUnit", key: "scale/unit" },
            { tag: "scaleDecimalPlaces", key: "scale/decimalPlaces" },
            { tag: "scaleFullScaleKg", key: "scale/fullScaleKg" },
            { tag: "scaleFilterStrength", key: "scale/filterStrength" },
            { tag: "scaleSampleRate", key: "scale/sampleRate" },
            { tag: "scaleUploadRateIndex", key: "scale/uploadRateIndex" },
            { tag: "scaleDivisionValue", key: "scale/divisionValue" },
            { tag: "scaleZeroTracking", key: "scale/zeroTracking" },
            { tag: "scalePowerOnZero", key: "scale/powerOnZero" },
            { tag: "scaleAutoUpload", key: "scale/autoUpload" }
        ]
    }

    function test_settingsKeys(data) {
        compare(Def[data.tag], data.key)
    }

    function test_apiBaseUrl() {
        // The test runs without KELMOR_API_BASE_URL, so the build's default shows.
        verify(/^https:\/\/[^\/:]+:8001\/v1$/.test(Def.apiBaseUrl), Def.apiBaseUrl)
        compare(Def.apiBaseUrl, Tools.apiBaseUrl)
    }

    function test_iconCodePoints_data() {
        return [
            { tag: "BackSpaceQWERTY", code: 0xe750 },
            { tag: "BackToWindow", code: 0xe73f },
            { tag: "ChromeClose", code: 0xe8bb },
            { tag: "Cancel", code: 0xe711 },
            { tag: "Phone", code: 0xe717 },
            { tag: "Lock", code: 0xe72e },
            { tag: "View", code: 0xe890 },
            { tag: "Hide", code: 0xed1a },
            { tag: "ChromeBackMirrored", code: 0xea47 },
            { tag: "GlobalNavButton", code: 0xe700 },
            { tag: "ClickedOutLoudSolidBold", code: 0xf8b3 },
            { tag: "TypeIcon", code: 0xe97c }
        ]
    }

    function test_iconCodePoints(data) {
        compare(IconsDef.Type[data.tag], data.code)
    }

    function test_enumStaysReachable() {
        verify(IconsDef.Type !== undefined)
        compare(IconsDef.Type.ChromeClose, 0xe8bb)
        compare(IconsDef.Type.Type, undefined)
    }
}
