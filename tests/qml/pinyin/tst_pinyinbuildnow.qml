import QtQuick
import QtTest
import Kelmor

// The word patterns built within one call, and the library functions the singleton forwards.
TestCase {
    name: "PinyinBuildNow"

    function init() {
        failOnWarning(/.*/);
    }

    function test_1_nothingBuiltAtLoad() {
        verify(!Pinyin.isPatternBuilt);
        compare(Pinyin.pinyin("银行"), "yín xíng");
        verify(Pinyin.context.getPatternsNormalBuilder(500) !== null);
    }

    function test_2_buildAtOnce() {
        Pinyin.buildDefaultPatterns();
        verify(Pinyin.isPatternBuilt);
        compare(Pinyin.children[0].patternTimer, null);
        compare(Pinyin.pinyin("银行"), "yín háng");
        compare(Pinyin.context.getPatternsNormalBuilder(500), null);
        // Nothing is left to build; further calls change nothing.
        Pinyin.buildDefaultPatterns({ buildAllAtOnce: false, sizePerBuild: 200, interval: 10 });
        Pinyin.buildDefaultPatterns();
        verify(Pinyin.isPatternBuilt);
        compare(Pinyin.children[0].patternTimer, null);
    }

    function test_3_forwarding() {
        const lib = Pinyin.context;
        for (const name of ["getFinalParts", "getInitialAndFinal", "getNumOfTone", "polyphonic",
                            "getPatternsNormalBuilder", "createCache", "hasPinyinMatch", "findMatches"])
            compare(typeof lib[name], "function", name);
        compare(Pinyin.outputFormat, lib.OutputFormat);
        compare(Pinyin.convert("pin1 yin1"), "pīn yīn");
        compare(Pinyin.convert(["pīn", "yīn"], { format: "symbolToNum" }), ["pin1", "yin1"]);
        verify(Pinyin.html("拼音").indexOf("py-result-item") >= 0);
        compare(Pinyin.segment("银行卡", { format: Pinyin.outputFormat.ZhSegment }),
                lib.segment("银行卡", { format: lib.OutputFormat.ZhSegment }));
        compare(Pinyin.match("五常大米", "wcdm"), [0, 1, 2, 3]);
        compare(Pinyin.match("五常大米", "wcdx"), null);
        compare(Pinyin.pinyin("大米", { toneType: "none", type: "array" }), ["da", "mi"]);

        Pinyin.addDict({ "大米": "dà mì" }, "test");
        compare(Pinyin.pinyin("大米"), "dà mì");
        Pinyin.removeDict("test");
        compare(Pinyin.pinyin("大米"), "dà mǐ");
        Pinyin.customPinyin({ "能量": "nài liàng" });
        compare(Pinyin.pinyin("能量"), "nài liàng");
        Pinyin.clearCustomDict("pinyin");
        compare(Pinyin.pinyin("能量"), "néng liàng");
    }
}
