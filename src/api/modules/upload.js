.pragma library
.import "../request.js" as Request
.import "common.js" as Common

// Image and video uploads as multipart forms with the file under "file".

function _upload(path, target, filePath, fields, options) {
    return Request.postForm(path, Common.copy(fields), { file: filePath }, Common.options(target, options, false))
}

function uploadImg(target, filePath, fields, options) {
    return _upload("/upload/img", target, filePath, fields, options)
}

function uploadVideo(target, filePath, fields, options) {
    return _upload("/upload/video", target, filePath, fields, options)
}
