.pragma library
.import "../request.js" as Request
.import "common.js" as Common

// Roles, users, logs, tenant settings and permissions.

function _opts(target, options) { return Common.options(target, options, false) }
function _json(target, options) { return Common.options(target, options, true) }

function createRole(target, param, options) {
    return Request.postJson("/admin/role", Common.copy(param), _json(target, options))
}

function getRole(target, id, options) {
    return Request.get("/admin/role/" + id, _opts(target, options))
}

function getRoles(target, pageIndex, pageSize, options) {
    return Request.get(Request.withQuery("/admin/roles", [["page_index", pageIndex], ["page_size", pageSize]]),
                       _opts(target, options))
}

function putRole(target, id, name, desc, routes, options) {
    return Request.putJson("/admin/role/" + id, { name: name, desc: desc, routes: routes }, _json(target, options))
}

function deleteRole(target, id, options) {
    return Request.request("DELETE_BODY", "/admin/role/" + id, _opts(target, options))
}

function getLogs(target, pageIndex, pageSize, startAt, endAt, userName, options) {
    return Request.get(Request.withQuery("/admin/logs", [["page_index", pageIndex], ["page_size", pageSize],
                                                         ["start_at", startAt], ["end_at", endAt],
                                                         ["user_name", userName]]),
                       _opts(target, options))
}

function getMyMenuList(target, roleId, options) {
    if (roleId === 1)
        return Promise.resolve([])
    return getRole(target, roleId, options).then(function (reply) {
        var routes = (reply && typeof reply === "object" && reply.routes) ? String(reply.routes) : ""
        var t = Common.tools()
        var text = (routes !== "" && t) ? t.fromBase64(routes) : "[]"
        try {
            return JSON.parse(text)
        } catch (e) {
            return []
        }
    })
}

function getMyButtonList() {
    return []
}

function getUserList(target, tenantId, pageIndex, pageSize, options) {
    var opts = _opts(target, options)
    // A query of the caller's replaces the listed items.
    if (opts.query !== undefined && opts.query !== null)
        return Request.get("/admin/users", opts)
    delete opts.params
    return Request.get(Request.withQuery("/admin/users", [["tenant_id", tenantId], ["pageIndex", pageIndex - 1],
                                                          ["pageSize", pageSize]]),
                       opts)
}

function putUserProfile(target, userId, disable, nickName, avatarUrl, roleId, options) {
    return Request.putJson("/admin/profile", { userId: userId, nickName: nickName, avatarUrl: avatarUrl,
                                               disable: disable, roleId: roleId },
                           _json(target, options))
}

function resetUserPassword(target, id, options) {
    return Request.putJson("/admin/reset_password/" + id, {}, _json(target, options))
}

function addUser(target, phoneNumber, nickName, avatarUrl, roleId, options) {
    return Request.postJson("/admin/user", { phoneNumber: phoneNumber, nickName: nickName, avatarUrl: avatarUrl,
                                             roleId: roleId },
                            _json(target, options))
}

function changeUserStatus(target, id, status, options) {
    return putUserProfile(target, id, status, undefined, undefined, undefined, options)
}

function _settingPath(key, tenantId) {
    return "/setting/" + Common.orDefaultIfUnset(tenantId, 1) + "/" + key
}

function getConfig(target, key, tenantId, options) {
    return Request.get(_settingPath(key, tenantId), _opts(target, options))
}

function updateConfig(target, key, value, tenantId, options) {
    return Request.putJson(_settingPath(key, tenantId), Common.copy(value), _json(target, options))
}

function getSystemDict(target, options) {
    return Request.get("/admin/system_dict", _opts(target, options))
}

function getPermissionList(target, pageIndex, pageSize, roleName, api, options) {
    return Request.get(Request.withQuery("/admin/permissions", [["page_index", pageIndex], ["page_size", pageSize],
                                                                ["api", Common.orDefaultIfUnset(api, "")],
                                                                ["role_name", Common.orDefaultIfUnset(roleName, "")]]),
                       _opts(target, options))
}

function addPermission(target, roleId, api, method, options) {
    return Request.postJson("/admin/permission", { roleId: roleId, api: api, method: method }, _json(target, options))
}

function deletePermission(target, roleId, api, method, options) {
    var opts = _json(target, options)
    opts.data = { roleId: roleId, api: api, method: method }
    return Request.request("DELETE_JSON", "/admin/permissions", opts)
}
