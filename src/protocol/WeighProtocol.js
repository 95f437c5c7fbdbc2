.pragma library
// Command builders and reply parsers of the load-cell transmitter's line protocol.
// Stateless: every function depends on its arguments only, so one shared instance serves
// every importer. Nothing here touches the port; callers send the built text in text mode.

var LineEnding = {
    CR: "\r",
    CRLF: "\r\n",
    BANG: "!"
};

// A frame: two status letters, the weight in kilograms, the stable and overload flags.
var _framePattern = "([A-Za-z]{2})\\s*([+-]?\\d+(?:\\.\\d+)?),\\s*([01]),\\s*([01])";
var _frameLine = new RegExp("^" + _framePattern + "\\s*$");
// The tail scan runs after every read: its expression is built once. Each scan sets its
// lastIndex before use, so no state carries over from one call to the next.
var _frameScanner = new RegExp(_framePattern, "g");
var _versionLine = /^[Vv]\d+(?:\.\d+)*$/;
var _snLine = /^SN\s*(.+)$/i;
var _echoLine = /^AT\+([A-Za-z]+)\s*=\s*(.+)$/i;
var _leadingNumber = /^\s*[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;

function _terminator(ending) {
    if (ending === LineEnding.BANG)
        return LineEnding.BANG;
    if (ending === LineEnding.CRLF)
        return LineEnding.CRLF;
    return LineEnding.CR;
}

function _text(value) {
    return (value === undefined || value === null) ? "" : String(value);
}

// The engine's own integer parse (sign, 0x prefix, stops at the first other character).
function _integer(value) {
    var n = parseInt(_text(value));
    return isNaN(n) ? 0 : n;
}

function _number(value) {
    var m = _leadingNumber.exec(_text(value));
    if (!m)
        return 0;
    var n = Number(m[0]);
    return isFinite(n) ? n : 0;
}

function _switch(value) {
    return value ? 1 : 0;
}

function _key(key) {
    var k = _text(key).trim();
    return k.length > 0 ? k : "DEBUGL";
}

function encodeCommand(command, ending) {
    var terminator = _terminator(ending);
    var text = _text(command).trim();
    if (text.length === 0)
        return "";
    if (terminator === LineEnding.BANG)
        return text.charAt(text.length - 1) === "!" ? text : text + "!";
    return text + terminator;
}

function at(ending) { return encodeCommand("AT", ending); }
function versionQuery(ending) { return encodeCommand("AT+VERSION?", ending); }
function zero(ending) { return encodeCommand("AT+ZERO", ending); }
function weightQuery(ending) { return encodeCommand("AT+WEI", ending); }
function autoSet(enabled, ending) { return encodeCommand("AT+AUTO=" + _switch(enabled), ending); }
function autoQuery(ending) { return encodeCommand("AT+AUTO?", ending); }
function snQuery(ending) { return encodeCommand("AT+SN", ending); }
function opencSet(enabled, ending) { return encodeCommand("AT+OPENC=" + _switch(enabled), ending); }
function opencQuery(ending) { return encodeCommand("AT+OPENC?", ending); }
function zcal(ending) { return encodeCommand("AT+ZCAL", ending); }
function wcalSet(weightValue, ending) { return encodeCommand("AT+WCAL=" + _integer(weightValue), ending); }
function wcalQuery(ending) { return encodeCommand("AT+WCAL?", ending); }
function divSet(stepGram, ending) { return encodeCommand("AT+DIV=" + _integer(stepGram), ending); }
function divQuery(ending) { return encodeCommand("AT+DIV?", ending); }
// The capacity field holds a signed 32-bit integer. A capacity it cannot hold builds nothing:
// any command would set another one (1 for 10^21, whose text is "1e+21"), and one of zero
// or less leaves the scale without a range.
var _capacityMax = 2147483647;
function capaSet(maxKg, ending) {
    var kg = Math.trunc(_number(maxKg));
    if (!(kg >= 1 && kg <= _capacityMax))
        return "";
    return encodeCommand("AT+CAPA=" + kg, ending);
}
function capaQuery(ending) { return encodeCommand("AT+CAPA?", ending); }
function decSet(decimalDigits, ending) { return encodeCommand("AT+DEC=" + _integer(decimalDigits), ending); }
function decQuery(ending) { return encodeCommand("AT+DEC?", ending); }
function tare(ending) { return encodeCommand("AT+TARE", ending); }
function qtarQuery(ending) { return encodeCommand("AT+QTAR", ending); }
function filterSet(level, ending) { return encodeCommand("AT+FILTER=" + _integer(level), ending); }
function filterQuery(ending) { return encodeCommand("AT+FILTER?", ending); }
function ztrackSet(range, ending) { return encodeCommand("AT+ZTRACK=" + String(_number(range)), ending); }
function ztrackQuery(ending) { return encodeCommand("AT+ZTRACK?", ending); }
function printxSet(format, ending) { return encodeCommand("AT+PRINTX=" + _integer(format), ending); }
function printxQuery(ending) { return encodeCommand("AT+PRINTX?", ending); }
function samplertSet(mode, ending) { return encodeCommand("AT+SAMPLERT=" + _integer(mode), ending); }
function samplertQuery(ending) { return encodeCommand("AT+SAMPLERT?", ending); }
function reportrtSet(rate, ending) { return encodeCommand("AT+REPORTRT=" + _integer(rate), ending); }
function reportrtQuery(ending) { return encodeCommand("AT+REPORTRT?", ending); }
function channelSet(channelText, ending) { return encodeCommand("AT+CHANNEL=" + _text(channelText).trim(), ending); }
function channelQuery(ending) { return encodeCommand("AT+CHANNEL?", ending); }
// The terminator comes before the key here.
function debugSet(enabled, ending, key) { return encodeCommand("AT+" + _key(key) + "=" + _switch(enabled), ending); }
function debugQuery(ending, key) { return encodeCommand("AT+" + _key(key) + "?", ending); }

function _weightFrame(match, raw) {
    var weight = parseFloat(match[2]);
    if (isNaN(weight))
        return null;
    return {
        kind: "weight",
        status: match[1].toUpperCase(),
        weight: weight,
        stable: match[3] === "1",
        overload: match[4] === "1",
        raw: raw
    };
}

function parseLine(line) {
    var cleaned = _text(line).replace(/[\r\n]/g, "").trim();
    if (cleaned.length === 0)
        return null;
    if (cleaned === "OK")
        return { kind: "ok", raw: cleaned };
    if (_versionLine.test(cleaned))
        return { kind: "version", version: cleaned, raw: cleaned };
    var m = _snLine.exec(cleaned);
    if (m)
        return { kind: "sn", sn: m[1].trim(), raw: cleaned };
    m = _echoLine.exec(cleaned);
    if (m)
        return { kind: "echo", key: m[1].toUpperCase(), value: m[2].trim(), raw: cleaned };
    m = _frameLine.exec(cleaned);
    if (m) {
        var frame = _weightFrame(m, cleaned);
        if (frame)
            return frame;
    }
    return { kind: "text", text: cleaned, raw: cleaned };
}

function parseLatestWeightFromBuffer(receivedData, tailLen) {
    var text = _text(receivedData);
    if (text.length === 0)
        return null;
    var length = Number(tailLen);
    if (!(length > 0))
        length = 2048;
    var start = Math.max(0, text.length - Math.floor(length));
    // Frames never overlap (a frame's only letters are its first two), so the last frame of
    // a scan from the start of the tail is the one that starts last. It runs after every
    // read: look near the end first and widen the window only while it holds no frame.
    var scanner = _frameScanner;
    for (var span = 64; ; span *= 2) {
        var from = Math.max(start, text.length - span);
        scanner.lastIndex = from;
        var last = null;
        var m;
        while ((m = scanner.exec(text)) !== null)
            last = m;
        if (last)
            return _weightFrame(last, last[0]);
        if (from === start)
            return null;
    }
}
