import QtQuick
import QtTest
import Kelmor

// Pinyin caches made and rebuilt through the singleton, at once and on timers.
TestCase {
    id: testCase
    name: "PinyinCache"

    property QtObject watched: null
    property QtObject earlier: null

    function items(count, name) {
        const list = [];
        for (let i = 0; i < count; i++)
            list.push((name || "大米") + i);
        return list;
    }

    function init() {
        failOnWarning(/.*/);
        watched = null;
        earlier = null;
    }

    function test_createCache() {
        const built = Pinyin.createCache(["五常大米", "绿豆"]);
        verify(built.isBuilt);
        verify(Pinyin.hasPinyinMatch(built, "五常大米", "wcdm"));
        compare(Pinyin.findMatches(built, "ld"), ["绿豆"]);

        const later = Pinyin.createCache(["五常大米"], null, false);
        verify(!later.isBuilt);
        verify(!Pinyin.hasPinyinMatch(later, "五常大米", "wcdm"));
        later.build();
        verify(Pinyin.hasPinyinMatch(later, "五常大米", "wcdm"));
    }

    function test_rebuildAtOnce() {
        const cache = Pinyin.createCache(["五常大米"]);
        Pinyin.rebuildCache(cache, ["绿豆", "银行"], { async: false });
        verify(cache.isBuilt);
        compare(cache.cache.size, 2);
        compare(Pinyin.findMatches(cache, "wcdm"), []);
        compare(Pinyin.findMatches(cache, "ld"), ["绿豆"]);
        compare(cache.generatorDeleter, null);
    }

    function test_rebuildOnTheTimer() {
        const cache = Pinyin.createCache(["五常大米"]);
        const started = Date.now();
        Pinyin.rebuildCache(cache, items(120));
        compare(cache.cache.size, 50);
        verify(!cache.isBuilt);
        verify(typeof cache.generatorDeleter === "function");
        watched = cache.generatorDeleter.timer;
        compare(watched.interval, 500);

        wait(250);
        compare(cache.cache.size, 50);
        tryVerify(() => cache.cache.size === 100, 3000);
        verify(Date.now() - started >= 450);
        verify(!cache.isBuilt);
        tryVerify(() => cache.isBuilt, 3000);
        verify(Date.now() - started >= 950);
        compare(cache.cache.size, 120);
        compare(cache.generatorDeleter, null);
        tryCompare(testCase, "watched", null, 2000);
    }

    function test_rebuildFewItems_data() {
        return [
            { tag: "fewer than a slice", count: 30 },
            { tag: "exactly a slice", count: 50 },
        ];
    }

    function test_rebuildFewItems(data) {
        const cache = Pinyin.createCache([]);
        Pinyin.rebuildCache(cache, items(data.count), { interval: 20 });
        compare(cache.cache.size, data.count);
        // A build that ends at its first tick needs no stopper.
        compare(cache.generatorDeleter, null);
        tryVerify(() => cache.isBuilt, 2000);
    }

    function test_rebuildTwice_data() {
        return [
            { tag: "after the first finished", overlap: false, triggeredOnStart: true },
            { tag: "after the first finished, first slice at the tick", overlap: false, triggeredOnStart: false },
            { tag: "during the first", overlap: true, triggeredOnStart: true },
            { tag: "during the first, first slice at the tick", overlap: true, triggeredOnStart: false },
        ];
    }

    function test_rebuildTwice(data) {
        const cache = Pinyin.createCache([]);
        Pinyin.rebuildCache(cache, items(120), { interval: 40 });
        earlier = cache.generatorDeleter.timer;
        if (data.overlap) {
            tryVerify(() => cache.cache.size === 100, 2000);
        } else {
            tryVerify(() => cache.isBuilt, 2000);
            compare(cache.generatorDeleter, null);
            tryCompare(testCase, "earlier", null, 2000);
        }

        Pinyin.rebuildCache(cache, items(120, "绿豆"), { interval: 40, triggeredOnStart: data.triggeredOnStart });
        verify(typeof cache.generatorDeleter === "function");
        watched = cache.generatorDeleter.timer;
        verify(watched !== earlier);
        // The earlier build is stopped at once and its timer destroyed.
        tryCompare(testCase, "earlier", null, 1000);
        // The new one never stops itself: it goes on to the end with the new items. (Until its
        // first slice, a cache that was built still reads as built.)
        tryVerify(() => cache.generatorDeleter === null, 3000);
        verify(cache.isBuilt);
        compare(cache.cache.size, 120);
        verify(Pinyin.hasPinyinMatch(cache, "绿豆7", "ld7"));
        verify(!Pinyin.hasPinyinMatch(cache, "大米7", "dm7"));
        tryCompare(testCase, "watched", null, 2000);
    }
}
