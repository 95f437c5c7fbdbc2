.pragma library
.import "request.js" as Request
.import "modules/user.js" as User
.import "modules/admin.js" as Admin
.import "modules/sku.js" as Sku
.import "modules/upload.js" as Upload

// One import for the views: the request layer and the four endpoint modules.

var request = Request
var user = User
var admin = Admin
var sku = Sku
var upload = Upload

function configure(opts) {
    Request.setDefaults(opts ? opts : {})
}

function setContext(ctx) {
    Request.setContext(ctx ? ctx : {})
}
