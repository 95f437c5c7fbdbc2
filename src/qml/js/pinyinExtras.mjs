// Additions to the pinyin library: its built-in word patterns go into the word tree in
// slices that a caller steps (so a window never stalls on the whole dictionary), and a
// cache of toneless readings answers the library's match test for many items.
//
// Loaded only through PinyinPro.mjs, which hands over the parts of the library that it
// keeps private (the word tree, its pattern list, its string splitter, its match defaults).

import { pinyin } from "./PinyinPro.mjs";

let lib = null;
let patternsNormalBuilder = null;

// Called once by the library module at the end of its own evaluation.
export function attachLibraryInternals(internals) {
    lib = internals;
    patternsNormalBuilder = new PatternsBuilder(internals.acTree, internals.patterns);
}

// Recomputes the failure link of every node, shortest prefixes first. The tree's own
// build links only the nodes that one call created, so after a build in slices the nodes
// of earlier slices would miss words that later slices added below their links.
function relinkFailurePointers(tree) {
    const queue = [];
    for (const child of tree.root.children.values()) {
        child.fail = tree.root;
        queue.push(child);
    }
    for (let index = 0; index < queue.length; index++) {
        const node = queue[index];
        for (const [key, child] of node.children) {
            let failNode = node.fail;
            while (failNode && !failNode.children.has(key))
                failNode = failNode.fail;
            child.fail = failNode ? failNode.children.get(key) : tree.root;
            queue.push(child);
        }
    }
}

class PatternsBuilder {
    constructor(tree, patterns) {
        this.tree = tree;
        this.patterns = patterns;
        this.sizePerBuild = 500;
        this.callbacks = { progress: function () {}, finished: function () {} };
        this.progress = { total: 0, built: 0, percent: 0 };
        this.builder = this._steps();
    }

    *_steps() {
        const total = this.patterns.length;
        this.progress.total = total;
        let position = 0;
        while (position < total) {
            // Read at every slice: a caller may change the size while the build runs.
            const end = Math.min(position + this.sizePerBuild, total);
            this.tree.build(this.patterns.slice(position, end));
            position = end;
            this.progress.built = position;
            this.progress.percent = Math.floor(position * 100 / total);
            this.callbacks.progress(this.progress);
            yield;
        }
        relinkFailurePointers(this.tree);
        this.callbacks.finished();
    }
}

export function getPatternsNormalBuilder(sizePerBuild, progressCallback, finishedCallback) {
    const current = patternsNormalBuilder;
    if (!current)
        return null;
    // A size of zero or less (or no number) would never advance: keep the one in force.
    const size = Math.floor(Number(sizePerBuild));
    if (size >= 1)
        current.sizePerBuild = size;
    if (typeof progressCallback === "function")
        current.callbacks.progress = progressCallback;
    current.callbacks.finished = function () {
        patternsNormalBuilder = null;
        if (typeof finishedCallback === "function")
            finishedCallback();
    };
    return current.builder;
}

// Number of leading characters of `query` that occur in `reading` in order.
function leadingMatchLength(reading, query) {
    let length = 0;
    for (let i = 0; i < reading.length; i++) {
        if (reading[i] === query[length])
            length++;
    }
    return length;
}

// The library's "any" strategy, with each character's readings taken from the cache.
function matchAnyWithCache(text, readings, query, options) {
    const chars = lib.splitString(text);
    const ignoreSpace = options.space === "ignore";
    let rest = query;
    let positions = [];
    for (let i = 0; i < chars.length; i++) {
        if (ignoreSpace && chars[i] === " ") {
            positions.push(i);
            continue;
        }
        if (chars[i] === rest[0]) {
            rest = rest.slice(1);
            positions.push(i);
            continue;
        }
        let longest = 0;
        for (const reading of readings[i] || []) {
            const length = leadingMatchLength(reading, rest);
            if (length > longest)
                longest = length;
        }
        if (longest) {
            rest = rest.slice(longest);
            positions.push(i);
        }
        if (!rest)
            break;
    }
    if (rest)
        return null;
    if (options.continuous && positions.some((value, index) => index > 0 && value !== positions[index - 1] + 1))
        return null;
    if (ignoreSpace)
        positions = positions.filter((i) => chars[i] !== " ");
    return positions.length ? positions : null;
}

function fitsLast(reading, rest, lastPrecision) {
    switch (lastPrecision) {
    case "any": return reading.includes(rest);
    case "start": return reading.startsWith(rest);
    case "first": return reading[0] === rest;
    case "every": return reading === rest;
    }
    return false;
}

