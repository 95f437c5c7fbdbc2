.pragma library
// Chart.js as the module's listing names it (Chart): `Chart.Chart` stands for the library's
// constructor (new, calls, its members, instanceof), and the library is evaluated when that
// is first used instead of at the first `import Kelmor` of every engine (the listing's
// scripts are evaluated then). The library itself is the module file Chart.js.

var _library = null;

function _constructor() {
    if (_library === null) {
        // A document can import the library by its path; a script cannot, except statically.
        var holder = Qt.createQmlObject(
            'import QtQml\nimport "Chart.js" as Library\nQtObject { function library() { return Library } }',
            Qt.application, "qrc:/qt/qml/Kelmor/src/qml/js/ChartHolder.qml");
        _library = holder.library();
        holder.destroy();
    }
    return _library.Chart;
}

var Chart = new Proxy(function () {}, {
    get: function (target, key) {
        var real = _constructor();
        // The script engine's instanceof does not look through a proxy.
        if (key === Symbol.hasInstance)
            return function (value) { return value instanceof real; };
        return Reflect.get(real, key);
    },
    set: function (target, key, value) { return Reflect.set(_constructor(), key, value); },
    has: function (target, key) { return Reflect.has(_constructor(), key); },
    deleteProperty: function (target, key) { return Reflect.deleteProperty(_constructor(), key); },
    construct: function (target, args) { return Reflect.construct(_constructor(), args); },
    apply: function (target, self, args) { return Reflect.apply(_constructor(), self, args); }
});
