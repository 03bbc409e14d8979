#!/usr/bin/env python3
"""Builds a GD-ROM image in the GDI form from a folder of files.

    make-gdi.py [options] FILES_DIR BOOTSTRAP OUT_DIR

The disc has three tracks, the usual shape of a GD-ROM:
  1. a low-density data track at LBA 0 (--low-sectors sectors, each filled
     with a pattern that names its FAD);
  2. an audio track after the usual 150-sector gap (--audio-sectors sectors
     of silence, or --audio-file: raw 16-bit little-endian stereo samples at
     44,100 Hz, padded with silence to whole sectors);
  3. the high-density data track at LBA 45000: an ISO 9660 file system of
     FILES_DIR, made by genisoimage (or xorriso) with "-C 0,45000" so that
     its block numbers count from LBA 45000, with BOOTSTRAP in its first 16
     sectors ("-G").

Data tracks are written as 2352-byte raw Mode 1 sectors (sync pattern,
header with the sector's address, 2048 bytes of user data 16 bytes in, and
an error-correction area left zero) or, with --sector-size 2048, as the
user data alone. The audio track always has 2352-byte sectors. OUT_DIR
receives the table (--gdi-name, default disc.gdi) and the track files
(named PREFIX01.bin, PREFIX02.raw, PREFIX03.bin; --prefix, default
"track"). Names with spaces are written in double quotes.

Extra arguments for the ISO 9660 tool go after --iso-arg (repeatable), for
example --iso-arg=-d to drop the trailing dot of names without an
extension. Only the Python standard library is used.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

SECTOR = 2048
RAW = 2352
HIGH_DENSITY_LBA = 45000
SYNC = b"\x00" + b"\xff" * 10 + b"\x00"


def bcd(value):
    return ((value // 10) << 4) | (value % 10)


def raw_sector(lba, user_data):
    """A Mode 1 raw sector around 2048 bytes of user data."""
    fad = lba + 150
    minutes, rest = divmod(fad, 75 * 60)
    seconds, frames = divmod(rest, 75)
    header = bytes([bcd(minutes % 100), bcd(seconds), bcd(frames), 1])
    return SYNC + header + user_data + bytes(RAW - 16 - SECTOR)


def write_data_track(path, first_lba, sectors, sector_size):
    """Writes an iterable of 2048-byte user-data sectors as a track file."""
    count = 0
    with open(path, "wb") as out:
        for index, data in enumerate(sectors):
            if sector_size == RAW:
                out.write(raw_sector(first_lba + index, data))
            else:
                out.write(data)
            count += 1
    return count


def low_density_sectors(count):
    for lba in range(count):
        text = ("LOW DENSITY FAD %d " % (lba + 150)).encode("ascii")
        yield (text * (SECTOR // len(text) + 1))[:SECTOR]


def iso_sectors(iso_path):
    with open(iso_path, "rb") as source:
        while True:
            block = source.read(SECTOR)
            if not block:
                return
            yield block.ljust(SECTOR, b"\x00")


def make_iso(tool, files_dir, bootstrap, iso_path, extra):
    if tool == "xorriso":
        command = ["xorriso", "-as", "mkisofs"]
    else:
        command = ["genisoimage"]
    command += ["-quiet", "-C", "0,%d" % HIGH_DENSITY_LBA, "-G", bootstrap]
    command += extra + ["-o", iso_path, files_dir]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        sys.stderr.write(result.stderr.decode(errors="replace"))
        raise SystemExit("make-gdi: %s failed" % command[0])


def gdi_name(name):
    return '"%s"' % name if " " in name else name


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("files_dir")
    parser.add_argument("bootstrap")
    parser.add_argument("out_dir")
    parser.add_argument("--sector-size", type=int, choices=[RAW, SECTOR], default=RAW)
    parser.add_argument("--low-sectors", type=int, default=300)
    parser.add_argument("--audio-sectors", type=int, default=150)
    parser.add_argument("--audio-file", help="the audio track's samples (its length sets the track's)")
    parser.add_argument("--gdi-name", default="disc.gdi")
    parser.add_argument("--prefix", default="track")
    parser.add_argument("--tool", choices=["genisoimage", "xorriso"], default="genisoimage")
    parser.add_argument("--iso-arg", action="append", default=[])
    args = parser.parse_args()

    audio = bytes(RAW * args.audio_sectors)
    if args.audio_file:
        with open(args.audio_file, "rb") as source:
            audio = source.read()
        audio += bytes(-len(audio) % RAW)
        args.audio_sectors = max(1, len(audio) // RAW)
        audio = audio.ljust(RAW * args.audio_sectors, b"\x00")

    audio_lba = args.low_sectors + 150
    if args.low_sectors < 1 or args.audio_sectors < 1 or audio_lba + args.audio_sectors > HIGH_DENSITY_LBA:
        raise SystemExit("make-gdi: the low-density tracks must end below LBA %d" % HIGH_DENSITY_LBA)

    os.makedirs(args.out_dir, exist_ok=True)
    names = ["%s01.bin" % args.prefix, "%s02.raw" % args.prefix, "%s03.bin" % args.prefix]
    paths = [os.path.join(args.out_dir, name) for name in names]

    write_data_track(paths[0], 0, low_density_sectors(args.low_sectors), args.sector_size)
    with open(paths[1], "wb") as track:
        track.write(audio)

    work = tempfile.mkdtemp(prefix="make-gdi-")
    try:
        iso_path = os.path.join(work, "high.iso")
        make_iso(args.tool, args.files_dir, args.bootstrap, iso_path, args.iso_arg)
        write_data_track(paths[2], HIGH_DENSITY_LBA, iso_sectors(iso_path), args.sector_size)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    lines = [
        "3",
        "1 0 4 %d %s 0" % (args.sector_size, gdi_name(names[0])),
        "2 %d 0 %d %s 0" % (audio_lba, RAW, gdi_name(names[1])),
        "3 %d 4 %d %s 0" % (HIGH_DENSITY_LBA, args.sector_size, gdi_name(names[2])),
    ]
    with open(os.path.join(args.out_dir, args.gdi_name), "w", newline="\n") as table:
        table.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