// The library's strategy for every precision but "any": a dynamic programme over the
// characters of the text and of the query, readings from the cache.
function matchAboveStartWithCache(text, readings, query, options) {
    const chars = lib.splitString(text);
    const n = chars.length;
    const m = query.length;
    const dp = new Array(n + 1);
    for (let i = 0; i <= n; i++) {
        dp[i] = new Array(m + 1);
        dp[i][0] = [];
    }
    for (let j = 0; j <= m; j++)
        dp[0][j] = [];
    const offer = (i, j, candidate) => {
        if (!dp[i][j] || candidate.length > dp[i][j].length)
            dp[i][j] = candidate;
    };
    for (let i = 1; i <= n; i++) {
        const c = chars[i - 1];
        const muls = readings[i - 1] || [];
        if (!options.continuous || (options.space === "ignore" && c === " ")) {
            for (let j = 1; j <= m; j++)
                dp[i][j - 1] = dp[i - 1][j - 1];
        }
        for (let j = 1; j <= m; j++) {
            const before = dp[i - 1][j - 1];
            if (!before || (j !== 1 && !before.length))
                continue;
            const candidate = before.concat([i - 1]);
            if (c === query[j - 1]) {
                offer(i, j, candidate);
                if (j === m)
                    return dp[i][j];
            }
            if (m - j <= lib.maxPinyinLength) {
                const rest = query.slice(j - 1);
                if (muls.some((reading) => fitsLast(reading, rest, options.lastPrecision)))
                    return candidate;
            }
            if (options.precision === "start") {
                for (const reading of muls) {
                    let end = j;
                    while (end <= m && reading.startsWith(query.slice(j - 1, end))) {
                        offer(i, end, candidate);
                        end++;
                    }
                }
            }
            if (options.precision === "first" && muls.some((reading) => reading[0] === query[j - 1]))
                offer(i, j, candidate);
            const complete = muls.find((reading) => reading === query.slice(j - 1, j - 1 + reading.length));
            if (complete)
                offer(i, j - 1 + complete.length, candidate);
        }
    }
    return null;
}

class PinyinCache {
    constructor(data = [], options = null) {
        this.cache = new Map();
        this.data = data;
        this._options = null;
        this.isBuilt = false;
        this.generatorDeleter = null;
        this.setOptions(options);
    }

    setOptions(options) {
        if (options && options.precision === "any")
            options.lastPrecision = "any";
        this._options = Object.assign({}, lib.matchDefaults, options || {});
    }

    getOptions() {
        return this._options;
    }

    getPinyin(text) {
        return this.cache.get(text);
    }

    clear() {
        this.cache.clear();
        this.isBuilt = false;
    }

    deleteGenerator() {
        if (typeof this.generatorDeleter === "function") {
            const stop = this.generatorDeleter;
            this.generatorDeleter = null;
            stop();
        }
    }

    _text2pinyin(text) {
        const o = this._options;
        const source = o.insensitive !== false ? text.toLowerCase() : text;
        return lib.splitString(source).map((ch) => pinyin(ch, {
            toneType: "none",
            multiple: true,
            type: "array",
            v: o.v,
        }));
    }

    // Stores the entry of one item; 1 when it was cached, 0 when the item has no entry.
    _processItem(item) {
        const o = this._options;
        if (typeof item === "string") {
            this.cache.set(item, this._text2pinyin(item));
            return 1;
        }
        if (item === null || typeof item !== "object"
                || typeof o.textSelector !== "function" || typeof o.keySelector !== "function")
            return 0;
        const texts = o.textSelector(item);
        if (!Array.isArray(texts))
            return 0;
        const entry = new Map();
        for (const text of texts) {
            if (typeof text !== "string")
                continue;
            entry.set(o.insensitive !== false ? text.toLowerCase() : text, this._text2pinyin(text));
        }
        this.cache.set(o.keySelector(item), entry);
        return 1;
    }

    build(force = false) {
        if (this.isBuilt && !force)
            return;
        this.clear();
        const items = this.data || [];
        if (!items.length)
            return;
        for (let i = 0; i < items.length; i++)
            this._processItem(items[i]);
        this.isBuilt = true;
    }

    *buildGenerator(sizePerBuild = 50, force = false) {
        if (this.isBuilt && !force)
            return;
        this.deleteGenerator();
        this.clear();
        const items = this.data || [];
        if (!items.length)
            return;
        let count = 0;
        for (let i = 0; i < items.length; i++) {
            count += this._processItem(items[i]);
            if (count >= sizePerBuild) {
                yield;
                count = 0;
            }
        }
        this.isBuilt = true;
    }
}

export function createCache(data, options, build) {
    const cache = new PinyinCache(data || [], options);
    if (build)
        cache.build();
    return cache;
}

function prepareQuery(query, options) {
    let q = String(query);
    if (options.v)
        q = q.replace(/ü/g, "v");
    if (options.insensitive !== false)
        q = q.toLowerCase();
    if (options.space === "ignore")
        q = q.replace(/\s/g, "");
    return q;
}

function textMatches(text, readings, query, options) {
    const source = options.insensitive !== false ? text.toLowerCase() : text;
    const rule = options.precision === "any" ? matchAnyWithCache : matchAboveStartWithCache;
    const positions = rule(source, readings, query, options);
    return !!positions && positions.length > 0;
}

function matchPrepared(cache, item, query) {
    const o = cache._options;
    if (typeof item === "string") {
        const readings = cache.cache.get(item);
        return readings ? textMatches(item, readings, query, o) : false;
    }
    if (item === null || typeof item !== "object"
            || typeof o.textSelector !== "function" || typeof o.keySelector !== "function")
        return false;
    const entry = cache.cache.get(o.keySelector(item));
    if (!(entry instanceof Map))
        return false;
    for (const [text, readings] of entry) {
        if (textMatches(text, readings, query, o))
            return true;
    }
    return false;
}

export function hasPinyinMatch(cache, item, query) {
    if (!cache || !(cache.cache instanceof Map) || query === undefined || query === null)
        return false;
    return matchPrepared(cache, item, prepareQuery(query, cache._options));
}

export function findMatches(cache, query) {
    if (!cache || !(cache.cache instanceof Map) || query === undefined || query === null)
        return [];
    const prepared = prepareQuery(query, cache._options);
    const items = cache.data || [];
    const result = [];
    for (let i = 0; i < items.length; i++) {
        if (matchPrepared(cache, items[i], prepared))
            result.push(items[i]);
    }
    return result;
}
