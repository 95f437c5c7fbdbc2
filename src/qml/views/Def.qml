pragma Singleton
import QtQml
import Kelmor

// Names of the settings keys, and the backend base URL.
QtObject {
    readonly property string serialPortName: "serial/portName"
    readonly property string serialBaudRate: "serial/baudRate"
    readonly property string homeScenarioKey: "home/scenarioKey"
    readonly property string userToken: "user/token"
    readonly property string userPhoneNumber: "user/phoneNumber"
    readonly property string userNickName: "user/nickName"
    readonly property string userAvatarUrl: "user/avatarUrl"
    readonly property string weightUnit: "scale/unit"
    readonly property string scaleDecimalPlaces: "scale/decimalPlaces"
    readonly property string scaleFullScaleKg: "scale/fullScaleKg"
    readonly property string scaleFilterStrength: "scale/filterStrength"
    readonly property string scaleSampleRate: "scale/sampleRate"
    readonly property string scaleUploadRateIndex: "scale/uploadRateIndex"
    readonly property string scaleDivisionValue: "scale/divisionValue"
    readonly property string scaleZeroTracking: "scale/zeroTracking"
    readonly property string scalePowerOnZero: "scale/powerOnZero"
    readonly property string scaleAutoUpload: "scale/autoUpload"

    // The build's default; the environment variable KELMOR_API_BASE_URL overrides it.
    readonly property string apiBaseUrl: Tools.apiBaseUrl
}
