#!/usr/bin/env python3
"""Writes the sample game's data files from the drawings in this script.

    make-data.py OUT_DIR

FONT.BIN   the game's bitmap font: the header "FNT1", glyph width (8),
           height (8), first character code (32) and glyph count (96), then
           8 bytes per glyph, one per row, bit 7 the leftmost pixel.
TITLE.BIN  the title picture, 320 x 240, palettised and run-length coded:
           the header "PIC1", width, height, palette size and a zero word
           (16-bit little-endian each), the palette as RGB565 words, then
           (run length 1..255, palette index) byte pairs, row after row.

Everything here is drawn by this script; the random parts use a fixed seed,
so the output is the same on every run. Only the Python standard library is
used.
"""

import math
import os
import random
import struct
import sys

# Glyphs of 5 x 7 pixels, drawn in the left of an 8 x 8 cell with one free
# column before them. Lower-case letters use the upper-case drawings.
GLYPHS = {
    " ": [],
    "!": ["..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."],
    '"': [".#.#.", ".#.#.", "....."],
    "#": [".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."],
    "%": ["##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##"],
    "&": [".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"],
    "'": ["..#..", "..#..", "....."],
    "(": ["...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."],
    ")": [".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."],
    "*": [".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."],
    "+": [".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."],
    ",": [".....", ".....", ".....", ".....", "..##.", "..#..", ".#..."],
    "-": [".....", ".....", ".....", "#####", ".....", ".....", "....."],
    ".": [".....", ".....", ".....", ".....", ".....", ".##..", ".##.."],
    "/": ["....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "..##.", ".#...", "#....", "#####"],
    "3": [".###.", "#...#", "....#", "..##.", "....#", "#...#", ".###."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
    ":": [".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."],
    ";": [".....", ".##..", ".##..", ".....", ".##..", "..#..", ".#..."],
    "<": ["...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."],
    "=": [".....", ".....", "#####", ".....", "#####", ".....", "....."],
    ">": [".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."],
    "?": [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "J": ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "[": [".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."],
    "]": [".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."],
    "_": [".....", ".....", ".....", ".....", ".....", ".....", "#####"],
    # Code 127 is the game's heart, shown for each life left.
    "\x7f": [".....", ".#.#.", "#####", "#####", ".###.", "..#..", "....."],
}

WIDTH, HEIGHT = 320, 240


def rgb565(r, g, b):
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)


def font():
    out = bytearray(b"FNT1" + bytes([8, 8, 32, 96]))
    for code in range(32, 128):
        char = chr(code)
        rows = GLYPHS.get(char.upper() if "a" <= char <= "z" else char)
        if rows is None:
            rows = ["#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"]
        cell = []
        for row in rows + ["....."] * (8 - len(rows)):
            bits = 0
            for x, pixel in enumerate(row):
                if pixel == "#":
                    bits |= 0x40 >> x
            cell.append(bits)
        out += bytes(cell)
    return bytes(out)


class Canvas:
    """A picture of palette indices; colours are added to the palette by name."""

    def __init__(self):
        self.palette = []
        self.index = {}
        self.pixels = [[0] * WIDTH for _ in range(HEIGHT)]

    def colour(self, rgb):
        if rgb not in self.index:
            self.index[rgb] = len(self.palette)
            self.palette.append(rgb)
        return self.index[rgb]

    def plot(self, x, y, rgb):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            self.pixels[y][x] = self.colour(rgb)

    def hline(self, x0, x1, y, rgb):
        for x in range(max(0, x0), min(WIDTH, x1)):
            self.plot(x, y, rgb)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


SKY_TOP, SKY_LOW = (12, 10, 38), (70, 48, 110)
MOON, MOON_DARK = (246, 236, 196), (214, 202, 160)
HILLS_FAR, HILLS_NEAR = (34, 30, 70), (20, 24, 44)
WATER_TOP, WATER_LOW = (26, 34, 78), (8, 12, 30)
REED, REED_HEAD = (10, 14, 16), (52, 34, 22)
GLOW = (210, 250, 120)
MOON_X, MOON_Y, MOON_R = 244, 54, 24
SHORE = 168


def draw_sky(c, rng):
    for y in range(SHORE):
        band = min(11, y * 12 // 150)
        c.hline(0, WIDTH, y, mix(SKY_TOP, SKY_LOW, band / 11))
    for _ in range(140):
        x, y = rng.randrange(WIDTH), rng.randrange(140)
        c.plot(x, y, mix((150, 150, 190), (255, 255, 255), rng.random()))
    for _ in range(8):  # a few bright stars with a cross of light
        x, y = rng.randrange(10, WIDTH - 10), rng.randrange(8, 110)
        for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1)):
            c.plot(x + dx, y + dy, (255, 255, 235) if dx == dy == 0 else (170, 170, 210))


def draw_moon(c):
    craters = [(-8, -6, 5), (7, 4, 4), (-3, 10, 3), (10, -9, 2)]
    for y in range(MOON_Y - MOON_R - 6, MOON_Y + MOON_R + 7):
        for x in range(MOON_X - MOON_R - 6, MOON_X + MOON_R + 7):
            d = math.hypot(x - MOON_X, y - MOON_Y)
            if d <= MOON_R:
                dark = any(math.hypot(x - MOON_X - cx, y - MOON_Y - cy) <= r for cx, cy, r in craters)
                c.plot(x, y, MOON_DARK if dark else MOON)
            elif d <= MOON_R + 6:  # a soft halo in two rings
                sky = c.palette[c.pixels[y][x]]
                c.plot(x, y, mix(sky, MOON, 0.35 if d <= MOON_R + 3 else 0.18))


def draw_hills(c):
    for x in range(WIDTH):
        far = 132 + 10 * math.sin(x / 37.0) + 6 * math.sin(x / 13.0 + 1.3)
        near = 150 + 8 * math.sin(x / 23.0 + 2.0) + 4 * math.sin(x / 7.0)
        for y in range(int(far), SHORE):
            c.plot(x, y, HILLS_FAR)
        for y in range(int(near), SHORE):
            c.plot(x, y, HILLS_NEAR)


def draw_water(c, rng):
    for y in range(SHORE, HEIGHT):
        band = (y - SHORE) * 8 // (HEIGHT - SHORE)
        c.hline(0, WIDTH, y, mix(WATER_TOP, WATER_LOW, band / 7))
    # The moon's broken reflection: short streaks that thin out with depth.
    for y in range(SHORE + 2, HEIGHT, 3):
        depth = (y - SHORE) / (HEIGHT - SHORE)
        for _ in range(3):
            half = int((MOON_R + 4) * (1.0 - 0.6 * depth) * rng.uniform(0.3, 1.0))
            centre = MOON_X + rng.randrange(-6, 7)
            c.hline(centre - half, centre + half, y, mix(MOON, WATER_TOP, 0.25 + 0.5 * depth))
    for _ in range(40):  # ripples of starlight
        x, y = rng.randrange(WIDTH - 8), rng.randrange(SHORE + 4, HEIGHT)
        c.hline(x, x + rng.randrange(3, 9), y, mix(WATER_TOP, (150, 150, 200), 0.5))


def draw_reeds(c, rng):
    for base, count in ((4, 16), (262, 14)):
        for _ in range(count):
            x = base + rng.randrange(54)
            top = rng.randrange(150, 196)
            lean = rng.uniform(-0.25, 0.25)
            for y in range(top, HEIGHT):
                c.plot(int(x + lean * (y - top)), y, REED)
            if rng.random() < 0.55:  # a seed head
                for y in range(top - 9, top):
                    for dx in (0, 1):
                        c.plot(x + dx, y, REED_HEAD)
                c.plot(x, top - 11, REED)
                c.plot(x, top - 10, REED)


def draw_fireflies(c, rng):
    for _ in range(14):
        x, y = rng.randrange(20, WIDTH - 20), rng.randrange(120, 220)
        c.plot(x, y, GLOW)
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            c.plot(x + dx, y + dy, mix(GLOW, WATER_TOP, 0.55))


def title_picture():
    rng = random.Random(1986)
    c = Canvas()
    draw_sky(c, rng)
    draw_moon(c)
    draw_hills(c)
    draw_water(c, rng)
    draw_reeds(c, rng)
    draw_fireflies(c, rng)
    if len(c.palette) > 256:
        raise SystemExit("make-data: the title picture has more than 256 colours")
    out = bytearray(b"PIC1" + struct.pack("<4H", WIDTH, HEIGHT, len(c.palette), 0))
    for rgb in c.palette:
        out += struct.pack("<H", rgb565(*rgb))
    for row in c.pixels:
        x = 0
        while x < WIDTH:
            run = 1
            while x + run < WIDTH and run < 255 and row[x + run] == row[x]:
                run += 1
            out += bytes([run, row[x]])
            x += run
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: make-data.py OUT_DIR")
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, data in (("FONT.BIN", font()), ("TITLE.BIN", title_picture())):
        with open(os.path.join(sys.argv[1], name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
