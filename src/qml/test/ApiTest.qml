import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kelmor
import "../../api/request.js" as Request
import "../../api/modules/user.js" as UserApi
import "../../api/modules/admin.js" as AdminApi
import "../../api/modules/sku.js" as SkuApi
import "../../api/modules/upload.js" as UploadApi

// Every named function of the API layer by hand, one button each, parameters from fields,
// the outcome of the last call as text. What it configures holds for the whole process.
ApplicationWindow {
    id: window
    objectName: "window"
    width: 980
    height: 720
    title: "API Test"
    visible: true

    // Sign-in defaults are settings, not built into the page.
    readonly property string loginPhoneKey: "diagnostics/apiLoginPhone"
    readonly property string loginPasswordKey: "diagnostics/apiLoginPassword"
    readonly property string smsCodeKey: "diagnostics/apiSmsCode"

    property string baseUrl: Def.apiBaseUrl
    property string token: ""
    property string uploadFilePath: ""
    property string uploadVideoPath: ""
    property string loginPhone: String(SettingsStore.value(loginPhoneKey, "13800138000"))
    property string loginPassword: String(SettingsStore.value(loginPasswordKey, "205913"))
    property string smsCode: String(SettingsStore.value(smsCodeKey, "9471"))
    property int tenantId: 1
    property int roleId: 1
    property string roleName: "test-role"
    property string roleDesc: "role from ApiTest"
    property int userId: 1
    property bool userDisabled: false
    property string nickName: "TestUser"
    property string avatarUrl: ""
    property string userNameFilter: ""
    property int pageIndex: 0
    property int pageSize: 10
    property int startAt: 0
    property int endAt: 0
    property string configKey: "app.title"
    property string configValue: "Kelmor Test"
    property string permissionApi: "/demo"
    property string permissionMethod: "GET"
    property int skuCategoryId: 1
    property int skuParentCategoryId: 0
    property int skuKindId: 1
    property string skuCategoryName: "Category"
    property int skuProductId: 1
    property string skuProductName: "Test Product"
    property string skuProductCode: "TP001"
    property string skuProductBarcode: "1234567890123"
    property string skuUnitType: "kg"
    property real skuUnitPrice: 12.34
    property string skuTag: "tag"
    property string skuCustomText: "note"
    property int skuSortOrder: 0
    property string skuImgUrl: ""
    property int skuInventoryId: 1
    property int skuQuantity: 1
    property string statusText: "Ready"
    property string lastResultText: ""

    function applyConfig() {
        Request.setDefaults({
            "baseUrl": baseUrl,
            "token": token,
            "defaultTimeout": 30000,
            "defaultRetry": 1,
            "openLog": true
        })
        statusText = "Configured"
        console.log("[ApiTest] configured:", JSON.stringify({ "baseUrl": baseUrl, "token": token !== "" ? "***" : "" }))
    }

    // A copy in which every member named Token or token, at any depth, reads "***". A text
    // that is itself JSON (the body of a failed call) is masked the same way, so a token in
    // an error reply does not reach the screen or the console either.
    function _masked(value, depth) {
        if (typeof value === "string")
            return _maskedJsonText(value, depth)
        if (value === null || typeof value !== "object" || (depth || 0) > 64)
            return value
        if (Array.isArray(value))
            return value.map(v => _masked(v, (depth || 0) + 1))
        const out = {}
        for (const k of Object.keys(value))
            out[k] = (k === "Token" || k === "token") ? "***" : _masked(value[k], (depth || 0) + 1)
        return out
    }

    function _maskedJsonText(text, depth) {
        const t = text.trim()
        if (!(t.startsWith("{") || t.startsWith("[")))
            return text
        let parsed
        try {
            parsed = JSON.parse(t)
        } catch (e) {
            return text
        }
        const masked = _masked(parsed, (depth || 0) + 1)
        return JSON.stringify(masked) === JSON.stringify(parsed) ? text : JSON.stringify(masked)
    }

    function _text(value) {
        if (value === undefined)
            return ""
        try {
            const json = JSON.stringify(_masked(value), null, 2)
            return json === undefined ? String(value) : json
        } catch (e) {
            return String(value)
        }
    }

    function run(label, action) {
        statusText = label + " ..."
        lastResultText = ""
        console.log("\n[ApiTest] >>>", label)
        return Promise.resolve(action).then(reply => {
            const text = typeof reply === "string" ? reply : _text(reply)
            lastResultText = text
            statusText = label + " ✅"
            console.log("[ApiTest] <<<", label, "SUCCESS", text)
            return reply
        }, error => {
            const text = _text(error)
            lastResultText = text
            statusText = label + " ❌"
            console.error("[ApiTest] <<<", label, "ERROR", text)
            throw error
        })
    }

    function _tokenOf(reply) {
        if (!reply || typeof reply !== "object")
            return ""
        if (typeof reply.Token === "string" && reply.Token !== "")
            return reply.Token
        if (typeof reply.token === "string" && reply.token !== "")
            return reply.token
        return ""
    }

    function signIn() {
        run("User.signIn", UserApi.signIn(window, { "phoneNumber": loginPhone, "password": loginPassword }))
            .then(reply => {
                const t = _tokenOf(reply)
                if (t !== "") {
                    token = t
                    applyConfig()
                }
            }, () => {})
    }

    // One entry per button: group word and label word, the function's name, the call.
    readonly property var userCalls: [
        { name: "serverTime", call: () => UserApi.serverTime(window) },
        { name: "signIn", call: null },
        { name: "signOut", call: () => UserApi.signOut(window) },
        { name: "getProfile", call: () => UserApi.getProfile(window) },
        { name: "sendSms", call: () => UserApi.sendSms(window, loginPhone) },
        { name: "changePassword", call: () => UserApi.changePassword(window, loginPhone, loginPassword, smsCode) }
    ]
    readonly property var adminCalls: [
        { name: "createRole", call: () => AdminApi.createRole(window, { "name": roleName, "desc": roleDesc, "routes": [] }) },
        { name: "getRole", call: () => AdminApi.getRole(window, roleId) },
        { name: "getRoles", call: () => AdminApi.getRoles(window, pageIndex, pageSize) },
        { name: "putRole", call: () => AdminApi.putRole(window, roleId, roleName, roleDesc, []) },
        { name: "deleteRole", call: () => AdminApi.deleteRole(window, roleId) },
        { name: "getLogs", call: () => AdminApi.getLogs(window, pageIndex, pageSize, startAt, endAt, userNameFilter) },
        { name: "getMyMenuList", call: () => AdminApi.getMyMenuList(window, roleId) },
        { name: "getMyButtonList", call: () => AdminApi.getMyButtonList() },
        // The page counts from 0, the function from 1.
        { name: "getUserList", call: () => AdminApi.getUserList(window, tenantId, pageIndex + 1, pageSize) },
        { name: "putUserProfile", call: () => AdminApi.putUserProfile(window, userId, userDisabled, nickName, avatarUrl, roleId) },
        { name: "resetUserPassword", call: () => AdminApi.resetUserPassword(window, userId) },
        { name: "addUser", call: () => AdminApi.addUser(window, loginPhone, nickName, avatarUrl, roleId) },
        { name: "changeUserStatus", call: () => AdminApi.changeUserStatus(window, userId, userDisabled) },
        { name: "getConfig", call: () => AdminApi.getConfig(window, configKey, tenantId) },
        { name: "updateConfig", call: () => AdminApi.updateConfig(window, configKey, { "value": configValue }, tenantId) },
        { name: "getSystemDict", call: () => AdminApi.getSystemDict(window) },
        { name: "getPermissionList", call: () => AdminApi.getPermissionList(window, pageIndex, pageSize, roleName, permissionApi) },
        { name: "addPermission", call: () => AdminApi.addPermission(window, roleId, permissionApi, permissionMethod) },
        { name: "deletePermission", call: () => AdminApi.deletePermission(window, roleId, permissionApi, permissionMethod) }
    ]
    readonly property var skuCalls: [
        { name: "getInventoryLogs", call: () => SkuApi.getInventoryLogs(window, pageIndex, pageSize, startAt, endAt, skuProductName) },
        { name: "getCategory", call: () => SkuApi.getCategory(window, skuCategoryId) },
        { name: "getCategoryList", call: () => SkuApi.getCategoryList(window, pageIndex, pageSize, skuCategoryName, skuKindId) },
        { name: "addCategory", call: () => SkuApi.addCategory(window, skuKindId, skuCategoryName, skuParentCategoryId, skuImgUrl, skuSortOrder) },
        { name: "updateCategory", call: () => SkuApi.updateCategory(window, skuCategoryId, skuParentCategoryId,
                                                                    skuCategoryName + " updated", skuImgUrl, skuSortOrder) },
        { name: "deleteCategory", call: () => SkuApi.deleteCategory(window, skuCategoryId) },
        { name: "getProduct", call: () => SkuApi.getProduct(window, skuProductId) },
        { name: "getProductList", call: () => SkuApi.getProductList(window, pageIndex, pageSize, skuProductName,
                                                                    skuProductCode, skuProductBarcode) },
        { name: "getAllProducts", call: () => SkuApi.getAllProducts(window, skuProductName, skuProductCode,
                                                                    skuProductBarcode, "", pageSize) },
        { name: "addProduct", call: () => SkuApi.addProduct(window, skuKindId, skuProductName, skuUnitType, skuUnitPrice,
                                                            skuImgUrl, skuProductCode, skuProductBarcode, skuTag,
                                                            skuCustomText, skuSortOrder) },
        { name: "updateProduct", call: () => SkuApi.updateProduct(window, {
              "id": skuProductId, "name": skuProductName + " updated", "unitType": skuUnitType,
              "unitPrice": skuUnitPrice, "imgUrl": skuImgUrl, "code": skuProductCode,
              "barcode": skuProductBarcode, "sort": skuSortOrder, "custom": skuCustomText }) },
        { name: "deleteProduct", call: () => SkuApi.deleteProduct(window, skuProductId) },
        { name: "getInventory", call: () => SkuApi.getInventory(window, skuInventoryId) },
        { name: "getInventoryList", call: () => SkuApi.getInventoryList(window, pageIndex, pageSize, skuProductName) },
        { name: "createInventory", call: () => SkuApi.createInventory(window, skuProductId, skuQuantity, skuCustomText) },
        { name: "updateInventory", call: () => SkuApi.updateInventory(window, skuProductId, skuCustomText) },
        { name: "deleteInventory", call: () => SkuApi.deleteInventory(window, skuInventoryId) },
        { name: "addInventory", call: () => SkuApi.addInventory(window, skuProductId, skuQuantity) },
        { name: "subInventory", call: () => SkuApi.subInventory(window, skuProductId, skuQuantity) },
        { name: "adjInventory", call: () => SkuApi.adjInventory(window, skuProductId, skuQuantity) }
    ]
    readonly property var uploadCalls: [
        { name: "uploadImg", call: () => UploadApi.uploadImg(window, uploadFilePath, { "tag": "test" }) },
        { name: "uploadVideo", call: () => UploadApi.uploadVideo(window, uploadVideoPath !== "" ? uploadVideoPath : uploadFilePath,
                                                                 { "tag": "test" }) }
    ]

    function press(labelWord, entry) {
        if (labelWord === "User" && entry.name === "signIn")
            signIn()
        else
            run(labelWord + "." + entry.name, entry.call())
    }

    // The page is taller than the window: it scrolls, and the result area keeps some room.
    ScrollView {
        id: page
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: page.availableWidth
            height: Math.max(implicitHeight, page.availableHeight)
            spacing: 12

            Item { Layout.preferredHeight: 4 }

            GroupBox {
                title: "配置"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 10

                    RowLayout {
                        spacing: 8
                        PropField { label: "Base URL"; prop: "baseUrl"; placeholder: "例如 http://127.0.0.1:8001/v1" }
                        Button {
                            objectName: "applyButton"
                            text: "应用"
                            onClicked: window.applyConfig()
                        }
                    }
                    RowLayout {
                        spacing: 8
                        PropField {
                            label: "Token"
                            prop: "token"
                            secret: true
                            placeholder: "可选：Bearer token（不需要写 Bearer 前缀）"
                        }
                    }
                }
            }

            CallGroup {
                title: "用户接口"
                groupWord: "User"
                labelWord: "User"
                calls: window.userCalls

                RowLayout {
                    spacing: 8
                    PropField { label: "Phone"; prop: "loginPhone" }
                    PropField { label: "Password"; prop: "loginPassword"; secret: true }
                    PropField { label: "SMS"; prop: "smsCode" }
                }
            }

            CallGroup {
                title: "管理接口"
                groupWord: "Admin"
                labelWord: "Admin"
                calls: window.adminCalls

                RowLayout {
                    spacing: 8
                    PropSpin { label: "Tenant"; prop: "tenantId"; from: 1 }
                    PropSpin { label: "Role"; prop: "roleId"; from: 1 }
                    PropSpin { label: "UserId"; prop: "userId"; from: 1 }
                    CheckBox {
                        objectName: "check_userDisabled"
                        text: "User disabled"
                        checked: window.userDisabled
                        onToggled: window.userDisabled = checked
                    }
                }
                RowLayout {
                    spacing: 8
                    PropSpin { label: "PageIdx"; prop: "pageIndex"; from: 0 }
                    PropSpin { label: "PageSize"; prop: "pageSize"; from: 1 }
                    PropField { label: "UserName"; prop: "userNameFilter" }
                }
                RowLayout {
                    spacing: 8
                    PropField { label: "Role name"; prop: "roleName" }
                    PropField { label: "Desc"; prop: "roleDesc" }
                }
                RowLayout {
                    spacing: 8
                    PropField { label: "Config key"; prop: "configKey" }
                    PropField { label: "Config value"; prop: "configValue" }
                }
                RowLayout {
                    spacing: 8
                    PropField { label: "Permission API"; prop: "permissionApi" }
                    PropField { label: "Method"; prop: "permissionMethod" }
                }
            }

            CallGroup {
                title: "SKU 接口"
                groupWord: "SKU"
                labelWord: "Sku"
                calls: window.skuCalls

                RowLayout {
                    spacing: 8
                    PropSpin { label: "Kind"; prop: "skuKindId"; from: 0 }
                    PropSpin { label: "Category"; prop: "skuCategoryId"; from: 0 }
                    PropSpin { label: "Parent"; prop: "skuParentCategoryId"; from: 0 }
                    PropSpin { label: "Sort"; prop: "skuSortOrder"; from: 0 }
                }
                RowLayout {
                    spacing: 8
                    PropSpin { label: "Product"; prop: "skuProductId"; from: 0 }
                    PropSpin { label: "Inventory"; prop: "skuInventoryId"; from: 0 }
                    PropSpin { label: "Qty"; prop: "skuQuantity"; from: 0 }
                }
                RowLayout {
                    spacing: 8
                    PropField { label: "Name"; prop: "skuProductName" }
                    PropField { label: "Code"; prop: "skuProductCode" }
                    PropField { label: "Barcode"; prop: "skuProductBarcode" }
                }
                RowLayout {
                    spacing: 8
                    PropField { label: "Unit"; prop: "skuUnitType" }
                    Label { text: "Price" }
                    TextField {
                        id: priceField
                        objectName: "field_skuUnitPrice"
                        Layout.fillWidth: true
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        validator: DoubleValidator {
                            bottom: 0
                            top: 100000
                            decimals: 2
                            notation: DoubleValidator.StandardNotation
                            locale: "C"
                        }
                        // Shown once; an emptied field then gives a price that is not a number.
                        Component.onCompleted: text = String(window.skuUnitPrice)
                        onTextChanged: window.skuUnitPrice = parseFloat(text)
                    }
                    PropField { label: "Tag"; prop: "skuTag" }
                    PropField { label: "Custom"; prop: "skuCustomText" }
                }
                RowLayout {
                    spacing: 8
                    PropField { label: "Category name"; prop: "skuCategoryName" }
                    PropField { label: "Image URL"; prop: "skuImgUrl" }
                }
            }

            CallGroup {
                title: "上传接口"
                groupWord: "Upload"
                labelWord: "Upload"
                calls: window.uploadCalls

                RowLayout {
                    spacing: 8
                    PropField { label: "Image path"; prop: "uploadFilePath"; placeholder: "用于 uploadImg" }
                }
                RowLayout {
                    spacing: 8
                    PropField { label: "Video path"; prop: "uploadVideoPath"; placeholder: "用于 uploadVideo" }
                }
            }

            Label {
                objectName: "statusLabel"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: "Status: " + window.statusText
                font.bold: true
                elide: Text.ElideRight
            }

            ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 200
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 16

                TextArea {
                    objectName: "resultArea"
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    wrapMode: TextEdit.WordWrap
                    text: window.lastResultText
                }
            }
        }
    }

    // A labelled text field bound both ways to a property of the window.
    component PropField: RowLayout {
        id: propField
        property string label
        property string prop
        property bool secret: false
        property string placeholder: ""
        spacing: 8
        Layout.fillWidth: true

        Label { text: propField.label }
        TextField {
            objectName: "field_" + propField.prop
            Layout.fillWidth: true
            Layout.minimumWidth: 80
            echoMode: propField.secret ? TextInput.Password : TextInput.Normal
            placeholderText: propField.placeholder
            Binding on text { value: window[propField.prop] }
            onTextChanged: window[propField.prop] = text
        }
    }

    // A labelled spin box of whole numbers up to 99, bound both ways to a property.
    component PropSpin: RowLayout {
        id: propSpin
        property string label
        property string prop
        property int from: 0
        spacing: 8

        Label { text: propSpin.label }
        SpinBox {
            objectName: "spin_" + propSpin.prop
            from: propSpin.from
            to: 99
            stepSize: 1
            editable: true
            Binding on value { value: window[propSpin.prop] }
            onValueModified: window[propSpin.prop] = value
        }
    }

    // A group of labelled rows over a flowing row of call buttons.
    component CallGroup: GroupBox {
        id: group
        property string groupWord
        property string labelWord
        property var calls: []
        default property alias rows: rowColumn.data
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16

        ColumnLayout {
            anchors.fill: parent
            spacing: 10

            ColumnLayout {
                id: rowColumn
                Layout.fillWidth: true
                spacing: 10
            }

            Flow {
                Layout.fillWidth: true
                spacing: 10

                Repeater {
                    model: group.calls
                    Button {
                        required property var modelData
                        objectName: "call_" + group.labelWord + "_" + modelData.name
                        text: group.groupWord + ": " + modelData.name
                        enabled: modelData.name === "uploadImg" ? window.uploadFilePath !== ""
                               : modelData.name === "uploadVideo" ? (window.uploadVideoPath !== "" || window.uploadFilePath !== "")
                               : true
                        onClicked: window.press(group.labelWord, modelData)
                    }
                }
            }
        }
    }

    Component.onCompleted: applyConfig()
}
