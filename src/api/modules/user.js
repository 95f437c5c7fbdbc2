.pragma library
.import "../request.js" as Request
.import "common.js" as Common
.import Kelmor 1.0 as Kelmor

// Sign-in, sign-out and account calls.

// The SMS-code request is signed with a key the backend shares; a deployment sets its own
// under this settings key.
var smsSignKeySetting = "api/smsSignKey"
var defaultSmsSignKey = "C[xuv*0(Bj{gp]V2*o<(|?>$B5{Lpj+=qvMlUm=R,!vuBx_aN*RP6>E]}qI<}Bt&"

function smsSignKey() {
    try {
        var v = Kelmor.SettingsStore.value(smsSignKeySetting, defaultSmsSignKey)
        if (v !== undefined && v !== null && String(v) !== "")
            return String(v)
    } catch (e) {
    }
    return defaultSmsSignKey
}

function signIn(target, param, options) {
    // Work on a copy: hashing the caller's object would hash the digest again on a retry.
    var body = Common.copy(param)
    if (body.password !== undefined && body.password !== null)
        body.password = Common.passwordDigest(body.password)
    return Request.postJson("/session", body, Common.options(target, options, true))
}

function signOut(target, options) {
    // No data: the client sends the empty text body.
    return Request.del("/session", Common.options(target, options, false))
}

function getProfile(target, options) {
    return Request.get("/profile", Common.options(target, options, false))
}

function serverTime(target, options) {
    return Request.get("/time", Common.options(target, options, false))
}

function sendSms(target, phoneNumber, options) {
    if (!phoneNumber || String(phoneNumber).length !== 11)
        return Promise.resolve(undefined)
    return serverTime(target, options).then(function (time) {
        var t = Common.tools()
        var sign = t ? String(t.sha256(String(phoneNumber) + "," + String(time) + "," + smsSignKey())) : ""
        return Request.postJson("/phone_code", { phoneNumber: phoneNumber, time: time, sign: sign },
                                Common.options(target, options, true))
    })
}

function changePassword(target, phoneNumber, password, phoneCode, options) {
    var digest = (password === undefined || password === null) ? password : Common.passwordDigest(password)
    return Request.patchJson("/user/password", { phoneNumber: phoneNumber, password: digest, phoneCode: phoneCode },
                             Common.options(target, options, true))
}
