.pragma library

// Chinese messages for the backend's six-digit error codes and for HTTP statuses.

var backendMessages = {
    400000: "参数错误",
    401000: "未授权",
    401001: "用户名不存在或密码错误",
    401002: "会话已过期，请重新登录",
    401003: "授权码错误",
    401004: "访问令牌错误",
    401005: "刷新令牌错误",
    401006: "重定向地址错误",
    401007: "短信验证码错误",
    401009: "开放平台授权失败",
    401010: "Scope未授权",
    401011: "用户被冻结",
    401012: "该资源没有访问权限",
    401015: "管理未授权",
    403001: "上传文件太大",
    403002: "人验验证拒绝",
    403003: "实体类型非法",
    403004: "支付订单状态错",
    403005: "数额非法",
    403006: "手机号重复绑定",
    404001: "人脸验证ID不存在",
    404002: "人脸验证订单不存在",
    404003: "随机生成器不存在",
    404004: "Scope不存在",
    404005: "用户不存在",
    404900: "记录不存在",
    500001: "ID生成失败",
    500002: "随机数生成失败",
    500003: "发送短信失败"
}

var httpMessages = {
    400: "请求失败！请您稍后重试",
    401: "登录失效！请您重新登录",
    403: "当前账号无权限访问！",
    404: "你所访问的资源不存在！",
    405: "请求方式错误！请您稍后重试",
    408: "请求超时！请您稍后重试",
    500: "服务异常！",
    502: "网关错误！",
    503: "服务不可用！",
    504: "网关超时！"
}

var fallbackMessage = "请求失败！"

function messageFromStatus(statusOrCode) {
    var n = Number(statusOrCode)
    if (isNaN(n))
        return fallbackMessage
    // Own members only: a text such as "constructor" must not reach the prototype.
    if (backendMessages.hasOwnProperty(n))
        return backendMessages[n]
    if (httpMessages.hasOwnProperty(n))
        return httpMessages[n]
    return fallbackMessage
}
