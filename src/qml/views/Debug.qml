import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelmor

// A console floating above every page that shows request blocks and serial traffic while
// it is shown and not paused. The overlay itself takes no input: presses that miss the
// panel's controls reach the page beneath.
Item {
    id: root
    objectName: "debugOverlay"

    visible: false
    property bool paused: false
    property int maxChars: 200000
    property bool autoScroll: true

    readonly property int _edgeMargin: 24
    readonly property int _minPanelWidth: 320
    readonly property int _minPanelHeight: 220
    readonly property int _preferredPanelWidth: 800
    readonly property int _maxPanelHeight: 400
    property bool _posInited: false

    function iconChar(code) {
        return String.fromCharCode(code)
    }

    function append(text) {
        if (!root.visible || root.paused)
            return
        _appendText(text)
    }

    function clear() {
        logArea.text = ""
        root._largeAssigned = false
        root._loggedLength = 0
    }

    // The log is edited in place (copied once only, as it grows long: see _setLargeText), and
    // past the cap its oldest characters go, so that it holds exactly the newest maxChars.
    function _appendText(entry) {
        if (entry === null || entry === undefined)
            return
        const piece = String(entry)
        if (piece.length === 0)
            return
        let length = logArea.length
        // A text changed by anything but an entry starts over.
        if (length !== root._loggedLength)
            root._largeAssigned = false
        const separate = length > 0 && logArea.getText(length - 1, length) !== "\n"
        const added = separate ? "\n" + piece : piece
        if (!root._largeAssigned && length + added.length > root._largeLog) {
            root._setLargeText(logArea.text + added)
            root._largeAssigned = true
        } else {
            logArea.insert(length, added)
        }
        length = logArea.length
        if (root.maxChars > 0 && length > root.maxChars) {
            logArea.remove(0, length - root.maxChars)
            length = logArea.length
        }
        root._loggedLength = length
        if (root.autoScroll) {
            logArea.cursorPosition = length
            Qt.callLater(root._scrollToEnd)
        }
    }

    // The toolkit's text area builds the glyphs of only the lines near its view when its text
    // is assigned with more than this many characters, and of every line otherwise; an edit
    // in place leaves that choice as it was, and every entry then costs the whole log's lines.
    readonly property int _largeLog: 10000
    // Whether the text has been assigned past _largeLog since the last clear; the text's
    // length after the last entry.
    property bool _largeAssigned: false
    property int _loggedLength: 0

    // Assigns the text once, as the log grows past that size, and keeps the selection (with
    // its direction), the caret and the view where they were.
    function _setLargeText(text) {
        const flick = logScroll.contentItem
        const viewX = flick ? flick.contentX : 0
        const viewY = flick ? flick.contentY : 0
        const caret = logArea.cursorPosition
        const anchor = caret === logArea.selectionStart ? logArea.selectionEnd : logArea.selectionStart
        logArea.text = text
        if (anchor !== caret)
            logArea.select(anchor, caret)
        else
            logArea.cursorPosition = caret
        if (flick) {
            flick.contentX = viewX
            flick.contentY = viewY
        }
    }

    function _scrollToEnd() {
        const flick = logScroll.contentItem
        if (!flick)
            return
        if (flick.contentHeight > flick.height)
            flick.contentY = flick.contentHeight - flick.height
        // Sideways, the view shows the newest line from its start whenever the caret fits:
        // an earlier long line must not leave the view scrolled to the right.
        const caretRight = logArea.cursorRectangle.x + logArea.cursorRectangle.width
        flick.contentX = Math.max(0, caretRight - flick.width)
    }

    function _clamp(v, lo, hi) {
        return Math.max(lo, Math.min(hi, v))
    }

    function _maxX() {
        return Math.max(_edgeMargin, root.width - panel.width - _edgeMargin)
    }

    function _maxY() {
        return Math.max(_edgeMargin, root.height - panel.height - _edgeMargin)
    }

    function _ensureDefaultPosition() {
        if (root._posInited || root.width <= 0 || root.height <= 0)
            return
        panel.x = _clamp(root.width - panel.width - _edgeMargin, _edgeMargin, _maxX())
        panel.y = _clamp(72, _edgeMargin, _maxY())
        root._posInited = true
    }

    function _clampPanelIntoBounds() {
        if (!root._posInited)
            return
        panel.x = _clamp(panel.x, _edgeMargin, _maxX())
        panel.y = _clamp(panel.y, _edgeMargin, _maxY())
    }

    onVisibleChanged: {
        if (visible)
            Qt.callLater(root._ensureDefaultPosition)
    }
    onWidthChanged: Qt.callLater(root._clampPanelIntoBounds)
    onHeightChanged: Qt.callLater(root._clampPanelIntoBounds)

    // Serial lines of whichever manager the home page has published; none while it is null.
    Connections {
        target: Router.serialPortManager
        ignoreUnknownSignals: true
        function onDebugLog(text) {
            root.append(text)
        }
    }

    // A title-bar button: a caption, or one glyph of the icon font.
    component ConsoleButton: Button {
        id: control

        property color pressedColor: Qt.rgba(1, 1, 1, 0.10)
        property string glyph: ""
        property string glyphFamily: ""

        padding: 0
        implicitWidth: Math.max(28, label.implicitWidth + 20)
        implicitHeight: 24

        background: Rectangle {
            radius: 6
            color: control.pressed ? control.pressedColor : Qt.rgba(1, 1, 1, 0.06)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.10)
        }

        contentItem: Text {
            id: label
            text: control.glyph.length > 0 ? control.glyph : control.text
            font.family: control.glyph.length > 0 ? control.glyphFamily : ""
            font.pixelSize: control.glyph.length > 0 ? 13 : 12
            font.bold: true
            color: control.glyph.length > 0 ? Qt.rgba(1, 1, 1, 0.85) : Qt.rgba(1, 1, 1, 0.80)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    FontLoader {
        id: iconFont
        source: "../font/icons.ttf"
    }

    Rectangle {
        id: panel
        objectName: "debugPanel"
        visible: root._posInited
        width: Math.min(root._preferredPanelWidth, Math.max(root._minPanelWidth, root.width - 2 * root._edgeMargin))
        height: Math.min(root._maxPanelHeight, Math.max(root._minPanelHeight, root.height - 2 * root._edgeMargin))
        radius: 10
        color: Qt.rgba(0, 0, 0, 0.82)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.10)

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8

            Rectangle {
                id: titleBar
                objectName: "debugTitleBar"
                Layout.fillWidth: true
                Layout.preferredHeight: 34
                radius: 8
                color: Qt.rgba(1, 1, 1, 0.06)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.08)

                MouseArea {
                    id: dragArea
                    objectName: "debugDragArea"
                    anchors.fill: parent
                    drag.target: panel
                    drag.axis: Drag.XAndYAxis
                    drag.minimumX: root._edgeMargin
                    drag.maximumX: root._maxX()
                    drag.minimumY: root._edgeMargin
                    drag.maximumY: root._maxY()
                    drag.threshold: 0
                }

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 6
                    spacing: 8

                    Text {
                        objectName: "debugTitle"
                        Layout.fillWidth: true
                        text: "调试控制台"
                        color: Qt.rgba(1, 1, 1, 0.88)
                        font.pixelSize: 13
                        font.bold: true
                        elide: Text.ElideRight
                    }

                    ConsoleButton {
                        objectName: "debugClearButton"
                        text: "清空"
                        onClicked: root.clear()
                    }

                    ConsoleButton {
                        objectName: "debugPauseButton"
                        text: root.paused ? "恢复" : "暂停"
                        onClicked: root.paused = !root.paused
                    }

                    ConsoleButton {
                        objectName: "debugCloseButton"
                        pressedColor: Qt.rgba(1, 0.25, 0.25, 0.25)
                        text: ""
                        glyph: root.iconChar(0xE8BB)
                        glyphFamily: iconFont.status === FontLoader.Ready ? iconFont.name : ""
                        onClicked: root.visible = false
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.45)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.10)
                clip: true

                ScrollView {
                    id: logScroll
                    objectName: "debugLogScroll"
                    anchors.fill: parent
                    anchors.margins: 8
                    clip: true
                    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                    ScrollBar.vertical.policy: ScrollBar.AlwaysOff

                    TextArea {
                        id: logArea
                        objectName: "debugLogArea"
                        width: logScroll.availableWidth
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.NoWrap
                        font.pixelSize: 12
                        font.family: "Menlo"
                        color: Qt.rgba(1, 1, 1, 0.80)
                        placeholderText: "HTTP 请求/响应会显示在这里…"
                        // The style's placeholder colour is dark: on this panel it cannot be read.
                        placeholderTextColor: Qt.rgba(1, 1, 1, 0.40)
                        background: null
                    }
                }
            }
        }
    }
}
