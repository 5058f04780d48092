#!/usr/bin/env python3
"""Generates vecfont/services/console_font_data.cpp: the 8x16 and 8x8 bitmaps of the 256 CP437
characters that PRINT draws in the graphics modes and the PNG writer uses for the text screen.

The bitmaps come from the VGA faces of Debian's console-setup fonts (public domain, see
services/console_font.NOTICE). Each CP437 byte is looked up by its Unicode code point (the
table in services/cp437.cpp) in the PSF unicode tables of the faces below, in order. The few
characters that no 8x8 face has (or shows rightly) are drawn here (OWN_8X8), and the 8x8 box
pieces 0xB3..0xDA are rows of the 8x16 ones (the 8x8 faces lack the double lines).

Usage: scripts/make-console-font.py [--fonts DIR] [--out FILE]
Needs the Debian package console-setup-linux (only to regenerate, not to build).
"""
import argparse
import gzip
import os
import re
import struct
import textwrap

FACES_16 = ["FullGreek-VGA16.psf.gz", "Uni2-VGA16.psf.gz"]
FACES_8 = ["Uni2-VGA8.psf.gz", "FullGreek-VGA8.psf.gz"]
# Code points the 8x16 faces carry under a near neighbour's name.
ALIASES = {0x25BA: [0x25B6], 0x25C4: [0x25C0]}

# The rows of an 8x16 box piece that make its 8x8 form: the single line (row 7) lands on row 4,
# the double lines (rows 6 and 8) on rows 3 and 5, and vertical strokes run through.
BOX_ROWS = (0, 2, 4, 6, 7, 8, 12, 14)

# 8x8 glyphs of this project's own, for characters the 8x8 faces lack or show wrongly (their
# unicode tables give arrows for the triangles 0x10 and 0x11, and box pieces or neighbouring
# symbols for most Greek letters).
OWN_8X8 = {
    0xE2: ["#######.", "##...##.", "##......", "##......", "##......", "##......", "##......",
           "........"],
    0xE3: ["........", "#######.", ".##.##..", ".##.##..", ".##.##..", ".##.##..", ".##.##..",
           "........"],
    0xE4: ["#######.", "##...##.", ".##.....", "..##....", ".##.....", "##...##.", "#######.",
           "........"],
    0xE5: ["........", "........", ".######.", "##.##...", "##.##...", "##.##...", ".###....",
           "........"],
    0xE7: ["........", ".###.##.", "##.###..", "...##...", "...##...", "...##...", "...##...",
           "........"],
    0xE8: ["######..", "..##....", ".####...", "##..##..", "##..##..", ".####...", "..##....",
           "######.."],
    0xE9: ["..###...", ".##.##..", "##...##.", "#######.", "##...##.", ".##.##..", "..###...",
           "........"],
    0xEA: ["..###...", ".##.##..", "##...##.", "##...##.", ".##.##..", ".##.##..", "###.###.",
           "........"],
    0xEB: ["..####..", ".##.....", "..##....", ".#####..", "##...##.", "##...##.", ".#####..",
           "........"],
    0xED: ["......#.", ".....##.", ".######.", "##.##.##", "##.##.##", ".######.", ".##.....",
           "##......"],
    0xEE: ["..####..", ".##.....", "##......", "#####...", "##......", ".##.....", "..####..",
           "........"],
    0x10: ["#.......", "###.....", "#####...", "#######.", "#####...", "###.....", "#.......",
           "........"],
    0x11: ["......#.", "....###.", "..#####.", "#######.", "..#####.", "....###.", "......#.",
           "........"],
    0x9E: ["#####...", ".##.##..", ".##.##..", ".####.#.", ".##.####", ".##..##.", "####.###",
           "........"],
    0xA9: ["........", "........", "#######.", "##......", "##......", "##......", "........",
           "........"],
    0xEC: ["........", "........", ".###.##.", "##.##.##", "##.##.##", ".##.###.", "........",
           "........"],
    0xEF: ["........", ".#####..", "##...##.", "##...##.", "##...##.", "##...##.", "##...##.",
           "........"],
    0xF0: ["........", "#######.", "........", "#######.", "........", "#######.", "........",
           "........"],
}

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def cp437_table():
    text = open(os.path.join(ROOT, "services", "cp437.cpp"), encoding="utf-8").read()
    body = text[text.index("cp437-table-begin"):text.index("cp437-table-end")]
    table = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]{4,6}),", body)]
    assert len(table) == 256, len(table)
    return table


