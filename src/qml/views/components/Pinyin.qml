pragma Singleton
import QtQuick
// The library is imported under the singleton's own name; a plain `import Kelmor` here
// would make the two clash.
import "../../js/PinyinPro.mjs" as Pinyin

// Chinese to pinyin for the views: forwards the library and adds the timed building of its
// word patterns and pinyin caches for matching many items.
QtObject {
    id: root

    property list<QtObject> children: [
        QtObject {
            id: d
            objectName: "d"

            property Timer patternTimer: null
            property bool isPatternBuilt: false

            function library() {
                return Pinyin;
            }

            // Steps `generator` on a single-shot timer that belongs to the application: one
            // step per tick, the next tick one interval after a step has finished. The timer
            // destroys itself when the sequence is done, then calls `doneCallback`.
            function generatorExecutor(generator, doneCallback, interval = 500, triggeredOnStart = true) {
                const timer = Qt.createQmlObject("import QtQuick 2.15; Timer {}", Qt.application);
                let sequence = generator;
                timer.interval = interval;
                timer.repeat = false;
                const finish = function () {
                    sequence = null;
                    timer.stop();
                    timer.destroy();
                };
                timer.triggered.connect(function () {
                    if (!sequence)
                        return;
                    let step;
                    try {
                        step = sequence.next();
                    } catch (error) {
                        // A failing step would otherwise leave the timer behind for good.
                        console.warn("[Kelmor] Pinyin: a timed build stopped:", error);
                        finish();
                        return;
                    }
                    if (step.done) {
                        finish();
                        if (typeof doneCallback === "function")
                            doneCallback();
                    } else {
                        timer.start();
                    }
                });
                if (triggeredOnStart) {
                    try {
                        generator.next();
                    } catch (error) {
                        finish();
                        throw error;
                    }
                }
                timer.start();
                return timer;
            }
        }
    ]

    // A bare `Pinyin` in a binding names this type; from a function it is the library.
    readonly property var context: d.library()
    readonly property alias isPatternBuilt: d.isPatternBuilt
    readonly property var outputFormat: Pinyin.OutputFormat

    function buildDefaultPatterns(buildArg) {
        const options = Object.assign({ buildAllAtOnce: true, sizePerBuild: 500, interval: 1500 }, buildArg || {});
        // Also gives a build under way its new slice size.
        const sequence = Pinyin.getPatternsNormalBuilder(options.sizePerBuild);
        if (!sequence || d.isPatternBuilt || (d.patternTimer && d.patternTimer.running))
            return;
        if (options.buildAllAtOnce) {
            while (!sequence.next().done) {
            }
            d.isPatternBuilt = true;
            return;
        }
        d.patternTimer = d.generatorExecutor(sequence, function () { d.isPatternBuilt = true; }, options.interval);
    }

    function addDict(dict, options) {
        Pinyin.addDict(dict, options);
    }

    function clearCustomDict(dict) {
        Pinyin.clearCustomDict(dict);
    }

    function convert(pinyin, options) {
        return Pinyin.convert(pinyin, options);
    }

    function customPinyin(config = {}, options) {
        Pinyin.customPinyin(config, options);
    }

    function html(text, options) {
        return Pinyin.html(text, options);
    }

    function match(text, pinyin, options) {
        return Pinyin.match(text, pinyin, options);
    }

    function pinyin(word, options) {
        return Pinyin.pinyin(word, options);
    }

    function removeDict(dictName) {
        Pinyin.removeDict(dictName);
    }

    function segment(word, options) {
        return Pinyin.segment(word, options);
    }

    function createCache(data, options, buildCache = true) {
        return Pinyin.createCache(data, options, buildCache);
    }

    function rebuildCache(cache, data, asyncArg) {
        cache.data = data;
        const count = data ? data.length : 0;
        const options = Object.assign({ async: true, sizePerBuild: 50, interval: 500, triggeredOnStart: true }, asyncArg || {});
        if (!options.async) {
            cache.build(true);
            return;
        }
        // An earlier timed rebuild of this cache stops here, before this one is stored as
        // the stopper, so that this rebuild never stops itself.
        cache.deleteGenerator();
        const inner = cache.buildGenerator(options.sizePerBuild, true);
        let alive = true;
        let timer = null;
        const stop = function () {
            // A stopper can outlive its timer: it then has nothing left to stop.
            if (!alive)
                return;
            alive = false;
            if (cache.generatorDeleter === stop)
                cache.generatorDeleter = null;
            if (timer) {
                timer.stop();
                timer.destroy();
            }
        };
        const sequence = {
            next: function () {
                // The first step of a cache build calls its stopper: keep it from reaching
                // this rebuild's own.
                if (cache.generatorDeleter === stop)
                    cache.generatorDeleter = null;
                const step = inner.next();
                if (alive && !step.done && count > options.sizePerBuild)
                    cache.generatorDeleter = stop;
                return step;
            }
        };
        const ended = function () {
            alive = false;
            if (cache.generatorDeleter === stop)
                cache.generatorDeleter = null;
        };
        timer = d.generatorExecutor(sequence, ended, options.interval, options.triggeredOnStart);
        stop.timer = timer;
        if (alive && count > options.sizePerBuild)
            cache.generatorDeleter = stop;
    }

    function hasPinyinMatch(cache, item, pinyin) {
        return Pinyin.hasPinyinMatch(cache, item, pinyin);
    }

    function findMatches(cache, pinyin) {
        return Pinyin.findMatches(cache, pinyin);
    }
}
