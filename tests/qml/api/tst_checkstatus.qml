import QtQuick
import QtTest
import "qrc:/qt/qml/Kelmor/src/api/checkStatus.js" as CheckStatus

TestCase {
    name: "CheckStatus"

    function initTestCase() {
        failOnWarning(/.*/)
    }

    function test_backendCodes_data() {
        return [
            { tag: "400000", code: 400000, message: "参数错误" },
            { tag: "401000", code: 401000, message: "未授权" },
            { tag: "401001", code: 401001, message: "用户名不存在或密码错误" },
            { tag: "401001 as text", code: "401001", message: "用户名不存在或密码错误" },
            { tag: "text with blanks", code: " 401004 ", message: "访问令牌错误" },
            { tag: "401002", code: 401002, message: "会话已过期，请重新登录" },
            { tag: "401003", code: 401003, message: "授权码错误" },
            { tag: "401005", code: 401005, message: "刷新令牌错误" },
            { tag: "401006", code: 401006, message: "重定向地址错误" },
            { tag: "401007", code: 401007, message: "短信验证码错误" },
            { tag: "401009", code: 401009, message: "开放平台授权失败" },
            { tag: "401010", code: 401010, message: "Scope未授权" },
            { tag: "401011", code: 401011, message: "用户被冻结" },
            { tag: "401012", code: 401012, message: "该资源没有访问权限" },
            { tag: "401015", code: 401015, message: "管理未授权" },
            { tag: "403001", code: 403001, message: "上传文件太大" },
            { tag: "403002", code: 403002, message: "人验验证拒绝" },
            { tag: "403003", code: 403003, message: "实体类型非法" },
            { tag: "403004", code: 403004, message: "支付订单状态错" },
            { tag: "403005", code: 403005, message: "数额非法" },
            { tag: "403006", code: 403006, message: "手机号重复绑定" },
            { tag: "404001", code: 404001, message: "人脸验证ID不存在" },
            { tag: "404002", code: 404002, message: "人脸验证订单不存在" },
            { tag: "404003", code: 404003, message: "随机生成器不存在" },
            { tag: "404004", code: 404004, message: "Scope不存在" },
            { tag: "404005", code: 404005, message: "用户不存在" },
            { tag: "404900", code: 404900, message: "记录不存在" },
            { tag: "500001", code: 500001, message: "ID生成失败" },
            { tag: "500002", code: 500002, message: "随机数生成失败" },
            { tag: "500003", code: 500003, message: "发送短信失败" }
        ]
    }

    function test_backendCodes(data) {
        compare(CheckStatus.messageFromStatus(data.code), data.message)
    }

    function test_httpStatuses_data() {
        return [
            { tag: "400", status: 400, message: "请求失败！请您稍后重试" },
            { tag: "401", status: 401, message: "登录失效！请您重新登录" },
            { tag: "403", status: 403, message: "当前账号无权限访问！" },
            { tag: "404", status: 404, message: "你所访问的资源不存在！" },
            { tag: "405", status: 405, message: "请求方式错误！请您稍后重试" },
            { tag: "408", status: 408, message: "请求超时！请您稍后重试" },
            { tag: "500", status: 500, message: "服务异常！" },
            { tag: "500 as text", status: "500", message: "服务异常！" },
            { tag: "502", status: 502, message: "网关错误！" },
            { tag: "503", status: 503, message: "服务不可用！" },
            { tag: "504", status: 504, message: "网关超时！" }
        ]
    }

    function test_httpStatuses(data) {
        compare(CheckStatus.messageFromStatus(data.status), data.message)
    }

    // Codes missing from the table, success statuses and values that are no number all
    // give the generic message.
    function test_fallback_data() {
        return [
            { tag: "401008", value: 401008 },
            { tag: "401013", value: 401013 },
            { tag: "401014", value: 401014 },
            { tag: "no status", value: 0 },
            { tag: "local failure", value: -1 },
            { tag: "null", value: null },
            { tag: "undefined", value: undefined },
            { tag: "200", value: 200 },
            { tag: "302", value: 302 },
            { tag: "words", value: "abc" },
            { tag: "prototype name", value: "constructor" },
            { tag: "object", value: ({ Code: 401001 }) }
        ]
    }

    function test_fallback(data) {
        compare(CheckStatus.messageFromStatus(data.value), "请求失败！")
    }
}
