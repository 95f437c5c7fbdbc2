.pragma library

// Where an on-screen keypad pop-up opens next to a field: below it and left-aligned, pulled
// left to keep the right margin, above it when there is no room below, else clamped inside
// the window. Reckons with the pop-up's implicit size, which is what it will open at.
const margin = 8

// win: the window that shows item (a script library cannot read the attached Window).
function openBelow(popup, item, win) {
    if (item === null || item === undefined) {
        popup.open()
        return
    }
    const host = win ? win.contentItem : null
    if (!host) {
        const corner = item.mapToItem(null, 0, item.height)
        popup.x = corner.x
        popup.y = corner.y + margin
        popup.open()
        return
    }
    popup.parent = host

    const top = item.mapToItem(host, 0, 0)
    const bottom = item.mapToItem(host, 0, item.height)
    let x = top.x
    let y = bottom.y + margin
    const maxX = host.width - popup.implicitWidth - margin
    const maxY = host.height - popup.implicitHeight - margin
    if (x > maxX)
        x = Math.max(margin, maxX)
    if (y > maxY) {
        const aboveY = top.y - popup.implicitHeight - margin
        y = aboveY >= margin ? aboveY : Math.max(margin, maxY)
    }
    popup.x = Math.max(margin, x)
    popup.y = Math.max(margin, y)
    popup.open()
}
