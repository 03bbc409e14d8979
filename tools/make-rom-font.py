#!/usr/bin/env python3
"""Draws the boot ROM's font from the /efont/ 24-pixel bitmap fonts.

    make-rom-font.py [--narrow H24] [--wide F24] [--output FILE]

Console programs read glyph bitmaps straight out of the boot ROM, so the
machine carries a font of its own in the console's layout (the layout is
described in kit/dreamcast/bios/rom_font.hpp). This script draws every glyph
of that layout from two X11 bitmap fonts of Debian's xfonts-efont-unicode
package: h24 (12x24 cells) for the narrow glyphs and f24 (24x24 cells) for
the wide ones and the icons, and writes kit/dreamcast/bios/rom_font_data.cpp:
the non-blank glyphs in runs of consecutive slots, their bits in base64.

Left blank: the spaces, narrow slots 256-287, the JIS cells that JIS X 0208
leaves unassigned (and any character the fonts lack: none in 0.4.2), and the
memory-card icons that are neither a letter, a digit, a fill pattern, the
card itself nor one of the few symbols the fonts have. Only the Python
standard library is used; the fonts are read in their PCF form.
"""

import argparse
import base64
import gzip
import os
import struct
import sys
import unicodedata

FONT_DIR = "/usr/share/fonts/X11/misc"
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUTPUT = os.path.normpath(os.path.join(HERE, "..", "kit", "dreamcast", "bios", "rom_font_data.cpp"))

NARROW_COUNT = 288
JIS_COUNT = 7056
SYMBOL_COUNT = 22
ICON_COUNT = 129
ROW = 94

# The areas as kit/dreamcast/bios/rom_font_run.hpp names them.
NARROW, WIDE, ICON = "RomFontArea::Narrow", "RomFontArea::Wide", "RomFontArea::Icon"

PCF_PROPERTIES, PCF_ACCELERATORS, PCF_METRICS, PCF_BITMAPS = 1, 2, 4, 8
PCF_BDF_ENCODINGS = 32
PCF_BYTE_MSB, PCF_BIT_MSB, PCF_COMPRESSED = 4, 8, 0x100


