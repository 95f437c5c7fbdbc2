.pragma library

// One backend call = one promise over the native client. This module is a library: the
// engine keeps a single instance, so configuration and context are process-wide.

var ContentType = {
    JSON: "application/json;charset=UTF-8",
    TEXT: "text/plain;charset=UTF-8",
    FORM_URLENCODED: "application/x-www-form-urlencoded;charset=UTF-8",
    FORM_DATA: "multipart/form-data;charset=UTF-8"
}

var _config = {
    baseUrl: "",
    token: "",
    defaultTimeout: 30000,
    defaultRetry: 1,
    openLog: false
}

var _ctx = { tools: null, network: null, router: null }

var _factories = {
    "GET": "get", "HEAD": "head",
    "POST_JSON": "postJson", "POST_FORM": "postForm",
    "PUT_JSON": "putJson", "PUT_FORM": "putForm",
    "PATCH_JSON": "patchJson", "PATCH_FORM": "patchForm",
    "DELETE_JSON": "deleteJson", "DELETE_FORM": "deleteForm",
    "POST_BODY": "postBody", "PUT_BODY": "putBody",
    "PATCH_BODY": "patchBody", "DELETE_BODY": "deleteBody"
}

var _separator = "----------------------------------------"
var _masked = "***"
// Members never written to the console in clear: credentials in request data, session
// tokens in replies (the console can be opened on the sign-in page).
var _secretDataKeys = ["password", "phoneCode"]
var _secretReplyKeys = ["Token", "token"]

function _isSet(v) {
    return v !== undefined && v !== null
}

function _ownKeys(obj) {
    if (!obj || typeof obj !== "object")
        return []
    return Object.keys(obj)
}

function setContext(ctx) {
    var c = (ctx && typeof ctx === "object") ? ctx : {}
    _ctx = {
        tools: c.tools ? c.tools : null,
        network: c.network ? c.network : null,
        router: c.router ? c.router : null
    }
}

function getContext() {
    return _ctx
}

function setDefaults(opts) {
    if (!opts || typeof opts !== "object")
        return
    if (opts.baseUrl !== undefined)
        _config.baseUrl = opts.baseUrl ? String(opts.baseUrl) : ""
    if (opts.token !== undefined)
        _config.token = opts.token ? String(opts.token) : ""
    if (opts.defaultTimeout !== undefined)
        _config.defaultTimeout = opts.defaultTimeout
    if (opts.defaultRetry !== undefined)
        _config.defaultRetry = opts.defaultRetry
    if (opts.openLog !== undefined)
        _config.openLog = !!opts.openLog
}

function setBaseUrl(baseUrl) { setDefaults({ baseUrl: baseUrl }) }
function setToken(token) { setDefaults({ token: token }) }
function setOpenLog(openLog) { setDefaults({ openLog: openLog }) }

function _joinUrl(base, path) {
    var b = _isSet(base) ? String(base) : ""
    var p = _isSet(path) ? String(path) : ""
    if (b === "")
        return p
    if (p === "")
        return b
    var bSlash = b.charAt(b.length - 1) === "/"
    var pSlash = p.charAt(0) === "/"
    if (bSlash && pSlash)
        return b + p.substring(1)
    if (!bSlash && !pSlash)
        return b + "/" + p
    return b + p
}

function _safeJsonParse(text) {
    if (text === null || text === undefined || typeof text !== "string")
        return text
    var trimmed = text.trim()
    if (trimmed === "")
        return text
    try {
        return JSON.parse(trimmed)
    } catch (e) {
        return text
    }
}

// Query items in the order given, each value percent-encoded; a missing value is an empty
// item. The endpoint modules put them on the path themselves because the client walks its
// own query map in key order, not in the order a call lists.
function queryString(items) {
    var parts = []
    for (var i = 0; i < items.length; ++i) {
        var v = items[i][1]
        parts.push(encodeURIComponent(items[i][0]) + "=" + (_isSet(v) ? encodeURIComponent(String(v)) : ""))
    }
    return parts.join("&")
}

function withQuery(path, items) {
    var q = queryString(items)
    if (q === "")
        return path
    return path + (String(path).indexOf("?") >= 0 ? "&" : "?") + q
}

function _now() {
    try {
        return new Date().toISOString()
    } catch (e) {
        return ""
    }
}

function _valueText(v) {
    if (v === null || v === undefined)
        return ""
    if (typeof v === "string")
        return v
    try {
        var json = JSON.stringify(v, null, 2)
        if (json !== undefined)
            return json
    } catch (e) {
    }
    try {
        return String(v)
    } catch (e2) {
        return "[unprintable]"
    }
}

