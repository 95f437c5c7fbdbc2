.pragma library

// Units, number reading and two-decimal texts of the weighed and stock lines. Lines keep
// their weights in the product's own unit; the scale reports kilograms or jin.

var _decimalPattern = /^-?(\d+\.?\d*|\.\d+)$/

// "kg", "jin" or "g". The kilogram tests come first: 公斤 contains 斤 and 千克 contains 克.
function normalizeUnit(unitText) {
    if (unitText === undefined || unitText === null || unitText === "")
        return "kg"
    var t = String(unitText).trim().toLowerCase()
    if (t.indexOf("公斤") >= 0 || t.indexOf("千克") >= 0 || t === "kg")
        return "kg"
    if (t.indexOf("斤") >= 0)
        return "jin"
    if (t.indexOf("克") >= 0 || t === "g")
        return "g"
    return "kg"
}

// A number as itself, "" as 0, a plain decimal text ("-1.5", "5.", ".5") as its value;
// anything else, exponents, hex and blanks included, is NaN. Number() would take those.
function readNumber(value) {
    if (typeof value === "number")
        return value
    if (typeof value !== "string")
        return NaN
    if (value === "")
        return 0
    return _decimalPattern.test(value) ? parseFloat(value) : NaN
}

// readNumber, with NaN counted as 0.
function numberOrZero(value) {
    var n = readNumber(value)
    return isNaN(n) ? 0 : n
}

function isNumber(value) {
    return !isNaN(readNumber(value))
}

function _toKg(n, unit) {
    if (unit === "jin")
        return n / 2
    if (unit === "g")
        return n / 1000
    return n
}

function _fromKg(n, unit) {
    if (unit === "jin")
        return n * 2
    if (unit === "g")
        return n * 1000
    return n
}

// The weight brought from one unit text to another; 0 for a weight that is not a number.
// Nothing is rounded.
function convertWeight(weightValue, fromUnitText, toUnitText) {
    var n = readNumber(weightValue)
    if (isNaN(n))
        return 0
    var from = normalizeUnit(fromUnitText)
    var to = normalizeUnit(toUnitText)
    if (from === to)
        return n
    return _fromKg(_toKg(n, from), to)
}

// Two decimals from the exact stored value, an exact half away from zero, a negative value
// keeping its sign when it rounds to zero, negative zero as 0.00. toFixed does exactly this.
function twoDecimals(value) {
    var n = typeof value === "number" ? value : numberOrZero(value)
    if (isNaN(n))
        n = 0
    return n.toFixed(2)
}

// Whether a value has a two-decimal text: toFixed writes 10^21 and more with an exponent and
// Infinity as a word, texts that no reader of the lines takes for the number and the backend
// must never be sent.
function hasTwoDecimalText(value) {
    return isFinite(value) && Math.abs(value) < 1e21
}

// Whether a line's weight and its total (weight times price) can both be written; when not,
// the caller keeps the line's value and the entry is named on the console.
function lineFits(weight, price, entry) {
    if (hasTwoDecimalText(weight) && hasTwoDecimalText(weight * price))
        return true
    console.warn("[Kelmor] 重量或总额过大，无法写成两位小数，条目保留原值:", String(entry))
    return false
}

// Whether a unit price can be shown as a line's two-decimal price; when not, the caller makes
// no line and the product is named on the console. A text counts with the number the engine
// reads in it ("1e21", "Infinity"): readNumber would take it for 0, and the line would show
// 0.00 for a price the backend set far higher. A text that is no number at all, and NaN,
// still count as 0.
function priceFits(price, entry) {
    var n = typeof price === "string" ? Number(price) : price
    if (typeof n !== "number" || isNaN(n) || hasTwoDecimalText(n))
        return true
    console.warn("[Kelmor] 单价无法写成两位小数，商品未加入:", String(entry))
    return false
}
