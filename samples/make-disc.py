#!/usr/bin/env python3
"""Builds the sample disc, a GD-ROM image of the sample game, from the
committed boot file and data files.

    make-disc.py [--no-chd] [--chdman PATH] OUT_DIR

OUT_DIR receives sample.gdi with its three tracks (sample01.bin, the
low-density data track; sample02.raw, the audio track; sample03.bin, the
high-density data track with the ISO 9660 file system), all written as
2352-byte raw sectors, and sample.chd, made from them by "chdman createcd".

The file system holds 1ST_READ.BIN at its root and the game's data files in
DATA/; the bootstrap (its first 16 sectors) names 1ST_READ.BIN as the boot
file in bytes 96 to 111 of its first sector, where the builder reads it.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.join(HERE, "game")
MAKE_GDI = os.path.join(HERE, "..", "tools", "make-gdi.py")
BOOT_NAME = "1ST_READ.BIN"
DATA_FILES = ("FONT.BIN", "TITLE.BIN")
BOOTSTRAP_SIZE = 16 * 2048


def bootstrap_sectors(fields):
    """The 16 bootstrap sectors: the text fields (offset, text) describing
    the disc, the boot file's name among them at byte 96, zeros after."""
    data = bytearray(BOOTSTRAP_SIZE)
    for offset, text in fields:
        width = 16 if offset == 96 else 32
        data[offset:offset + width] = text.encode("ascii").ljust(width, b" ")
    return bytes(data)


def bootstrap():
    """The sample disc's bootstrap."""
    return bootstrap_sectors([
        (0, "MOTHMERE SAMPLE DISC"),
        (32, "SAMPLE-0001 V1.000"),
        (64, "SELF-MADE SAMPLE"),
        (96, BOOT_NAME),
        (112, "MOTHMERE - A NIGHT ON THE MERE"),
    ])


def stage_files(root):
    """Copies the committed files into the tree that becomes the file system."""
    os.makedirs(os.path.join(root, "DATA"))
    shutil.copyfile(os.path.join(GAME, BOOT_NAME), os.path.join(root, BOOT_NAME))
    for name in DATA_FILES:
        shutil.copyfile(os.path.join(GAME, "data", name), os.path.join(root, "DATA", name))


def run(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if result.returncode != 0:
        sys.stderr.write(result.stdout.decode(errors="replace"))
        raise SystemExit("make-disc: %s failed" % os.path.basename(command[0]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out_dir")
    parser.add_argument("--no-chd", action="store_true", help="write the GDI image only")
    parser.add_argument("--chdman", default="chdman")
    args = parser.parse_args()

    out = os.path.abspath(args.out_dir)
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="make-disc-")
    try:
        files = os.path.join(work, "files")
        stage_files(files)
        boot = os.path.join(work, "bootstrap.bin")
        with open(boot, "wb") as f:
            f.write(bootstrap())
        run([sys.executable, MAKE_GDI, "--gdi-name", "sample.gdi", "--prefix", "sample",
             "--iso-arg=-V", "--iso-arg=MOTHMERE", files, boot, out])
    finally:
        shutil.rmtree(work, ignore_errors=True)

    if not args.no_chd:
        # chdman will not replace an existing image; a stale one must not stay.
        chd = os.path.join(out, "sample.chd")
        if os.path.exists(chd):
            os.remove(chd)
        run([args.chdman, "createcd", "-i", os.path.join(out, "sample.gdi"), "-o", chd])


if __name__ == "__main__":
    main()
