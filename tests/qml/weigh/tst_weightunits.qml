import QtQuick
import QtTest
import "qrc:/qt/qml/Kelmor/src/qml/views/components/weightUnits.js" as Units

// The unit rule, the conversion between units, number reading and two-decimal texts that
// the weighed and stock lines share.
TestCase {
    name: "WeightUnits"

    function test_normalizeUnit_data() {
        return [
            { tag: "公斤", unit: "公斤", expected: "kg" },
            { tag: "千克", unit: "千克", expected: "kg" },
            { tag: "KG", unit: "KG", expected: "kg" },
            { tag: "kg with blanks", unit: "  kg\t", expected: "kg" },
            { tag: "公斤/箱", unit: "公斤/箱", expected: "kg" },
            { tag: "斤", unit: "斤", expected: "jin" },
            { tag: "市斤", unit: "市斤", expected: "jin" },
            { tag: "半斤", unit: "半斤", expected: "jin" },
            { tag: "克", unit: "克", expected: "g" },
            { tag: "500克", unit: "500克", expected: "g" },
            { tag: "毫克", unit: "毫克", expected: "g" },
            { tag: "G", unit: "G", expected: "g" },
            { tag: "kgs", unit: "kgs", expected: "kg" },
            { tag: "个", unit: "个", expected: "kg" },
            { tag: "两", unit: "两", expected: "kg" },
            { tag: "lb", unit: "lb", expected: "kg" },
            { tag: "blanks only", unit: "   ", expected: "kg" },
            { tag: "empty", unit: "", expected: "kg" },
            { tag: "null", unit: null, expected: "kg" },
            { tag: "undefined", unit: undefined, expected: "kg" }
        ]
    }

    function test_normalizeUnit(data) {
        compare(Units.normalizeUnit(data.unit), data.expected)
    }

    function test_convertWeight_data() {
        return [
            { tag: "kg to jin", w: 1.234, from: "公斤", to: "斤", expected: 2.468 },
            { tag: "jin to g", w: 2.5, from: "斤", to: "克", expected: 1250 },
            { tag: "jin to kg", w: 3, from: "斤", to: "kg", expected: 1.5 },
            { tag: "g to jin", w: 500, from: "g", to: "市斤", expected: 1 },
            { tag: "kg to g", w: 0.25, from: "千克", to: "500克", expected: 250 },
            { tag: "same unit unchanged", w: 1.23456, from: "公斤", to: "KG", expected: 1.23456 },
            { tag: "个 counts as kg", w: 1.5, from: "公斤", to: "个", expected: 1.5 },
            { tag: "empty unit counts as kg", w: 1.5, from: "斤", to: "", expected: 0.75 },
            { tag: "text weight", w: "2.5", from: "kg", to: "斤", expected: 5 },
            { tag: "empty text weight", w: "", from: "kg", to: "斤", expected: 0 },
            { tag: "not a number", w: "abc", from: "kg", to: "斤", expected: 0 },
            { tag: "exponent text is not a number", w: "1e3", from: "kg", to: "kg", expected: 0 },
            { tag: "negative", w: -0.5, from: "kg", to: "g", expected: -500 }
        ]
    }

    function test_convertWeight(data) {
        fuzzyCompare(Units.convertWeight(data.w, data.from, data.to), data.expected, 1e-12)
    }

    function test_readNumber_data() {
        return [
            { tag: "number", v: 12.5, expected: 12.5 },
            { tag: "empty text", v: "", expected: 0 },
            { tag: "integer text", v: "42", expected: 42 },
            { tag: "decimal text", v: "1.25", expected: 1.25 },
            { tag: "negative text", v: "-3.5", expected: -3.5 },
            { tag: "trailing dot", v: "5.", expected: 5 },
            { tag: "0.", v: "0.", expected: 0 },
            { tag: "leading zeros", v: "007.50", expected: 7.5 },
            { tag: "lone minus", v: "-", nan: true },
            { tag: "two dots", v: "1.2.3", nan: true },
            { tag: "exponent", v: "1e3", nan: true },
            { tag: "hex", v: "0x10", nan: true },
            { tag: "blanks", v: "  ", nan: true },
            { tag: "blanks around", v: " 1 ", nan: true },
            { tag: "plus sign", v: "+1", nan: true },
            { tag: "letters", v: "abc", nan: true },
            { tag: "Infinity text", v: "Infinity", nan: true },
            { tag: "null", v: null, nan: true },
            { tag: "undefined", v: undefined, nan: true },
            { tag: "boolean", v: true, nan: true },
            { tag: "object", v: ({ a: 1 }), nan: true }
        ]
    }

    function test_readNumber(data) {
        var n = Units.readNumber(data.v)
        if (data.nan) {
            verify(isNaN(n), "expected NaN, got " + n)
            compare(Units.numberOrZero(data.v), 0)
            verify(!Units.isNumber(data.v))
        } else {
            compare(n, data.expected)
            compare(Units.numberOrZero(data.v), data.expected)
            verify(Units.isNumber(data.v))
        }
    }

    function test_twoDecimals_data() {
        return [
            { tag: "1.125 half up", v: 1.125, expected: "1.13" },
            { tag: "0.125 half up", v: 0.125, expected: "0.13" },
            { tag: "2.675 stored below half", v: 2.675, expected: "2.67" },
            { tag: "1.005 stored below half", v: 1.005, expected: "1.00" },
            { tag: "-0.004 keeps its sign", v: -0.004, expected: "-0.00" },
            { tag: "negative zero", v: -0, expected: "0.00" },
            { tag: "-1.125 half away from zero", v: -1.125, expected: "-1.13" },
            { tag: "integer", v: 12, expected: "12.00" },
            { tag: "no grouping", v: 1234567.891, expected: "1234567.89" },
            { tag: "weight times price", v: 1.234 * 9.8, expected: "12.09" },
            { tag: "text", v: "2.5", expected: "2.50" },
            { tag: "empty text", v: "", expected: "0.00" },
            { tag: "not a number", v: "x", expected: "0.00" },
            { tag: "NaN", v: NaN, expected: "0.00" }
        ]
    }

    function test_twoDecimals(data) {
        compare(Units.twoDecimals(data.v), data.expected)
    }
}
