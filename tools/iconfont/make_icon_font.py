#!/usr/bin/env python3
"""Builds the program's icon font from an openly licensed icon font.

Each line of the table names an icon, the code point the views use for it, and the code
point of the source font's glyph to draw there. Every other code point of the icon range
gets one plain box glyph, so a missing icon shows as a box rather than as nothing.

usage: make_icon_font.py SOURCE.ttf TABLE OUTPUT.ttf
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

FIRST = 0xE700
LAST = 0xF8B3
FAMILY = "Kelmor Icons"
BOX = "box"


def read_table(path):
    rows = []
    seen = set()
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) < 3:
                sys.exit(f"{path}:{number}: expected name, code point and source code point")
            name, code, source = fields[0], int(fields[1], 16), int(fields[2], 16)
            if not FIRST <= code <= LAST:
                sys.exit(f"{path}:{number}: U+{code:04X} is outside U+{FIRST:04X}..U+{LAST:04X}")
            if name in seen or code in {row[1] for row in rows}:
                sys.exit(f"{path}:{number}: {name} or U+{code:04X} appears twice")
            seen.add(name)
            rows.append((name, code, source))
    return rows


def box_glyph(upm):
    # A hollow square: outer contour clockwise, inner one counter-clockwise.
    pen = TTGlyphPen(None)
    outer, inner = upm // 8, upm // 8 + upm // 16
    for (a, b, forward) in ((outer, upm - outer, True), (inner, upm - inner, False)):
        points = [(a, a), (a, b), (b, b), (b, a)]
        if not forward:
            points.reverse()
        pen.moveTo(points[0])
        for point in points[1:]:
            pen.lineTo(point)
        pen.closePath()
    return pen.glyph()


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    source_path, table_path, output_path = argv[1:]
    source = TTFont(source_path)
    source_cmap = source.getBestCmap()
    source_glyphs = source.getGlyphSet()
    upm = source["head"].unitsPerEm
    rows = read_table(table_path)

    glyphs = {".notdef": TTGlyphPen(None).glyph(), BOX: box_glyph(upm)}
    metrics = {".notdef": (upm, 0), BOX: (upm, upm // 8)}
    cmap = {code: BOX for code in range(FIRST, LAST + 1)}
    for name, code, source_code in rows:
        source_name = source_cmap.get(source_code)
        if source_name is None:
            sys.exit(f"{table_path}: the source font has no glyph at U+{source_code:04X} ({name})")
        pen = TTGlyphPen(source_glyphs)  # decomposes composite glyphs
        source_glyphs[source_name].draw(pen)
        glyph = pen.glyph()
        glyph.recalcBounds(None)
        glyphs[name] = glyph
        metrics[name] = (source["hmtx"][source_name][0], getattr(glyph, "xMin", 0))
        cmap[code] = name

    builder = FontBuilder(upm, isTTF=True)
    builder.setupGlyphOrder(list(glyphs))
    builder.setupCharacterMap(cmap)
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=upm, descent=0)
    builder.setupNameTable({
        "familyName": FAMILY,
        "styleName": "Regular",
        "version": "Version 1.00",
        "psName": FAMILY.replace(" ", "") + "-Regular",
        "copyright": source["name"].getDebugName(0) or "",
        "licenseDescription": "Glyphs from Material Icons, licensed under the Apache License, Version 2.0",
        "licenseInfoURL": "http://www.apache.org/licenses/LICENSE-2.0",
    })
    builder.setupOS2(sTypoAscender=upm, sTypoDescender=0, usWinAscent=upm, usWinDescent=0)
    builder.setupPost()
    # Fixed dates keep the output the same from build to build.
    builder.updateHead(created=0, modified=0)
    builder.save(output_path)


if __name__ == "__main__":
    main(sys.argv)
