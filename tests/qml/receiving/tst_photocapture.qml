import QtQuick
import QtQuick.Controls
import QtTest
import QtMultimedia
import Kelmor

// The panel with and without a camera (ctest runs this file once as it is and once with the
// project's test camera), and its path conversions on both kinds of platform.
TestCase {
    id: testCase
    name: "PhotoCapture"
    width: 820
    height: 340
    visible: true
    when: windowShown

    Component {
        id: panelComponent
        PhotoCapture {
            width: 800
            height: 320
        }
    }

    Component {
        id: mediaDevicesComponent
        MediaDevices {}
    }

    property bool cameraPresent: false
    // The first panel of the run; with a camera it stays until the end.
    property Item firstPanel: null

    function initTestCase() {
        // The camera framework starts once per process and reports then that this machine has
        // no sound server; that belongs to no test.
        createTemporaryObject(mediaDevicesComponent, testCase)
        // Only the first reader of the device list in a process sees the devices being found
        // (and signalled) from inside its read: here that is a panel, watched for warnings.
        failOnWarning(/.*/)
        firstPanel = panelComponent.createObject(testCase)
        verify(firstPanel)
        waitForRendering(firstPanel)
        tryVerify(() => firstPanel._sessionWanted)
        wait(300)
        cameraPresent = createTemporaryObject(mediaDevicesComponent, testCase).videoInputs.length > 0
        if (!cameraPresent) {
            firstPanel.destroy()
            firstPanel = null
        }
    }

    function init() {
        failOnWarning(/.*/)
    }

    function makePanel(props) {
        const panel = createTemporaryObject(panelComponent, testCase, props || {})
        verify(panel)
        waitForRendering(panel)
        return panel
    }

    function part(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }

    function test_withoutCamera() {
        if (cameraPresent)
            skip("runs where there is no camera")
        const panel = makePanel()
        // The camera is looked for after the first frame; give it every chance to come up.
        tryVerify(() => panel._sessionWanted)
        wait(300)
        verify(!panel._hasCamera)
        verify(!panel._sessionUp)
        verify(!panel._cameraRunning)
        verify(part(panel, "cameraNotice").visible)
        compare(part(panel, "cameraNotice").text, "未启用摄像头")
        compare(part(panel, "modeText").text, "摄像头预览")
        compare(part(panel, "captureButton").text, "拍照")
        verify(!part(panel, "captureButton").enabled)
        verify(!part(panel, "clearButton").enabled)
        verify(!part(panel, "permissionButton").visible)
        verify(!part(panel, "statusLine").visible)
        compare(panel.cameraStatusText, "")
        verify(!panel.hasCapturedPhoto)
        compare(String(panel.capturedPhotoUrl), "")
    }

    // Everything the camera brings up, from the device list to the running session, without a
    // single warning (the test fails on any). The camera run runs this test alone.
    function test_withCamera() {
        if (!cameraPresent)
            skip("needs a camera")
        const panel = firstPanel
        tryVerify(() => panel._cameraRunning, 15000)
        verify(panel._hasCamera)
        verify(panel._sessionUp)
        // The camera's frames reach the picture on screen.
        tryVerify(() => part(panel, "livePicture").sourceRect.width > 0, 5000)
        verify(part(panel, "captureButton").enabled)
        verify(!part(panel, "clearButton").enabled)
        verify(!part(panel, "cameraNotice").visible)
        verify(part(panel, "livePicture").visible)
        compare(panel.cameraStatusText, "")
        // Devices reported late, frames arriving: still within this test.
        wait(1000)
        verify(panel._cameraRunning)
    }

    function test_layout() {
        const panel = makePanel()
        const qr = part(panel, "qrPanel")
        compare(qr.width, 260)
        compare(part(panel, "qrBox").width, 200)
        compare(part(panel, "qrBox").height, 200)
        compare(part(panel, "qrCode").width, 180)
        compare(part(panel, "qrCode").height, 180)
        compare(part(panel, "qrCode").color, Qt.color("#111"))
        compare(part(panel, "modeTag").x, 10)
        compare(part(panel, "modeTag").y, 10)
        compare(part(panel, "modeTag").height, 28)
        compare(part(panel, "modeTag").width, part(panel, "modeText").implicitWidth + 18)
        compare(part(panel, "hintLine").text, "温馨提示：您可以通过手机扫描右侧的二维码上传照片")
        const preview = part(panel, "previewArea")
        compare(preview.color, Qt.color("#111"))
        verify(preview.clip)
    }

    function test_qrTextIsTheDeploymentSetting() {
        const panel = makePanel()
        verify(panel.qrText.length > 0)
        compare(part(panel, "qrCode").text, panel.qrText)
    }

    // Pixels of the code's colours and of the box's fill inside the box, inset by its corner
    // radius. TestCase.grabImage of a nested item crops at the wrong place on 6.4: the panel
    // is grabbed and the box found in it.
    function boxPixels(panel, box) {
        const image = grabImage(panel)
        const origin = box.mapToItem(panel, 0, 0)
        const counts = { plain: 0, dark: 0, light: 0, other: 0 }
        const plain = Qt.color("#F5F5F7")
        for (let y = 8; y < box.height - 8; ++y) {
            for (let x = 8; x < box.width - 8; ++x) {
                const pixel = image.pixel(Math.round(origin.x) + x, Math.round(origin.y) + y)
                if (Qt.colorEqual(pixel, plain))
                    ++counts.plain
                else if (Qt.colorEqual(pixel, "#111111"))
                    ++counts.dark
                else if (Qt.colorEqual(pixel, "white"))
                    ++counts.light
                else
                    ++counts.other
            }
        }
        return counts
    }

    function test_emptyQrTextLeavesThePlainBox() {
        const panel = makePanel({ qrText: "" })
        compare(part(panel, "qrCode").text, "")
        const box = part(panel, "qrBox")
        compare(box.color, Qt.color("#F5F5F7"))
        compare(box.border.color, Qt.color("#E0E0E0"))
        const counts = boxPixels(panel, box)
        compare(counts.dark, 0)
        compare(counts.light, 0)
        compare(counts.other, 0)
        compare(counts.plain, (box.width - 16) * (box.height - 16))
    }

    function test_qrTextPaintsModules() {
        // The same look at the box sees the code when there is one.
        const panel = makePanel()
        const counts = boxPixels(panel, part(panel, "qrBox"))
        verify(counts.dark > 0)
        verify(counts.light > 0)
    }

    function test_toLocalPath_data() {
        return [
            { tag: "windows url", windows: true, path: "file:///C:/Temp", result: "C:/Temp" },
            { tag: "windows bare drive path", windows: true, path: "/C:/x", result: "C:/x" },
            { tag: "windows plain path", windows: true, path: "C:/x", result: "C:/x" },
            { tag: "windows unix-like path", windows: true, path: "/tmp", result: "/tmp" },
            { tag: "windows two characters", windows: true, path: "/C", result: "/C" },
            { tag: "linux url", windows: false, path: "file:///tmp", result: "/tmp" },
            { tag: "linux drive-like path stays", windows: false, path: "/C:/x", result: "/C:/x" },
            { tag: "linux plain path", windows: false, path: "/home/a b/c.jpg", result: "/home/a b/c.jpg" },
            { tag: "empty", windows: false, path: "", result: "" },
            { tag: "null", windows: false, path: null, result: "" },
            { tag: "undefined", windows: true, path: undefined, result: "" },
            { tag: "escaped hash", windows: false, path: "file:///tmp/a%23b", result: "/tmp/a#b" },
            { tag: "escaped percent", windows: false, path: "file:///tmp/a%25b", result: "/tmp/a%b" },
            { tag: "escaped space", windows: false, path: "file:///tmp/a%20b", result: "/tmp/a b" },
            { tag: "escaped question mark", windows: false, path: "file:///tmp/a%3Fb", result: "/tmp/a?b" },
            { tag: "escaped chinese", windows: false, path: "file:///tmp/%E7%85%A7%E7%89%87", result: "/tmp/照片" },
            { tag: "escaped percent code stays one", windows: false, path: "file:///tmp/a%2523", result: "/tmp/a%23" },
            { tag: "windows escaped", windows: true, path: "file:///C:/My%20Temp/a%23b", result: "C:/My Temp/a#b" }
        ]
    }

    function test_toLocalPath(data) {
        const panel = makePanel({ _windowsPaths: data.windows })
        compare(panel.toLocalPath(data.path), data.result)
    }

    function test_toLocalPathTakesUrls() {
        const panel = makePanel({ _windowsPaths: false })
        compare(panel.toLocalPath(Qt.resolvedUrl("file:///tmp/a.jpg")), "/tmp/a.jpg")
    }

    // Holds a URL as the panel's own URL property does.
    property url probeUrl

    // The folder as the platform names it: a URL whose escapes give the real name.
    function test_toLocalPathOfTheFolderLocation_data() {
        return [
            { tag: "hash", folder: "/tmp/a#b" },
            { tag: "percent", folder: "/tmp/a%b" },
            { tag: "percent code", folder: "/tmp/a%23b" },
            { tag: "space", folder: "/tmp/a b" },
            { tag: "chinese", folder: "/tmp/照片 目录" },
            { tag: "all of them", folder: "/tmp/a#b%c d/照片%20" }
        ]
    }

    function test_toLocalPathOfTheFolderLocation(data) {
        const panel = makePanel({ _windowsPaths: false })
        compare(panel.toLocalPath(Tools.getUrlByFilePath(data.folder)), data.folder)
        // And back: the URL of a file saved there names that same file.
        const file = data.folder + "/x.jpg"
        probeUrl = panel.toFileUrl(file)
        compare(Tools.toLocalPath(probeUrl), file)
        compare(panel.toLocalPath(probeUrl), file)
    }

    function test_toFileUrl_data() {
        return [
            { tag: "windows", windows: true, path: "C:/a.jpg", result: "file:///C:/a.jpg" },
            { tag: "linux", windows: false, path: "/tmp/a.jpg", result: "file:///tmp/a.jpg" },
            { tag: "already a url (linux)", windows: false, path: "file:///tmp/a.jpg", result: "file:///tmp/a.jpg" },
            { tag: "already a url (windows)", windows: true, path: "file:///C:/a.jpg", result: "file:///C:/a.jpg" },
            { tag: "empty", windows: true, path: "", result: "" },
            { tag: "null", windows: false, path: null, result: "" },
            { tag: "hash, percent and question mark", windows: false, path: "/tmp/a#b%c?d.jpg", result: "file:///tmp/a%23b%25c%3Fd.jpg" },
            { tag: "space and chinese stay", windows: false, path: "/tmp/a b/照片.jpg", result: "file:///tmp/a b/照片.jpg" },
            { tag: "windows hash", windows: true, path: "C:/a#b.jpg", result: "file:///C:/a%23b.jpg" }
        ]
    }

    function test_toFileUrl(data) {
        const panel = makePanel({ _windowsPaths: data.windows })
        compare(panel.toFileUrl(data.path), data.result)
    }

    function test_theRunningPlatformsForm() {
        const panel = makePanel()
        compare(panel._windowsPaths, Tools.isWin())
    }

    // A picture file that exists, standing in for a saved photo.
    readonly property string savedFile: String(Qt.resolvedUrl("../../../src/qml/image/btn_close_normal.png")).substring(7)

    function test_savedPhotoIsShown() {
        const panel = makePanel({ _windowsPaths: false })
        panel.cameraStatusText = "earlier error"
        panel._photoSaved(savedFile)
        verify(panel.hasCapturedPhoto)
        compare(String(panel.capturedPhotoUrl), "file://" + savedFile)
        compare(panel.cameraStatusText, "")
        compare(part(panel, "modeText").text, "静态照片")
        compare(part(panel, "captureButton").text, "重拍")
        verify(part(panel, "clearButton").enabled)
        verify(!part(panel, "cameraNotice").visible)
        verify(part(panel, "capturedPhoto").visible)
        const live = findChild(panel, "livePicture")
        verify(!live || !live.visible)
        // The photo is read afresh, never from the image cache.
        verify(!part(panel, "capturedPhoto").cache)

        mouseClick(part(panel, "clearButton"))
        verify(!panel.hasCapturedPhoto)
        compare(String(panel.capturedPhotoUrl), "")
        compare(part(panel, "modeText").text, "摄像头预览")
        verify(!part(panel, "clearButton").enabled)
    }

    function test_statusLine() {
        const panel = makePanel()
        const line = part(panel, "statusLine")
        panel.cameraStatusText = "Could not capture in stopped state"
        verify(line.visible)
        compare(line.text, panel.cameraStatusText)
        compare(line.horizontalAlignment, Text.AlignRight)
        compare(line.elide, Text.ElideRight)
        panel.cameraStatusText = "很长的错误文字".repeat(20)
        tryVerify(() => line.width <= 260 && line.truncated)
        // "清除" empties it, as a saved photo does.
        panel._photoSaved(savedFile)
        compare(panel.cameraStatusText, "")
        panel.cameraStatusText = "again"
        mouseClick(part(panel, "clearButton"))
        compare(panel.cameraStatusText, "")
        verify(!line.visible)
    }

    function test_permissionNoticeWithoutPermission() {
        const panel = makePanel({ cameraPermissionGranted: false })
        compare(part(panel, "cameraNotice").text, "请授予相机权限")
        verify(part(panel, "cameraNotice").visible)
    }
}
