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
    const root = tree.root;
    // Maps of this script engine look keys up one by one, and the root has thousands of
    // children: find those through an object instead.
    const rootChildren = Object.create(null);
    const queue = [];
    root.children.forEach(function (child, key) {
        rootChildren[key] = child;
        child.fail = root;
        queue.push(child);
    });
    for (let index = 0; index < queue.length; index++) {
        const node = queue[index];
        if (node.children.size === 0)
            continue;
        node.children.forEach(function (child, key) {
            let failNode = node.fail;
            let target;
            while (failNode) {
                target = failNode === root ? rootChildren[key] : failNode.children.get(key);
                if (target)
                    break;
                failNode = failNode.fail;
            }
            child.fail = target || root;
            queue.push(child);
        });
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
function matchAnyWithCache(chars, readings, query, options) {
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

// Number of leading characters that two texts share.
function commonPrefixLength(a, b) {
    const end = Math.min(a.length, b.length);
    let length = 0;
    while (length < end && a[length] === b[length])
        length++;
    return length;
}

// The library's strategy for every precision but "any": a dynamic programme over the
// characters of the text and of the query, readings from the cache. Cell dp[i][j] holds the
// longest list of matched positions after i characters and j query characters.
function matchAboveStartWithCache(chars, readings, query, options) {
    const n = chars.length;
    const m = query.length;
    if (m === 0)
        return null;
    // tails[j]: the query from its j-th character (1-based) to the end.
    const tails = new Array(m + 1);
    for (let j = 1; j <= m; j++)
        tails[j] = query.slice(j - 1);
    const skippable = !options.continuous;
    const ignoreSpace = options.space === "ignore";
    const precision = options.precision;
    const lastPrecision = options.lastPrecision;
    const maxLength = lib.maxPinyinLength;
    const empty = [];
    let previous = new Array(m + 1).fill(empty);
    for (let i = 1; i <= n; i++) {
        const c = chars[i - 1];
        const muls = readings[i - 1] || empty;
        const current = new Array(m + 1);
        current[0] = empty;
        if (skippable || (ignoreSpace && c === " ")) {
            for (let j = 1; j <= m; j++)
                current[j - 1] = previous[j - 1];
        }
        for (let j = 1; j <= m; j++) {
            const before = previous[j - 1];
            if (!before || (j !== 1 && before.length === 0))
                continue;
            let candidate = null;
            if (c === query[j - 1]) {
                candidate = before.concat([i - 1]);
                if (!current[j] || candidate.length > current[j].length)
                    current[j] = candidate;
                if (j === m)
                    return current[j];
            }
            if (m - j <= maxLength) {
                const rest = tails[j];
                for (let r = 0; r < muls.length; r++) {
                    if (fitsLast(muls[r], rest, lastPrecision))
                        return candidate || before.concat([i - 1]);
                }
            }
            if (precision === "start") {
                for (let r = 0; r < muls.length; r++) {
                    // Offered to every cell up to which the reading begins the rest of the query.
                    const shared = commonPrefixLength(muls[r], tails[j]);
                    if (shared === 0)
                        continue;
                    candidate = candidate || before.concat([i - 1]);
                    for (let end = j; end <= j - 1 + shared; end++) {
                        if (!current[end] || candidate.length > current[end].length)
                            current[end] = candidate;
                    }
                }
            }
            if (precision === "first") {
                const letter = query[j - 1];
                for (let r = 0; r < muls.length; r++) {
                    if (muls[r][0] === letter) {
                        candidate = candidate || before.concat([i - 1]);
                        if (!current[j] || candidate.length > current[j].length)
                            current[j] = candidate;
                        break;
                    }
                }
            }
            for (let r = 0; r < muls.length; r++) {
                const reading = muls[r];
                if (tails[j].startsWith(reading)) {
                    candidate = candidate || before.concat([i - 1]);
                    const end = j - 1 + reading.length;
                    if (!current[end] || candidate.length > current[end].length)
                        current[end] = candidate;
                    break;
                }
            }
        }
        previous = current;
    }
    return null;
}

// A map for cache entries. This engine's Map compares keys one by one, which makes a test
// over thousands of items cost thousands of comparisons each; texts and numbers are kept
// in a hashed object instead, other keys in a Map.
class EntryMap {
    constructor() {
        this.clear();
    }

    static _slot(key) {
        const type = typeof key;
        return type === "string" ? "s" + key : type === "number" ? "n" + key : null;
    }

    clear() {
        this._primitive = Object.create(null);
        this._other = new Map();
        this.size = 0;
    }

    has(key) {
        const slot = EntryMap._slot(key);
        return slot === null ? this._other.has(key) : slot in this._primitive;
    }

    get(key) {
        const slot = EntryMap._slot(key);
        return slot === null ? this._other.get(key) : this._primitive[slot];
    }

    set(key, value) {
        const slot = EntryMap._slot(key);
        if (!this.has(key))
            this.size++;
        if (slot === null)
            this._other.set(key, value);
        else
            this._primitive[slot] = value;
        return this;
    }

    forEach(callback) {
        for (const slot in this._primitive)
            callback(this._primitive[slot], slot[0] === "s" ? slot.slice(1) : Number(slot.slice(1)), this);
        this._other.forEach((value, key) => callback(value, key, this));
    }
}

class PinyinCache {
    constructor(data = [], options = null) {
        this.cache = new EntryMap();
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
        const lowered = o.insensitive !== false;
        const chars = lib.splitString(lowered ? text.toLowerCase() : text);
        const readings = chars.map((ch) => pinyin(ch, {
            toneType: "none",
            multiple: true,
            type: "array",
            v: o.v,
        }));
        // The characters the readings belong to, so that a test need not split the text again.
        Object.defineProperty(readings, "_chars", { value: chars });
        Object.defineProperty(readings, "_lowered", { value: lowered });
        return readings;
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
    const lowered = options.insensitive !== false;
    const chars = readings._chars && readings._lowered === lowered
        ? readings._chars : lib.splitString(lowered ? text.toLowerCase() : text);
    const rule = options.precision === "any" ? matchAnyWithCache : matchAboveStartWithCache;
    const positions = rule(chars, readings, query, options);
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
    if (!cache || !(cache.cache instanceof EntryMap) || query === undefined || query === null)
        return false;
    return matchPrepared(cache, item, prepareQuery(query, cache._options));
}

export function findMatches(cache, query) {
    if (!cache || !(cache.cache instanceof EntryMap) || query === undefined || query === null)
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
