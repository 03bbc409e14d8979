#!/usr/bin/env python3
"""Builds the discs that the disc tests read, with tools/make-gdi.py.

    test_discs.py OUT_DIR [EDITION_BOOT_FILE]

Each disc is a folder OUT_DIR/<name> holding disc.gdi and its tracks. The
contents are fixed (seeded), so the tests know every byte. With
EDITION_BOOT_FILE (the boot file that the default edition settings name,
the sample game's), the disc "edition" has that file as its boot file. hashes/ holds
random files of random sizes and sums.txt, their digests by sha256sum.
"""

import os
import random
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_GDI = os.path.join(HERE, "..", "..", "tools", "make-gdi.py")


def boot_bytes():
    """The test boot file of most discs."""
    return bytes((7 * i + 3) % 256 for i in range(4000))


def pattern(size, seed):
    rng = random.Random(seed)
    return bytes(rng.getrandbits(8) for _ in range(size))


def bootstrap(name):
    data = bytearray(b"BOOTSTRAP AREA " * 2200)[:32768]
    data[96:112] = name.encode("ascii").ljust(16, b" ")
    return bytes(data)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def standard_files(root):
    write(os.path.join(root, "1ST_READ.BIN"), boot_bytes())
    write(os.path.join(root, "A"), b"HELLO")
    write(os.path.join(root, "EMPTY.BIN"), b"")
    write(os.path.join(root, "B2049.BIN"), pattern(2049, 1))
    write(os.path.join(root, "BIG.BIN"), pattern(131073, 2))
    write(os.path.join(root, "SUB", "INNER.TXT"), b"inner file\n" * 300)


def make(out, name, files, boot_name="1ST_READ.BIN", extra=(), iso_args=()):
    target = os.path.join(out, name)
    shutil.rmtree(target, ignore_errors=True)
    boot = os.path.join(out, "src", name + ".bootstrap")
    write(boot, bootstrap(boot_name))
    command = [sys.executable, MAKE_GDI, "--low-sectors", "10", "--audio-sectors", "20"]
    command += list(extra) + ["--iso-arg=%s" % a for a in iso_args] + [files, boot, target]
    subprocess.run(command, check=True)


def main():
    out = os.path.abspath(sys.argv[1])
    src = os.path.join(out, "src")
    shutil.rmtree(src, ignore_errors=True)

    standard = os.path.join(src, "standard")
    standard_files(standard)
    # The file in the sub-folder is laid out first, before the root's files.
    sort_file = os.path.join(src, "standard.sort")
    write(sort_file, ("%s 100\n" % os.path.join(standard, "SUB", "INNER.TXT")).encode())
    sort = ["-sort", sort_file]
    make(out, "standard", standard, iso_args=sort)
    make(out, "cooked", standard, extra=["--sector-size", "2048", "--prefix", "my track"], iso_args=sort)
    make(out, "lower", standard, boot_name="1st_read.bin")
    make(out, "noext", standard, iso_args=["-d"])
    make(out, "joliet", standard, iso_args=["-J"])

    sub_only = os.path.join(src, "subonly")
    write(os.path.join(sub_only, "SUB", "1ST_READ.BIN"), boot_bytes())
    write(os.path.join(sub_only, "A"), b"HELLO")
    make(out, "subonly", sub_only)

    empty_boot = os.path.join(src, "emptyboot")
    write(os.path.join(empty_boot, "1ST_READ.BIN"), b"")
    make(out, "emptyboot", empty_boot)

    if len(sys.argv) > 2:
        edition = os.path.join(src, "edition")
        with open(sys.argv[2], "rb") as f:
            write(os.path.join(edition, "1ST_READ.BIN"), f.read())
        make(out, "edition", edition)

    single = os.path.join(src, "single")
    write(os.path.join(single, "A"), b"HELLO")
    make(out, "single", single)

    empty = os.path.join(src, "empty")
    os.makedirs(empty, exist_ok=True)
    make(out, "empty", empty)

    many = os.path.join(src, "many")
    for i in range(90):
        write(os.path.join(many, "FILE%03d.DAT" % i), b"%d" % i)
    make(out, "many", many)

    for depth in (16, 17):
        deep = os.path.join(src, "deep%d" % depth)
        write(os.path.join(deep, *(["D"] * depth), "F"), b"deep")
        make(out, "deep%d" % depth, deep, iso_args=["-D"])

    hashes = os.path.join(out, "hashes")
    shutil.rmtree(hashes, ignore_errors=True)
    rng = random.Random(7)
    names = []
    for i in range(12):
        size = rng.choice([0, 1, 63, 64, 65]) if i < 5 else rng.randrange(1, 3 * 1048576)
        name = "random%02d.bin" % i
        write(os.path.join(hashes, name), pattern(size, 100 + i) if size < 4096 else os.urandom(size))
        names.append(name)
    sums = subprocess.run(["sha256sum"] + names, cwd=hashes, check=True, stdout=subprocess.PIPE).stdout
    write(os.path.join(hashes, "sums.txt"), sums)


if __name__ == "__main__":
    main()
