// The pinyin library as the module's listing names it (PinyinPro): the library's exports,
// each handing over to the library, which is evaluated at the first call instead of at the
// first `import Kelmor` of every engine (the listing's scripts are evaluated then, and this
// one's dictionary is large). The Pinyin singleton imports the library itself.

let library = null;

function load() {
    if (library === null) {
        // A document can import the library by its path; a script cannot, except statically.
        const holder = Qt.createQmlObject(
            'import QtQml\nimport "PinyinPro.mjs" as Library\nQtObject { function library() { return Library } }',
            Qt.application, "qrc:/qt/qml/Kelmor/src/qml/js/PinyinProHolder.qml");
        library = holder.library();
        holder.destroy();
    }
    return library;
}

// The library's enumeration of output forms, filled from the library when first read.
const outputFormat = {};
let outputFormatFilled = false;
function filledOutputFormat() {
    if (!outputFormatFilled) {
        Object.assign(outputFormat, load().OutputFormat);
        outputFormatFilled = true;
    }
    return outputFormat;
}
export const OutputFormat = new Proxy(outputFormat, {
    get: (target, key) => Reflect.get(filledOutputFormat(), key),
    has: (target, key) => Reflect.has(filledOutputFormat(), key),
    ownKeys: () => Reflect.ownKeys(filledOutputFormat()),
    getOwnPropertyDescriptor: (target, key) => Reflect.getOwnPropertyDescriptor(filledOutputFormat(), key),
    set: () => false,
    defineProperty: () => false,
    deleteProperty: () => false
});

export function addDict(...args) { return load().addDict(...args); }
export function clearCustomDict(...args) { return load().clearCustomDict(...args); }
export function convert(...args) { return load().convert(...args); }
export function customPinyin(...args) { return load().customPinyin(...args); }
export function getFinalParts(...args) { return load().getFinalParts(...args); }
export function getInitialAndFinal(...args) { return load().getInitialAndFinal(...args); }
export function getNumOfTone(...args) { return load().getNumOfTone(...args); }
export function html(...args) { return load().html(...args); }
export function match(...args) { return load().match(...args); }
export function pinyin(...args) { return load().pinyin(...args); }
export function polyphonic(...args) { return load().polyphonic(...args); }
export function removeDict(...args) { return load().removeDict(...args); }
export function segment(...args) { return load().segment(...args); }
export function getPatternsNormalBuilder(...args) { return load().getPatternsNormalBuilder(...args); }
export function createCache(...args) { return load().createCache(...args); }
export function hasPinyinMatch(...args) { return load().hasPinyinMatch(...args); }
export function findMatches(...args) { return load().findMatches(...args); }