def load_psf(path):
    """(width, height, glyph bitmaps, {code point: glyph index}) of a PSF1 or PSF2 file."""
    data = gzip.open(path).read()
    mapping = {}
    if data[:2] == b"\x36\x04":  # PSF1: 8 wide, 256 or 512 glyphs, UCS-2 table
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
        table, glyph, i, sequence = data[4 + count * height:], 0, 0, False
        while mode & 2 and glyph < count and i + 1 < len(table):
            value = struct.unpack_from("<H", table, i)[0]
            i += 2
            if value == 0xFFFF:
                glyph, sequence = glyph + 1, False
            elif value == 0xFFFE:
                sequence = True  # combining sequences follow: not single characters
            elif not sequence:
                mapping.setdefault(value, glyph)
        return 8, height, glyphs, mapping
    magic, _, header, flags, count, size, height, width = struct.unpack_from("<8I", data)
    assert magic == 0x864AB572, path
    glyphs = [data[header + i * size:header + (i + 1) * size] for i in range(count)]
    table, glyph, i, sequence = data[header + count * size:], 0, 0, False
    while flags & 1 and glyph < count and i < len(table):
        lead = table[i]
        if lead == 0xFF:
            glyph, i, sequence = glyph + 1, i + 1, False
        elif lead == 0xFE:
            i, sequence = i + 1, True
        else:
            n = 1 if lead < 0x80 else 2 if lead < 0xE0 else 3 if lead < 0xF0 else 4
            if not sequence:
                mapping.setdefault(ord(table[i:i + n].decode("utf-8")), glyph)
            i += n
    return width, height, glyphs, mapping


def pick(faces, code_point, aliases):
    for name, (_, _, glyphs, mapping) in faces:
        for c in [code_point] + aliases.get(code_point, []):
            if c in mapping:
                return name, bytes(glyphs[mapping[c]])
    return None, None


def build(fonts_dir):
    table = cp437_table()
    faces16 = [(n, load_psf(os.path.join(fonts_dir, n))) for n in FACES_16]
    faces8 = [(n, load_psf(os.path.join(fonts_dir, n))) for n in FACES_8]
    for name, (w, h, _, _) in faces16 + faces8:
        assert w == 8 and h in (8, 16), name
    font16, font8, notes = [], [], []
    for byte, code_point in enumerate(table):
        if byte == 0 or code_point == 0x20 or code_point == 0xA0:
            font16.append(bytes(16))
            font8.append(bytes(8))
            continue
        name16, glyph16 = pick(faces16, code_point, ALIASES)
        if glyph16 is None:
            raise SystemExit("no 8x16 glyph for U+%04X (byte 0x%02X)" % (code_point, byte))
        if 0xB3 <= byte <= 0xDA:
            glyph8 = bytes(glyph16[r] for r in BOX_ROWS)
        elif byte in OWN_8X8:
            glyph8 = bytes(int(row.replace("#", "1").replace(".", "0"), 2) for row in OWN_8X8[byte])
            notes.append("0x%02X" % byte)
        else:
            name8, glyph8 = pick(faces8, code_point, {})
            if glyph8 is None:
                raise SystemExit("no 8x8 glyph for U+%04X (byte 0x%02X)" % (code_point, byte))
        font16.append(glyph16)
        font8.append(glyph8)
    return font16, font8, notes


def emit(font16, font8, notes):
    def rows(font):
        out = []
        for byte, glyph in enumerate(font):
            out.append("    {%s},  // 0x%02X" % (",".join("0x%02X" % b for b in glyph), byte))
        return "\n".join(out)

    own = textwrap.fill("8x8 glyphs of this project's own: " + (", ".join(notes) or "none") + ".",
                        width=97, initial_indent="// ", subsequent_indent="// ")
    return f"""// Generated by scripts/make-console-font.py from the VGA faces of console-setup
// (public domain, see console_font.NOTICE). Do not edit; regenerate instead.
{own}
// 8x8 box pieces 0xB3..0xDA: rows {", ".join(map(str, BOX_ROWS))} of the 8x16 ones.
#include "vecfont/services/console_font.h"

namespace vecfont {{

// One glyph a line.
// clang-format off
const uint8_t kConsoleFont8x16[256][16] = {{
{rows(font16)}
}};

const uint8_t kConsoleFont8x8[256][8] = {{
{rows(font8)}
}};
// clang-format on

}}  // namespace vecfont
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts", default="/usr/share/consolefonts")
    parser.add_argument("--out", default=os.path.join(ROOT, "vecfont", "services", "console_font_data.cpp"))
    args = parser.parse_args()
    font16, font8, notes = build(args.fonts)
    with open(args.out, "w", encoding="ascii", newline="\n") as out:
        out.write(emit(font16, font8, notes))


if __name__ == "__main__":
    main()
