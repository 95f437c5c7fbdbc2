import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtMultimedia
import Qt.labs.platform as Platform
import Kelmor

// Camera panel of the receiving page: the default camera's live picture, still photos taken
// into files, the last photo shown until it is cleared or retaken, and the deployment's QR
// code beside it.
Rectangle {
    id: root
    objectName: "photoCapture"

    property string qrText: captureSupport.qrText
    property bool hasCapturedPhoto: false
    property url capturedPhotoUrl: ""
    property string cameraStatusText: ""
    property bool isAndroid: Qt.platform.os === "android"
    property bool cameraPermissionGranted: isAndroid ? AndroidPermissions.cameraGranted : true

    // Drive letters ("C:/...") take a third slash in file URLs.
    property bool _windowsPaths: Tools.isWin()
    readonly property bool _cameraRunning: cameraSession.running

    function toLocalPath(path) {
        if (path === undefined || path === null)
            return ""
        let text = String(path)
        if (text.length === 0)
            return ""
        // A file URL carries its path with escapes ("%23" for "#", "%20" for a space): decoded
        // as a URL, it gives the folder's real name.
        if (text.startsWith("file://"))
            text = Tools.toLocalPath(text)
        if (_windowsPaths && text.length > 2 && text.charAt(0) === "/" && text.charAt(2) === ":")
            text = text.substring(1)
        return text
    }

    function toFileUrl(path) {
        if (path === undefined || path === null)
            return ""
        const text = String(path)
        if (text.length === 0)
            return ""
        if (text.startsWith("file://"))
            return text
        // What a URL would read as an escape, a query or a fragment stays part of the path.
        const escaped = text.replace(/%/g, "%25").replace(/#/g, "%23").replace(/\?/g, "%3F")
        return (_windowsPaths ? "file:///" : "file://") + escaped
    }

    function _baseFolder() {
        const locations = [Platform.StandardPaths.TempLocation, Platform.StandardPaths.PicturesLocation,
                           Platform.StandardPaths.HomeLocation]
        for (let i = 0; i < locations.length; ++i) {
            const location = String(Platform.StandardPaths.writableLocation(locations[i]))
            if (location.length > 0)
                return location
        }
        return ""
    }

    function capturePhoto() {
        const folder = captureSupport.prepareFolder(toLocalPath(_baseFolder()))
        if (folder.length === 0) {
            cameraStatusText = "照片目录不可用"
            return
        }
        const filePath = folder + "/kelmor_capture_" + Date.now() + ".jpg"
        cameraStatusText = ""
        cameraSession.captureToFile(filePath)
    }

    // Any saved capture is shown, whichever request it answers.
    function _photoSaved(fileName) {
        capturedPhotoUrl = toFileUrl(String(fileName))
        hasCapturedPhoto = true
        cameraStatusText = ""
    }

    function _clearPhoto() {
        hasCapturedPhoto = false
        capturedPhotoUrl = ""
    }

    function _clearPressed() {
        _clearPhoto()
        cameraStatusText = ""
    }

    Layout.margins: 10
    color: Material.dialogColor
    radius: 8
    border.width: 1
    border.color: Material.dividerColor

    PhotoCaptureSupport {
        id: captureSupport
    }

    // The live picture and the camera session come after the page's first frame: reading the
    // devices and setting up the camera pipeline take longer than the rest of the page.
    property bool _sessionWanted: false
    readonly property bool _sessionUp: cameraSession.live
    // Without a camera device Qt runs a test picture in its place: then nothing is started.
    // Kept by hand, not bound: the first read of the device list finds the devices and
    // signals the change from inside that read, which a binding takes for a loop.
    property bool _hasCamera: false

    function _updateHasCamera() {
        _hasCamera = devices.item !== null && devices.item.videoInputs.length > 0
    }

    Loader {
        id: devices
        active: root._sessionWanted
        sourceComponent: MediaDevices {
            onVideoInputsChanged: Qt.callLater(root._updateHasCamera)
        }
        onLoaded: root._updateHasCamera()
    }

    Connections {
        target: root.Window.window
        enabled: !root._sessionWanted
        function onFrameSwapped() {
            // Not while the page stack moves: setting up the devices would stop the slide.
            if (Router.stackView && Router.stackView.busy) {
                root.Window.window.update()
                return
            }
            root._sessionWanted = true
        }
    }

    // The camera session outlives the panel as long as Qt needs to stop its camera safely:
    // the panel can go at any moment, while the camera starts or runs.
    CameraSession {
        id: cameraSession
        objectName: "cameraSession"
        wanted: root._hasCamera && livePicture.item !== null
        cameraActive: root.cameraPermissionGranted
        videoSink: livePicture.item !== null ? livePicture.item.videoSink : null
        onRunningChanged: {
            if (running)
                root.cameraStatusText = ""
        }
        onCameraErrorOccurred: (error, errorString) => root.cameraStatusText = errorString
        onImageSaved: (requestId, fileName) => root._photoSaved(fileName)
        onImageErrorOccurred: (requestId, error, errorString) => root.cameraStatusText = errorString
    }

    Connections {
        target: AndroidPermissions
        function onCameraPermissionResult(granted, errorString) {
            if (!granted)
                root.cameraStatusText = errorString
        }
    }

    Component.onCompleted: {
        if (isAndroid)
            AndroidPermissions.ensureCameraPermission()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 8

                Rectangle {
                    id: previewArea
                    objectName: "previewArea"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    color: "#111"
                    radius: 8
                    border.width: 1
                    border.color: root.Material.dividerColor
                    clip: true

                    Loader {
                        id: livePicture
                        anchors.fill: parent
                        active: root._hasCamera
                        visible: !root.hasCapturedPhoto
                        sourceComponent: VideoOutput {
                            objectName: "livePicture"
                            fillMode: VideoOutput.PreserveAspectCrop
                        }
                    }

                    Image {
                        objectName: "capturedPhoto"
                        anchors.fill: parent
                        fillMode: Image.PreserveAspectCrop
                        cache: false
                        asynchronous: true
                        source: root.capturedPhotoUrl
                        visible: root.hasCapturedPhoto
                    }

                    Rectangle {
                        objectName: "modeTag"
                        x: 10
                        y: 10
                        height: 28
                        width: modeText.implicitWidth + 18
                        radius: 6
                        color: "#66000000"
                        border.width: 1
                        border.color: "#22FFFFFF"

                        Text {
                            id: modeText
                            objectName: "modeText"
                            anchors.centerIn: parent
                            text: root.hasCapturedPhoto ? "静态照片" : "摄像头预览"
                            color: "white"
                            font.pixelSize: 12
                        }
                    }

                    Text {
                        objectName: "cameraNotice"
                        anchors.centerIn: parent
                        visible: !root._cameraRunning && !root.hasCapturedPhoto
                        text: root.cameraPermissionGranted ? "未启用摄像头" : "请授予相机权限"
                        font.pixelSize: 14
                        color: "#CCFFFFFF"
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10

                    Button {
                        objectName: "permissionButton"
                        visible: root.isAndroid && !AndroidPermissions.cameraGranted
                        text: "授权"
                        Material.background: Material.color(Material.Orange)
                        Material.foreground: "white"
                        onClicked: AndroidPermissions.ensureCameraPermission()
                    }
                    Button {
                        objectName: "captureButton"
                        enabled: root._cameraRunning
                        text: root.hasCapturedPhoto ? "重拍" : "拍照"
                        Material.background: Material.primary
                        Material.foreground: "white"
                        onClicked: {
                            root._clearPhoto()
                            root.capturePhoto()
                        }
                    }
                    Button {
                        objectName: "clearButton"
                        enabled: root.hasCapturedPhoto
                        text: "清除"
                        onClicked: root._clearPressed()
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "statusLine"
                        textFormat: Text.PlainText
                        Layout.maximumWidth: 260
                        visible: root.cameraStatusText.length > 0
                        text: root.cameraStatusText
                        color: root.Material.color(Material.Red)
                        horizontalAlignment: Text.AlignRight
                        elide: Text.ElideRight
                    }
                }
            }

            Rectangle {
                objectName: "qrPanel"
                Layout.preferredWidth: 260
                Layout.fillHeight: true
                color: "#FFFFFF"
                radius: 8
                border.width: 1
                border.color: root.Material.dividerColor

                Item {
                    anchors.fill: parent
                    anchors.margins: 12

                    Rectangle {
                        objectName: "qrBox"
                        anchors.centerIn: parent
                        width: 200
                        height: 200
                        color: "#F5F5F7"
                        radius: 8
                        border.width: 1
                        border.color: "#E0E0E0"
                        clip: true

                        QrCodeItem {
                            objectName: "qrCode"
                            anchors.centerIn: parent
                            text: root.qrText
                            size: 180
                            color: "#111"
                            bgColor: "white"
                        }
                    }
                }
            }
        }

        Text {
            objectName: "hintLine"
            Layout.fillWidth: true
            text: "温馨提示：您可以通过手机扫描右侧的二维码上传照片"
            font.pixelSize: 12
            color: root.Material.hintTextColor
            wrapMode: Text.WordWrap
        }
    }
}
