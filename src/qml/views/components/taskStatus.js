.pragma library

// Status palette and progress rule shared by the order and task lists of the scenario pages.
// Each list has its own table of status values; a value outside it is shown as unknown.

var actionable = "#3b82f6"
var underWay = "#f39c12"
var finished = "#2ecc71"
var cancelled = "#9aa0a6"

var unknownText = qsTr("未知")

// The row of `table` (an object keyed by status value) for `status`, compared exactly.
// Every row has `text`, `color` and `enabled`.
function entry(table, status) {
    if (typeof status === "string" && table && Object.prototype.hasOwnProperty.call(table, status))
        return table[status]
    return { text: unknownText, color: cancelled, enabled: false }
}

// Share of the bar that is filled, 0 to 1: done over total, with a divisor of 1 when there
// is no positive total.
function progressValue(done, total) {
    const divisor = total > 0 ? total : 1
    const value = done / divisor
    if (!(value > 0))
        return 0
    return value > 1 ? 1 : value
}
