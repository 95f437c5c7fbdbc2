.pragma library

// The API context {tools, network, router}, handed over once by the main window.
var context = null

function setContext(ctx) {
    context = ctx
}
