#!/usr/bin/env python3
"""Writes a seeded image of random SH-4 code for stop_path_trace.cpp: words
of every kind (any 16-bit word, and more often the register, memory,
floating-point and transfer forms), over two parts of the translation, so
that positions of all kinds run with stops before and after them.

Branches by a constant displacement only go forward, so that no run loops
forever; the last position of the first part holds a delayed jump whose
slot is the first position of the second.

    make_random_code.py SEED WORDS OUT
"""
import random
import struct
import sys


def word(rng):
    n, m = rng.randrange(16), rng.randrange(16)
    kind = rng.random()
    if kind < 0.12:
        return rng.randrange(65536)
    if kind < 0.45:  # register forms: and, xor, or, tst, cmp, add, sub, mul, shifts, div
        return rng.choice([0x2000, 0x3000, 0x6000]) | n << 8 | m << 4 | rng.randrange(16)
    if kind < 0.65:  # memory: @Rm, @Rm+, @-Rn, @(disp,Rm), @(R0,Rm), GBR
        return rng.choice([0x0000, 0x1000, 0x2000, 0x5000, 0x6000, 0x8000, 0xC000]) | n << 8 | m << 4 | rng.randrange(16)
    if kind < 0.82:  # floating point
        return 0xF000 | n << 8 | m << 4 | rng.randrange(16)
    if kind < 0.92:  # immediates and system registers
        return rng.choice([0x7000, 0xE000, 0x4000, 0x0000]) | n << 8 | rng.randrange(256)
    # transfers: bt, bf, bt/s, bf/s, bra, bsr, and the register-indirect ones
    return rng.choice([0x8900, 0x8B00, 0x8D00, 0x8F00, 0xA000, 0xB000, 0x400B, 0x402B, 0x0023, 0x0003, 0x000B]) \
        | rng.randrange(256) | (n << 8 if rng.random() < 0.5 else 0)


def forward(w):
    """The word with a constant branch displacement made positive."""
    if (w & 0xF900) == 0x8900:  # bt, bf, bt/s, bf/s: an 8-bit displacement
        return w & ~0x0080
    if (w & 0xE000) == 0xA000:  # bra, bsr: a 12-bit displacement
        return w & ~0x0800
    return w


def main():
    seed, count, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    rng = random.Random(seed)
    words = [forward(word(rng)) for _ in range(count)]
    if count > 8193:
        words[8191] = 0x430B  # jsr @r3, its slot in the next part
        words[8192] = 0x7101  # add #1,r1
    with open(out, "wb") as f:
        f.write(struct.pack(f"<{count}H", *words))


if __name__ == "__main__":
    main()