// A copy of a reply with every token member, at any depth, shown as three asterisks.
function _maskReply(v, depth) {
    if (!v || typeof v !== "object" || (depth || 0) > 32)
        return v
    var out = Array.isArray(v) ? [] : {}
    var keys = Object.keys(v)
    for (var i = 0; i < keys.length; ++i) {
        var k = keys[i]
        out[k] = _secretReplyKeys.indexOf(k) >= 0 && _isSet(v[k]) ? _masked : _maskReply(v[k], (depth || 0) + 1)
    }
    return out
}

function _maskData(data) {
    if (!data || typeof data !== "object" || Array.isArray(data))
        return data
    var out = {}
    var keys = Object.keys(data)
    for (var i = 0; i < keys.length; ++i)
        out[keys[i]] = _secretDataKeys.indexOf(keys[i]) >= 0 ? _masked : data[keys[i]]
    return out
}

function _maskAuthorization(value) {
    var text = String(value).trim()
    var space = text.indexOf(" ")
    return (space > 0 ? text.substring(0, space) : text) + " " + _masked
}

function _debugWindow() {
    try {
        var router = _ctx.router
        var w = router ? router.debugWindow : null
        if (w && w.visible && !w.paused && typeof w.append === "function")
            return w
    } catch (e) {
    }
    return null
}

function _writeBlock(lines) {
    var w = _debugWindow()
    if (!w)
        return
    lines.push(_separator)
    try {
        w.append(lines.join("\n"))
    } catch (e) {
    }
}

function _effectiveToken(options) {
    if (options.token !== undefined)
        return options.token ? String(options.token) : ""
    return _config.token
}

function _logRequest(method, url, options) {
    if (!_debugWindow())
        return
    var lines = ["[" + _now() + "] [HTTP REQ] " + method + " " + url]
    var headers = {}
    var hasHeaders = false
    var token = _effectiveToken(options)
    var hk = _ownKeys(options.headers)
    for (var i = 0; i < hk.length; ++i) {
        var hv = options.headers[hk[i]]
        if (!_isSet(hv))
            continue
        var isAuth = hk[i].toLowerCase() === "authorization"
        if (isAuth && token !== "")
            continue
        headers[hk[i]] = isAuth ? _maskAuthorization(hv) : hv
        hasHeaders = true
    }
    if (token !== "") {
        headers["Authorization"] = "Bearer " + _masked
        hasHeaders = true
    }
    if (hasHeaders)
        lines.push("headers: " + _valueText(headers))
    var query = _isSet(options.query) ? options.query : options.params
    if (_isSet(query))
        lines.push("query: " + _valueText(query))
    if (options.body !== undefined)
        lines.push("body: " + _valueText(options.body))
    else if (_isSet(options.data))
        lines.push("data: " + _valueText(_maskData(options.data)))
    var names = []
    var fk = _ownKeys(options.files)
    for (var j = 0; j < fk.length; ++j) {
        if (options.files[fk[j]])
            names.push(fk[j])
    }
    if (names.length > 0)
        lines.push("files: [" + names.join(", ") + "]")
    _writeBlock(lines)
}

function _logReply(method, url, parsed, cached) {
    if (!_debugWindow())
        return
    var lines = ["[" + _now() + "] [HTTP RES] " + method + " " + url + (cached ? " (cache)" : "")]
    if (parsed !== undefined)
        lines.push("result: " + _valueText(_maskReply(parsed)))
    _writeBlock(lines)
}

function _logError(method, url, status, errorString, parsed) {
    if (!_debugWindow())
        return
    var lines = ["[" + _now() + "] [HTTP ERR] " + method + " " + url + " status=" + status]
    if (errorString)
        lines.push("error: " + errorString)
    if (_isSet(parsed))
        lines.push("result: " + _valueText(_maskReply(parsed)))
    _writeBlock(lines)
}

function _localFailure(text) {
    return Promise.reject({ status: -1, errorString: text, parsed: null })
}

var _callableSource = "import Kelmor\nNetworkCallable {}\n"

function _createCallable(parent) {
    return Qt.createQmlObject(_callableSource, parent, "request.js")
}