class PcfFont:
    """The glyphs of one PCF font, each drawn into the font's fixed cell."""

    def __init__(self, path):
        opener = gzip.open if path.endswith(".gz") else open
        with opener(path, "rb") as f:
            self.data = f.read()
        if self.data[:4] != b"\x01fcp":
            raise SystemExit(f"make-rom-font: {path} is not a PCF font")
        count, = struct.unpack_from("<i", self.data, 4)
        self.tables = {}
        for i in range(count):
            kind, fmt, _size, offset = struct.unpack_from("<iiii", self.data, 8 + 16 * i)
            self.tables[kind] = (fmt, offset)
        self.ascent, self.descent = self._accelerators()
        self.metrics = self._metrics()
        self.bitmaps = self._bitmaps()
        self.encoding = self._encoding()

    def _table(self, kind):
        fmt, offset = self.tables[kind]
        order = ">" if fmt & PCF_BYTE_MSB else "<"
        return fmt, order, offset + 4

    def _accelerators(self):
        _fmt, order, p = self._table(PCF_ACCELERATORS)
        return struct.unpack_from(order + "ii", self.data, p + 8)

    def _metrics(self):
        fmt, order, p = self._table(PCF_METRICS)
        metrics = []
        if fmt & PCF_COMPRESSED:
            count, = struct.unpack_from(order + "h", self.data, p)
            for i in range(count):
                raw = self.data[p + 2 + 5 * i:p + 7 + 5 * i]
                metrics.append(tuple(b - 0x80 for b in raw))
        else:
            count, = struct.unpack_from(order + "i", self.data, p)
            for i in range(count):
                metrics.append(struct.unpack_from(order + "hhhhh", self.data, p + 4 + 12 * i))
        return metrics  # left bearing, right bearing, advance, ascent, descent

    def _bitmaps(self):
        fmt, order, p = self._table(PCF_BITMAPS)
        count, = struct.unpack_from(order + "i", self.data, p)
        offsets = struct.unpack_from(order + "%di" % count, self.data, p + 4)
        base = p + 4 + 4 * count + 16
        pad = 1 << (fmt & 3)
        msb_bits = bool(fmt & PCF_BIT_MSB)
        if (fmt >> 4) & 3:
            raise SystemExit("make-rom-font: PCF scan units above one byte are not read")
        return [(base + off, pad, msb_bits) for off in offsets]

    def _encoding(self):
        _fmt, order, p = self._table(PCF_BDF_ENCODINGS)
        min2, max2, min1, max1, _default = struct.unpack_from(order + "hhhhh", self.data, p)
        span = max2 - min2 + 1
        count = span * (max1 - min1 + 1)
        indices = struct.unpack_from(order + "%dH" % count, self.data, p + 10)
        table = {}
        for i, glyph in enumerate(indices):
            if glyph != 0xFFFF:
                table[((min1 + i // span) << 8) | (min2 + i % span)] = glyph
        return table

    def has(self, code):
        return code in self.encoding

    def cell(self, code, width, height):
        """The glyph of `code` as rows of 0/1 in a width x height cell, the
        font's baseline at its ascent from the top; None when absent."""
        glyph = self.encoding.get(code)
        if glyph is None:
            return None
        left, right, _advance, ascent, descent = self.metrics[glyph]
        start, pad, msb_bits = self.bitmaps[glyph]
        stride = ((right - left + 7) // 8 + pad - 1) // pad * pad
        rows = [[0] * width for _ in range(height)]
        top = self.ascent - ascent
        for y in range(ascent + descent):
            for x in range(right - left):
                byte = self.data[start + y * stride + x // 8]
                bit = (byte >> (7 - x % 8)) & 1 if msb_bits else (byte >> (x % 8)) & 1
                cy, cx = top + y, left + x
                if bit and 0 <= cy < height and 0 <= cx < width:
                    rows[cy][cx] = 1
        return rows


def pack(rows):
    """Rows of pixels, leftmost pixel in the most significant bit, packed
    back to back without padding (a 12-pixel row takes a byte and a half)."""
    bits = [p for row in rows for p in row]
    out = bytearray()
    for i in range(0, len(bits), 8):
        byte = 0
        for p in bits[i:i + 8]:
            byte = (byte << 1) | p
        out.append(byte)
    return bytes(out)


def blank(width, height):
    return [[0] * width for _ in range(height)]


def inked(rows):
    return rows is not None and any(any(row) for row in rows)


# JIS X 0208 code points that Python's codec maps to one Unicode character
# while the font may draw another.
ALTERNATIVES = {
    0x301C: 0xFF5E, 0xFF5E: 0x301C, 0x2016: 0x2225, 0x2225: 0x2016,
    0x2212: 0xFF0D, 0xFF0D: 0x2212, 0x00A2: 0xFFE0, 0x00A3: 0xFFE1,
    0x00AC: 0xFFE2, 0x2014: 0x2015, 0x2015: 0x2014, 0xFF3C: 0x005C,
}


def centred(rows, width, height):
    """Places a smaller glyph in the middle of a larger cell."""
    out = blank(width, height)
    dx = (width - len(rows[0])) // 2
    dy = (height - len(rows)) // 2
    for y, row in enumerate(rows):
        for x, p in enumerate(row):
            out[y + dy][x + dx] = p
    return out


def wide_glyph(code, wide, narrow):
    """A 24x24 drawing of a Unicode character: the wide font's, else the
    narrow font's centred."""
    for candidate in (code, ALTERNATIVES.get(code)):
        if candidate is not None and wide.has(candidate):
            return wide.cell(candidate, 24, 24)
    for candidate in (code, ALTERNATIVES.get(code)):
        if candidate is not None and narrow.has(candidate):
            return centred(narrow.cell(candidate, 12, 24), 24, 24)
    return None


def narrow_code(slot):
    """The Unicode character of a narrow slot, or None for a blank one."""
    if slot == 0:
        return 0x203E
    if 1 <= slot <= 94:
        return 32 + slot
    if slot == 95:
        return 0x00A5
    if 96 <= slot <= 191:
        return slot + 64
    if 193 <= slot <= 255:
        return 0xFF61 + slot - 193  # JIS X 0201 kana 0xA1-0xDF
    return None


# Half-width sound marks whose compatibility forms are combining marks.
SPACING_MARKS = {0xFF9E: 0x309B, 0xFF9F: 0x309C}


def squeezed(rows):
    """A wide glyph at half its width: each pair of columns merged."""
    return [[row[x] | row[x + 1] for x in range(0, len(row), 2)] for row in rows]


def half_width_kana(code, wide, narrow):
    """The fonts lack the half-width kana at 24 pixels: they are drawn from
    their full-width forms."""
    full = SPACING_MARKS.get(code) or ord(unicodedata.normalize("NFKC", chr(code)))
    rows = wide_glyph(full, wide, narrow)
    return squeezed(rows) if rows is not None else None


def narrow_glyphs(narrow, wide):
    glyphs = {}
    for slot in range(NARROW_COUNT):
        code = narrow_code(slot)
        rows = narrow.cell(code, 12, 24) if code is not None else None
        if rows is None and code == 0x203E:
            rows = narrow.cell(0x00AF, 12, 24)
        if rows is None and code is not None and code >= 0xFF61:
            rows = half_width_kana(code, wide, narrow)
        if inked(rows):
            glyphs[slot] = pack(rows)
    return glyphs


def jis_character(slot):
    """The Unicode character at a slot of the JIS area (rows 1-7, then 16
    on), or None where JIS X 0208 assigns nothing."""
    row = slot // ROW + 1
    if row > 7:
        row += 8
    cell = slot % ROW + 1
    try:
        text = bytes([0xA0 + row, 0xA0 + cell]).decode("euc_jp")
    except UnicodeDecodeError:
        return None
    return ord(text) if len(text) == 1 else None


def card_drawing(size):
    """A memory card seen from the front: case, screen and buttons."""
    rows = blank(size, size)
    s = size / 24
    def box(x0, y0, x1, y1, fill):
        for y in range(round(y0 * s), round(y1 * s)):
            for x in range(round(x0 * s), round(x1 * s)):
                edge = y in (round(y0 * s), round(y1 * s) - 1) or x in (round(x0 * s), round(x1 * s) - 1)
                if fill or edge:
                    rows[y][x] = 1
    box(5, 1, 19, 23, False)
    box(7, 3, 17, 11, False)
    box(8, 15, 11, 18, True)
    box(14, 14, 16, 16, True)
    box(14, 18, 16, 20, True)
    return rows


def circled(letter, narrow):
    """A pad button: the narrow letter inside a ring (the fonts have no
    circled letters at 24 pixels)."""
    rows = centred(narrow.cell(ord(letter), 12, 24), 24, 24)
    for y in range(24):
        for x in range(24):
            if 9.6 <= ((x - 11.5) ** 2 + (y - 11.5) ** 2) ** 0.5 <= 11.6:
                rows[y][x] = 1
    return rows


# Console symbols after the JIS area: copyright, registered, trade mark,
# eight arrows, the pad's buttons A B C D X Y Z, the triggers L and R,
# Start (a number is a character of the fonts, a letter a button), and the
# memory card (None: drawn).
SYMBOLS = [0x00A9, 0x00AE, 0x2122, 0x2191, 0x2193, 0x2190, 0x2192, 0x2197,
           0x2198, 0x2199, 0x2196, "A", "B", "C", "D", "X", "Y", "Z", "L",
           "R", "S", None]


def symbol_rows(symbol, wide, narrow):
    if symbol is None:
        return card_drawing(24)
    if isinstance(symbol, str):
        return circled(symbol, narrow)
    return wide_glyph(symbol, wide, narrow)


def wide_glyphs(wide, narrow):
    assert len(SYMBOLS) == SYMBOL_COUNT
    glyphs = {}
    for slot in range(JIS_COUNT):
        code = jis_character(slot)
        rows = wide_glyph(code, wide, narrow) if code is not None else None
        if inked(rows):
            glyphs[slot] = pack(rows)
    for i, symbol in enumerate(SYMBOLS):
        rows = symbol_rows(symbol, wide, narrow)
        if inked(rows):
            glyphs[JIS_COUNT + i] = pack(rows)
    return glyphs


def pattern(kind):
    """The fill patterns among the icons, by icon number."""
    tests = {
        0x7A: lambda x, y: (x // 4 + y // 4) % 2 == 0,   # checker board
        0x7B: lambda x, y: x % 4 == 0 or y % 4 == 0,     # grid
        0x7C: lambda x, y: x % 2 == 0 and y % 2 == 0,    # light grey
        0x7D: lambda x, y: (x + y) % 4 == 0 or (x - y) % 4 == 0,  # diagonal grid
        0x7E: lambda x, y: (x % 8 - 3.5) ** 2 + (y % 8 - 3.5) ** 2 < 9,  # dots
        0x7F: lambda x, y: (x + y) % 2 == 0 or y % 2 == 0,  # dark grey
    }
    test = tests[kind]
    return [[1 if test(x, y) else 0 for x in range(32)] for y in range(32)]


# Icons drawn from a character of the fonts.
ICON_CHARACTERS = {
    0x06: 0x2641, 0x0A: 0x263A, 0x2A: 0x266A, 0x33: 0x260E, 0x46: 0x263C,
    0x49: 0x2605, 0x4D: 0x2665, 0x4E: 0x2666, 0x4F: 0x2660, 0x50: 0x2663,
}
ICON_CHARACTERS.update({0x56 + d: 0xFF10 + d for d in range(10)})
ICON_CHARACTERS.update({0x60 + c: 0xFF21 + c for c in range(26)})


def icon_rows(icon, wide, narrow):
    if 0x7A <= icon <= 0x7F:
        return pattern(icon)
    if icon == 0x05:
        return card_drawing(32)
    code = ICON_CHARACTERS.get(icon)
    rows = wide_glyph(code, wide, narrow) if code is not None else None
    return centred(rows, 32, 32) if inked(rows) else None


def icon_glyphs(wide, narrow):
    """The icons are stored upside down and mirrored: the last pixel first."""
    glyphs = {}
    for icon in range(ICON_COUNT):
        rows = icon_rows(icon, wide, narrow)
        if inked(rows):
            glyphs[icon] = pack([row[::-1] for row in rows[::-1]])
    return glyphs


def runs(area, glyphs):
    """Groups glyphs into runs of consecutive slots: [area, first slot,
    count, their bitmaps]."""
    out = []
    for slot in sorted(glyphs):
        if out and out[-1][0] == area and out[-1][1] + out[-1][2] == slot:
            out[-1][2] += 1
            out[-1][3].append(glyphs[slot])
        else:
            out.append([area, slot, 1, [glyphs[slot]]])
    return out


def source(all_runs, fonts):
    bits = b"".join(b"".join(r[3]) for r in all_runs)
    text = base64.b64encode(bits).decode("ascii")
    lines = [
        "// Generated by tools/make-rom-font.py from the /efont/ fonts "
        + " and ".join(fonts) + "; do not edit.",
        "// Licence: kit/third_party/rom-font/LICENSE.",
        '#include "dreamcast/bios/rom_font_data.hpp"',
        "",
        "namespace dm::dreamcast::rom_font_data {",
        "",
        "namespace {",
        "",
        "constexpr RomFontRun kRuns[] = {",
    ]
    for area, first, count, _ in all_runs:
        lines.append(f"    {{{area}, {first}, {count}}},")
    lines += ["};", "", "constexpr char kBits[] ="]
    width = 100
    chunks = [text[i:i + width] for i in range(0, len(text), width)]
    lines += [f'    "{c}"' for c in chunks]
    lines[-1] += ";"
    lines += [
        "",
        "} // namespace",
        "",
        "std::span<const RomFontRun> runs() { return kRuns; }",
        "",
        "std::string_view bitsBase64() { return {kBits, sizeof kBits - 1}; }",
        "",
        "} // namespace dm::dreamcast::rom_font_data",
        "",
    ]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description="Draws the boot ROM's font.")
    parser.add_argument("--narrow", default=os.path.join(FONT_DIR, "h24.pcf.gz"))
    parser.add_argument("--wide", default=os.path.join(FONT_DIR, "f24.pcf.gz"))
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    args = parser.parse_args()
    for path in (args.narrow, args.wide):
        if not os.path.exists(path):
            raise SystemExit(f"make-rom-font: {path} is missing (Debian package xfonts-efont-unicode)")
    narrow, wide = PcfFont(args.narrow), PcfFont(args.wide)
    sets = [(NARROW, narrow_glyphs(narrow, wide)), (WIDE, wide_glyphs(wide, narrow)),
            (ICON, icon_glyphs(wide, narrow))]
    all_runs = [r for area, glyphs in sets for r in runs(area, glyphs)]
    fonts = [os.path.basename(p).split(".")[0] for p in (args.narrow, args.wide)]
    with open(args.output, "w", encoding="ascii", newline="\n") as f:
        f.write(source(all_runs, fonts))
    counts = ", ".join(f"{len(g)} {name}" for name, (_, g) in zip(("narrow", "wide", "icon"), sets))
    print(f"make-rom-font: {counts} glyphs in {len(all_runs)} runs -> {args.output}")


if __name__ == "__main__":
    sys.exit(main())
