.pragma library
.import "../request.js" as Request

// Shared by the endpoint modules: the call options every function completes.

// A copy of the caller's options with the owning object and, for JSON calls, the JSON
// content type; the caller's own object is left as it was.
function options(target, opts, json) {
    var out = {}
    var src = (opts && typeof opts === "object") ? opts : {}
    var keys = Object.keys(src)
    for (var i = 0; i < keys.length; ++i)
        out[keys[i]] = src[keys[i]]
    out.target = target
    if (json) {
        var headers = {}
        var hk = src.headers && typeof src.headers === "object" ? Object.keys(src.headers) : []
        for (var j = 0; j < hk.length; ++j)
            headers[hk[j]] = src.headers[hk[j]]
        headers["Content-Type"] = Request.ContentType.JSON
        out.headers = headers
    }
    return out
}

function copy(obj) {
    var out = {}
    if (obj && typeof obj === "object") {
        var keys = Object.keys(obj)
        for (var i = 0; i < keys.length; ++i)
            out[keys[i]] = obj[keys[i]]
    }
    return out
}

function isEmpty(v) {
    return v === undefined || v === null || v === "" || v === 0 || v === false
}

function orDefault(v, def) {
    return isEmpty(v) ? def : v
}

function orDefaultIfUnset(v, def) {
    return (v === undefined || v === null) ? def : v
}

function tools() {
    var ctx = Request.getContext()
    return ctx ? ctx.tools : null
}

// Upper-case MD5 hex of a password text; the text itself when there are no tools.
function passwordDigest(password) {
    var t = tools()
    return t ? String(t.md5(String(password))).toUpperCase() : password
}

// Records of a list reply: from `data` when present, then `Data`, `data` or a bare array.
function listRecords(reply) {
    var p = reply
    if (p && typeof p === "object" && !Array.isArray(p) && p.hasOwnProperty("data"))
        p = p.data
    if (Array.isArray(p))
        return p
    if (p && typeof p === "object") {
        if (Array.isArray(p.Data))
            return p.Data
        if (Array.isArray(p.data))
            return p.data
    }
    return []
}