function request(method, path, options) {
    var opts = (options && typeof options === "object") ? options : {}
    var shownMethod = _isSet(method) && method !== "" ? String(method) : "GET"
    var key = shownMethod.toUpperCase()
    if (!_factories.hasOwnProperty(key))
        key = "GET"
    var url = _joinUrl(opts.baseUrl !== undefined ? opts.baseUrl : _config.baseUrl, path)

    var network = _ctx.network
    var tools = _ctx.tools
    if (!network || !tools) {
        console.error("Request context not initialized. Call Api.setContext() before requests.")
        return _localFailure("Request context not initialized")
    }

    _logRequest(shownMethod, url, opts)

    var params = network[_factories[key]](url)

    var query = _isSet(opts.query) ? opts.query : opts.params
    var qk = _ownKeys(query)
    for (var i = 0; i < qk.length; ++i) {
        if (_isSet(query[qk[i]]))
            params.addQuery(qk[i], query[qk[i]])
    }

    var upper = String(_isSet(method) ? method : "GET").toUpperCase()
    if (_isSet(opts.data)) {
        if (opts.body !== undefined) {
            params.setBody(String(opts.body))
        } else if (upper.length > 5 && upper.lastIndexOf("_BODY") === upper.length - 5) {
            params.setBody(typeof opts.data === "string" ? opts.data : _valueText(opts.data))
        } else if (upper.indexOf("_JSON") >= 0) {
            _addFields(params, opts.data)
        } else if (upper.indexOf("_FORM") >= 0) {
            var fk = _ownKeys(opts.files)
            for (var f = 0; f < fk.length; ++f) {
                if (opts.files[fk[f]])
                    params.addFile(fk[f], String(opts.files[fk[f]]))
            }
            _addFields(params, opts.data)
        }
    } else if (opts.body !== undefined) {
        params.setBody(_isSet(opts.body) ? String(opts.body) : "")
    }

    var token = _effectiveToken(opts)
    var hk = _ownKeys(opts.headers)
    for (var h = 0; h < hk.length; ++h) {
        var hv = opts.headers[hk[h]]
        if (!_isSet(hv))
            continue
        // The session token wins over an Authorization header of the caller's.
        if (token !== "" && hk[h].toLowerCase() === "authorization")
            continue
        params.addHeader(hk[h], String(hv))
    }
    if (token !== "")
        params.addHeader("Authorization", "Bearer " + token)

    var timeout = opts.timeout !== undefined ? opts.timeout : _config.defaultTimeout
    if (_isSet(timeout))
        params.setTimeout(timeout)
    var retry = opts.retry !== undefined ? opts.retry : _config.defaultRetry
    if (_isSet(retry))
        params.setRetry(retry)
    if (_isSet(opts.cacheMode))
        params.setCacheMode(opts.cacheMode)
    params.openLog(opts.openLog !== undefined ? !!opts.openLog : _config.openLog)
    if (opts.target)
        params.bind(opts.target)

    return new Promise(function (resolve, reject) {
        var callable = null
        try {
            callable = _createCallable(opts.target ? opts.target : Qt.application)
        } catch (e) {
            callable = null
            console.error("Failed to create NetworkCallable:", e)
        }
        if (!callable) {
            reject({ status: -1, errorString: "Failed to create NetworkCallable", parsed: null })
            return
        }
        var settled = false
        function onReply(result, cached) {
            if (settled)
                return
            settled = true
            var parsed = _safeJsonParse(result)
            _logReply(shownMethod, url, parsed, cached)
            resolve(parsed)
            tools.deleteLater(callable)
        }
        callable.success.connect(function (result) { onReply(result, false) })
        callable.cache.connect(function (result) { onReply(result, true) })
        callable.error.connect(function (status, errorString, result) {
            if (settled)
                return
            settled = true
            var parsed = _safeJsonParse(result)
            _logError(shownMethod, url, status, errorString, parsed)
            reject({ status: status, errorString: errorString, result: result, parsed: parsed })
            tools.deleteLater(callable)
        })
        params.go(callable)
    })
}

function _addFields(params, data) {
    var dk = _ownKeys(data)
    for (var i = 0; i < dk.length; ++i) {
        if (_isSet(data[dk[i]]))
            params.add(dk[i], data[dk[i]])
    }
}

function get(path, options) {
    return request("GET", path, options)
}

function del(path, options) {
    var hasData = options && _isSet(options.data)
    return request(hasData ? "DELETE_JSON" : "DELETE_BODY", path, options)
}

function _withData(options, data) {
    var opts = (options && typeof options === "object") ? options : {}
    opts.data = data
    return opts
}

function postJson(path, data, options) {
    return request("POST_JSON", path, _withData(options, data))
}

function putJson(path, data, options) {
    return request("PUT_JSON", path, _withData(options, data))
}

function patchJson(path, data, options) {
    return request("PATCH_JSON", path, _withData(options, data))
}

function postForm(path, data, files, options) {
    var opts = _withData(options, data ? data : {})
    opts.files = files ? files : {}
    return request("POST_FORM", path, opts)
}
