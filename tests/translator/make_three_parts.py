#!/usr/bin/env python3
"""Writes the image of three_parts_test.cpp: 2 x 16384 + 512 bytes of SH-4
code, so that it spans three parts of the translation.

Every word is `add #1,r1` (0x7101), except: at byte 0x7FF8, `bra` to 0x8008
(its delay slot, at 0x7FFA, an add), which leaves part 1 for part 2 and skips
the six words from 0x7FFC; and the image's last two words, `rts` and `nop`.
Running it from byte 0 to the return adds 16631 to r1.
"""
import struct
import sys

SIZE = 2 * 16384 + 512
words = [0x7101] * (SIZE // 2)
words[0x7FF8 // 2] = 0xA000 | ((0x8008 - (0x7FF8 + 4)) // 2)
words[-2] = 0x000B  # rts
words[-1] = 0x0009  # nop
with open(sys.argv[1], "wb") as out:
    out.write(struct.pack("<%dH" % len(words), *words))
