#!/usr/bin/env python3
"""Builds the large program's GD-ROM image around a boot file, the way the
sample disc is built (samples/make-disc.py): three tracks in 2352-byte raw
sectors through tools/make-gdi.py, the ISO 9660 file system at LBA 45000
made by genisoimage, the bootstrap naming 1ST_READ.BIN in bytes 96 to 111.

    make-disc.py [--chd] [--chdman PATH] BOOT_FILE OUT_DIR

OUT_DIR receives large.gdi with large01.bin, large02.raw and large03.bin,
and with --chd also large.chd.
"""

import argparse
import importlib.util
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_GDI = os.path.join(HERE, "..", "..", "tools", "make-gdi.py")


def load_sample_disc():
    """The sample disc's script, whose bootstrap and command runner serve here too."""
    spec = importlib.util.spec_from_file_location("sample_make_disc", os.path.join(HERE, "..", "make-disc.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


SAMPLE = load_sample_disc()
BOOT_NAME = SAMPLE.BOOT_NAME
run = SAMPLE.run


def bootstrap():
    """The large disc's bootstrap: its own text fields, the boot file's name at byte 96."""
    return SAMPLE.bootstrap_sectors([(0, "DUSKMERE LARGE TEST DISC"), (32, "LARGE-0001 V1.000"),
                                     (64, "SELF-MADE BENCHMARK"), (96, BOOT_NAME), (112, "GENERATED SH-4 PROGRAM")])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("boot_file")
    parser.add_argument("out_dir")
    parser.add_argument("--chd", action="store_true", help="also write large.chd")
    parser.add_argument("--chdman", default="chdman")
    args = parser.parse_args()

    out = os.path.abspath(args.out_dir)
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="large-disc-")
    try:
        files = os.path.join(work, "files")
        os.makedirs(files)
        shutil.copyfile(args.boot_file, os.path.join(files, BOOT_NAME))
        boot = os.path.join(work, "bootstrap.bin")
        with open(boot, "wb") as f:
            f.write(bootstrap())
        run([sys.executable, MAKE_GDI, "--gdi-name", "large.gdi", "--prefix", "large",
             "--iso-arg=-V", "--iso-arg=DUSKMERE_LARGE", files, boot, out])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if args.chd:
        chd = os.path.join(out, "large.chd")
        if os.path.exists(chd):
            os.remove(chd)
        run([args.chdman, "createcd", "-i", os.path.join(out, "large.gdi"), "-o", chd])


if __name__ == "__main__":
    main()
