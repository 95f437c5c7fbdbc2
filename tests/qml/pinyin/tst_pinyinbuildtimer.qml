import QtQuick
import QtTest
import Kelmor

// The word patterns built in slices on the singleton's timer.
TestCase {
    name: "PinyinBuildTimer"

    property QtObject timer: null

    function init() {
        failOnWarning(/.*/);
    }

    function test_1_slicesOnTheTimer() {
        const d = Pinyin.children[0];
        verify(!Pinyin.isPatternBuilt);
        Pinyin.buildDefaultPatterns({ buildAllAtOnce: false, sizePerBuild: 1000, interval: 50 });
        verify(!Pinyin.isPatternBuilt);
        timer = d.patternTimer;
        verify(timer !== null);
        verify(timer.running);
        compare(timer.interval, 50);
        verify(!timer.repeat);

        // Pressed again while it runs: the same build goes on, even when asked for at once.
        Pinyin.buildDefaultPatterns({ buildAllAtOnce: false, sizePerBuild: 1000, interval: 50 });
        Pinyin.buildDefaultPatterns();
        verify(!Pinyin.isPatternBuilt);
        compare(d.patternTimer, timer);

        tryCompare(Pinyin, "isPatternBuilt", true, 20000);
        compare(Pinyin.pinyin("银行"), "yín háng");
        // The timer destroyed itself; the reference to it went with it.
        tryCompare(this, "timer", null, 2000);
        compare(d.patternTimer, null);
    }

    function test_2_pressedAfterTheBuild() {
        Pinyin.buildDefaultPatterns({ buildAllAtOnce: false, sizePerBuild: 200, interval: 10 });
        compare(Pinyin.children[0].patternTimer, null);
        verify(Pinyin.isPatternBuilt);
    }
}
