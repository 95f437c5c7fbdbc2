.pragma library
.import "../request.js" as Request
.import "common.js" as Common

// Product categories, products and stock.

function _opts(target, options) { return Common.options(target, options, false) }
function _json(target, options) { return Common.options(target, options, true) }
function _text(v) { return Common.orDefault(v, "") }

function getInventoryLogs(target, pageIndex, pageSize, startAt, endAt, productName, options) {
    return Request.get(Request.withQuery("/sku/inventory_logs", [["page_index", pageIndex], ["page_size", pageSize],
                                                                 ["start_at", startAt], ["end_at", endAt],
                                                                 ["product_name", productName]]),
                       _opts(target, options))
}

function getCategory(target, id, options) {
    return Request.get("/sku/category/" + id, _opts(target, options))
}

function getCategoryList(target, pageIndex, pageSize, name, kindId, options) {
    return Request.get(Request.withQuery("/sku/categorys", [["page_index", pageIndex], ["page_size", pageSize],
                                                            ["name", _text(name)],
                                                            ["kind_id", Common.orDefault(kindId, 0)]]),
                       _opts(target, options))
}

function addCategory(target, kindId, name, parentId, imgUrl, sort, options) {
    return Request.postJson("/sku/category", {
        parentId: Common.orDefaultIfUnset(parentId, 0),
        kindId: kindId,
        name: name,
        imgUrl: Common.orDefaultIfUnset(imgUrl, ""),
        sort: Common.orDefaultIfUnset(sort, 0)
    }, _json(target, options))
}

function updateCategory(target, id, parentId, name, imgUrl, sort, options) {
    return Request.putJson("/sku/category", { id: id, parentId: parentId, name: name, imgUrl: imgUrl, sort: sort },
                           _json(target, options))
}

function deleteCategory(target, kindId, options) {
    return Request.request("DELETE_BODY", "/sku/category/" + kindId, _opts(target, options))
}

function getProduct(target, id, options) {
    return Request.get("/sku/product/" + id, _opts(target, options))
}

function getProductList(target, pageIndex, pageSize, name, code, barcode, pinyin, options) {
    return Request.get(Request.withQuery("/sku/products", [["page_index", pageIndex], ["page_size", pageSize],
                                                           ["name", _text(name)], ["code", _text(code)],
                                                           ["barcode", _text(barcode)], ["pinyin", _text(pinyin)]]),
                       _opts(target, options))
}

function getAllProducts(target, name, code, barcode, pinyin, pageSize, options) {
    var size = Common.orDefault(pageSize, 100)
    var all = []
    function page(index) {
        return getProductList(target, index, size, name, code, barcode, pinyin, options).then(function (reply) {
            var records = Common.listRecords(reply)
            for (var i = 0; i < records.length; ++i)
                all.push(records[i])
            if (records.length < size)
                return all
            return page(index + 1)
        })
    }
    return page(0)
}

function addProduct(target, kindId, name, unitType, unitPrice, imgUrl, code, barcode, tag, custom, sort, options) {
    return Request.postJson("/sku/product", {
        kindId: kindId,
        name: name,
        unitType: unitType,
        unitPrice: unitPrice,
        imgUrl: _text(imgUrl),
        tag: _text(tag),
        code: _text(code),
        barcode: _text(barcode),
        sort: Common.orDefault(sort, 0),
        custom: _text(custom)
    }, _json(target, options))
}

function updateProduct(target, params, options) {
    return Request.putJson("/sku/product", Common.copy(params), _json(target, options))
}

function deleteProduct(target, id, options) {
    return Request.request("DELETE_BODY", "/sku/product/" + id, _opts(target, options))
}

function getInventory(target, id, options) {
    return Request.get("/sku/inventory/" + id, _opts(target, options))
}

function getInventoryList(target, pageIndex, pageSize, productName, pinyin, options) {
    return Request.get(Request.withQuery("/sku/inventorys", [["page_index", pageIndex], ["page_size", pageSize],
                                                             ["product_name", _text(productName)],
                                                             ["pinyin", _text(pinyin)]]),
                       _opts(target, options))
}

function createInventory(target, productId, quantity, custom, options) {
    return Request.postForm("/sku/inventory", { ProductId: productId, Quantity: quantity, Custom: _text(custom) },
                            {}, _opts(target, options))
}

function updateInventory(target, productId, custom, options) {
    return Request.putJson("/sku/product", { productId: productId, custom: custom }, _json(target, options))
}

function deleteInventory(target, id, options) {
    return Request.request("DELETE_BODY", "/sku/inventory/" + id, _opts(target, options))
}

function addInventory(target, productId, quantity, options) {
    return Request.postForm("/sku/add_inventory", { ProductId: productId, Quantity: quantity }, {},
                            _opts(target, options))
}

function subInventory(target, productId, quantity, options) {
    return Request.postForm("/sku/sub_inventory", { ProductId: productId, Quantity: quantity }, {},
                            _opts(target, options))
}

function adjInventory(target, productId, quantity, options) {
    return Request.postJson("/sku/adj_inventory", { productId: productId, quantity: quantity }, _json(target, options))
}
