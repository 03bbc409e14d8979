#!/usr/bin/env python3
"""Writes a console bootstrap (IP.BIN) that names a boot file.

    make-ip-bin.py [--title TEXT] [--boot NAME] OUT_FILE

The 32 KiB the high-density area starts with, as a console's disc has them:
the text fields of its first 256 bytes (hardware and maker IDs, device
information, area symbols, peripherals, product number and version, release
date, the boot file's name, the maker's name and the title) and zeros for
the rest. The console's boot code and licence screens, which the boot ROM
would run from there, are left out: the machine starts the boot file itself.
Only the Python standard library is used.
"""

import argparse

SIZE = 0x8000

# (offset, width, text): the fields of the meta area.
def fields(title, boot):
    return [
        (0x00, 16, "SEGA SEGAKATANA"),
        (0x10, 16, "SEGA ENTERPRISES"),
        (0x20, 16, "0000 CD-ROM1/1"),
        (0x30, 8, "JUE"),
        (0x38, 8, "E000F10"),
        (0x40, 10, "T0000"),
        (0x4A, 6, "V1.000"),
        (0x50, 16, "20000101"),
        (0x60, 16, boot),
        (0x70, 16, "DUSKMERE TESTS"),
        (0x80, 128, title),
    ]


def bootstrap(title, boot):
    data = bytearray(SIZE)
    for offset, width, text in fields(title, boot):
        encoded = text.encode("ascii")
        if len(encoded) > width:
            raise SystemExit("make-ip-bin: %r is longer than its %d-byte field" % (text, width))
        data[offset:offset + width] = encoded.ljust(width, b" ")
    return bytes(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out_file")
    parser.add_argument("--title", default="TEST PROGRAM")
    parser.add_argument("--boot", default="1ST_READ.BIN")
    args = parser.parse_args()
    with open(args.out_file, "wb") as out:
        out.write(bootstrap(args.title, args.boot))


if __name__ == "__main__":
    main()
