# Script request layer, backend status messages and endpoint modules. The index module
# (src/api/index.js) is listed by the core fragment, which created it.
list(APPEND KELMOR_JS_FILES
    src/api/request.js
    src/api/checkStatus.js
    src/api/modules/common.js
    src/api/modules/user.js
    src/api/modules/admin.js
    src/api/modules/sku.js
    src/api/modules/upload.js
)
