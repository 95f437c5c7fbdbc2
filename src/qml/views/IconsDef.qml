pragma Singleton
import QtQml

// Code points of the icon font (font/icons.ttf). The font's glyph for each named code
// point is chosen in src/qml/font/icons.map; keep the two in step.
// The icon at U+E97C is named TypeIcon: a member named Type would shadow the enum itself.
QtObject {
    enum Type {
        GlobalNavButton = 0xE700,
        Cancel = 0xE711,
        Phone = 0xE717,
        Lock = 0xE72E,
        BackToWindow = 0xE73F,
        BackSpaceQWERTY = 0xE750,
        View = 0xE890,
        ChromeClose = 0xE8BB,
        TypeIcon = 0xE97C,
        ChromeBackMirrored = 0xEA47,
        Hide = 0xED1A,
        ClickedOutLoudSolidBold = 0xF8B3
    }
}
