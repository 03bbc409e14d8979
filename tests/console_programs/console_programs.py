#!/usr/bin/env python3
"""Console programs that nobody here wrote, each turned into an installed
game and run: KallistiOS's examples of ../shared/dreamcast.

    console_programs.py [--work DIR] [--builder-build DIR | --builder EXE] [--programs DIR] [--specified] [NAME...]

For each program: a GD-ROM image holding it as 1ST_READ.BIN (tools/make-ip-bin.py,
tools/make-gdi.py), a dm-builder whose edition check accepts it (one build
folder, reconfigured per program: only the edition's file is compiled again;
or, with --builder, a test build's dm-builder told the edition through its
test hooks),
dm-builder on the image (translation, the kit's build, the game's own
--verify, the install), then a run of the installed game in deterministic
time, muted, for at most the program's number of frames. The run passes when
it printed every line the program's table row asks for and none of its
failure lines, and, for a program that ends, ended with its exit code. Each
run leaves its folder under WORK/NAME: the disc, the game, run.out, run.err
and, for a program that draws, screenshot.png.

With --specified, each installed game is built again from the translator's
specified files alone (its fast form removed) before it runs.

Without names it runs every program of the "machine" group that the table
below holds. Exit code: 0 when every run passed, 1 otherwise.
"""

import argparse
import hashlib
import struct
import zlib
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CORPUS = os.path.join(ROOT, "..", "shared", "dreamcast", "programs")  # --programs changes it


class Program:
    def __init__(self, success=(), failure=(), exit=None, frames=600, screenshot=False, files=None, fault=None,
                 error=None, unsupported=None, sound=None):
        self.success = list(success)   # lines (substrings) the run must print
        self.failure = list(failure)   # substrings it must not print
        self.exit = exit               # the exit code of a program that ends; None: runs until --frames
        self.frames = frames           # vblanks the run may take at most
        self.screenshot = screenshot   # write the last frame shown
        self.files = files or {}       # more files on the disc: name -> bytes
        self.fault = fault             # a program whose verify run must fail: a text of dm-builder's last line
        self.error = error             # a program whose run must end with a fault line (exit 70) holding this
        self.unsupported = unsupported # why the program is not run at all
        self.sound = sound             # "heard" or "silent": what WORK/NAME/sound.wav (--record) must hold


README_TEXT = b"This is the disc's readme.\r\nIt has two lines.\r\n"

# These builds of the corpus link a C library whose aligned_alloc and
# posix_memalign call each other (the disassembly shows it; the others call
# memalign): the first thread's allocation recurses until the stack runs over
# the code, and the program jumps into nothing right after its banner, on
# the reference emulator too (where it jumps depends on what the stack
# overwrote). The verify run must end with one line, never a crash.
BROKEN_ALLOCATOR = "the built game did not reach its first frame"

PROGRAMS = {
    "hello": Program(["Hello world!", "arch: exit return code 0"], exit=0),
    "basic-exec-sub": Program(fault=BROKEN_ALLOCATOR),
    "basic-memtest32": Program(["This console has 16777216 bytes of system memory,", "  memTestDataBus: PASS",
                                "  memTestAddressBus: PASS", "  memTestDevice: PASS", "Test passed!"],
                               ["FAIL", "Test failed."], exit=0, frames=36000),
    "basic-fpu-exc": Program(unsupported="needs FPSCR's exception flags, which the translated code's "
                                         "floating point does not set"),
    "basic-posix-resource": Program(["PASSED: "], ["FAILED: "], exit=0),
    "basic-stackprotector": Program(["Successfully detected stack corruption!"],
                                    ["This shouldn't print out if stack protector is enabled."], exit=0),
    "basic-stacktrace": Program(["-------- Stack Trace (innermost first) ---------", "stacktrace example done."],
                                exit=0),
    "basic-asserthnd": Program(["Our assert handler got called!", "*** ASSERTION FAILURE ***",
                                "Assertion \"a != 5\" failed at asserthnd.c:44", "arch: aborting the system"],
                               exit=1),
    "basic-gdb-breaking": Program(unsupported="stops at a breakpoint of the user break controller, which is "
                                              "not modelled, and would wait for a debugger"),
    "basic-threading-atomics": Program(["***** C11 ATOMICS TEST PASSED! *****"], ["TEST FAILED"], exit=0,
                                       frames=6000),
    "basic-threading-barrier": Program(["***** TEST COMPLETE: SUCCESS *****"], ["FAILURE"], exit=0, frames=3000),
    "basic-threading-compiler-tls": Program(["***** TLS TEST SUCCESS! *****"],
                                            ["TLS TEST FAILED", "check failed", "Bug has been reproduced"], exit=0),
    "basic-threading-general": Program(["Test succeeded", "Done."], exit=0, frames=3000),
    "basic-threading-recursive-lock": Program(["Recursive lock tests completed successfully!"],
                                              ["Lock is still locked!"], exit=0),
    "basic-threading-reentrant-mutex": Program(["Shared variable is 300!",
                                                "Reentrant lock test completed successfully!"],
                                               ["* * * FAILURE * * *"], exit=0),
    "basic-threading-spinlock": Program(["***** SPINLOCK TEST SUCCESS! *****"],
                                        ["SPINLOCK TEST FAILED", "failed to complete properly"], exit=0,
                                        frames=9000),
    "basic-threading-tls": Program(["Correct destructor counter value: 100", "===== TLS TEST SUCCESS ====="],
                                   ["Test failed!", "Incorrect destructor", "Unexpected final",
                                    "Failed to delete"], exit=0),
    "basic-watchdog": Program(["Pet it 4000 times!", "***** WATCHDOG TIMER TEST SUCCEEDED! *****"],
                              ["TEST FAILED", "never even incremented", "taking too long", "did not match"],
                              exit=0, frames=2400),
    "cpp-out-of-memory": Program(["new_handler callback invoked!", "TEST SUCCESS! Thank you for the RAM!"],
                                 ["TEST FAILURE!"], exit=0),
    "dev-devroot": Program(["PASS: Counted"], ["FAIL: Counted"], exit=0),
    "dev-random": Program(["Generated the following random bytes:"],
                          ["Unable to open /dev/urandom", "Failed to read the correct number"], exit=0),
    "filesystem-pty": Program(["Received message: Hello from master!", "No more data available (non-blocking mode)",
                               "DONE!"], ["Error "], exit=0),
    "libdream-cdfs": Program(fault=BROKEN_ALLOCATOR, files={"README.TXT": README_TEXT}),
    "network-isp-settings": Program(["Couldn't find any IP-related config info!"], exit=0),
    "objc-runtime": Program(["Created Person instance.", "**** SUCCESS! ****"], ["**** FAILURE! ****"], exit=0),
    "profiling-gcov": Program(["gcov multi-directory coverage example",
                               "done -- coverage flushes on exit (see README.md)"], exit=0),
    "profiling-gprof": Program(["libgprof example: running workload", "  round 8/8 done", "done (sink = "],
                               exit=0, frames=3000),
    "pthread-general": Program(["Completed rwlock test..."], frames=4800),
    "libdream-320x240": Program(fault=BROKEN_ALLOCATOR),
    "libdream-640x480": Program(fault=BROKEN_ALLOCATOR),
    "libdream-rgb888": Program(fault=BROKEN_ALLOCATOR),
    "video-bfont": Program([], frames=120, screenshot=True),
    "video-multibuffer": Program(["Press all buttons simultaneously to exit."], frames=200, screenshot=True),
    "video-palmenu": Program([], frames=120, screenshot=True),
    "video-screenshot": Program([], frames=120, screenshot=True),
    "cdrom-stream": Program([], frames=600, screenshot=True),
    # Code loaded at run time (a program copied over itself, libraries from
    # the romdisk) has no translation: the game ends with one line naming it.
    "basic-exec": Program(["Hello world from the exec.elf process", "sub.bin loaded at"], exit=70,
                          error="no translated SH-4 code at address 0x8CFFFF78"),
    "library": Program(["Loading /rd/library-dependence.klf"], exit=70, error="no translated SH-4 code at address"),
    # Sound: each run leaves what the sound chip played in sound.wav. Their
    # pictures need a controller (the instructions are drawn after the first
    # reading) or the tile accelerator, so only the sound is checked here.
    # Built with the broken allocator above: it stops after its banner on the
    # reference emulator too, before loading its player.
    "libdream-spu": Program(fault=BROKEN_ALLOCATOR),
    "2ndmix": Program(["Loading ARM program", "Start", "Done", "Starting display"], frames=720, sound="heard"),
    "sound-sfx": Program([], frames=300, sound="silent"),  # beeps only when a button is pressed
    "sound-multi-stream": Program([], frames=300, sound="heard"),  # both streams start at once
    "basic-mmu-nullptr": Program(unsupported="needs the MMU's address translation"),
    "basic-mmu-pvrmap": Program(unsupported="needs the MMU's address translation"),
}


def run(command, **kwargs):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)


def make_disc(name, program, folder):
    files = os.path.join(folder, "files")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(files)
    shutil.copyfile(os.path.join(CORPUS, name + ".bin"), os.path.join(files, "1ST_READ.BIN"))
    for file_name, data in program.files.items():
        with open(os.path.join(files, file_name), "wb") as f:
            f.write(data)
    bootstrap = os.path.join(folder, "IP.BIN")
    for command in ([sys.executable, os.path.join(ROOT, "tools", "make-ip-bin.py"), "--title", name.upper(), bootstrap],
                    [sys.executable, os.path.join(ROOT, "tools", "make-gdi.py"), files, bootstrap,
                     os.path.join(folder, "gdi")]):
        result = run(command)
        if result.returncode != 0:
            raise SystemExit("console_programs: %s failed:\n%s" % (command[1], result.stdout))
    return os.path.join(folder, "gdi", "disc.gdi")


def builder_for(name, build):
    """A dm-builder whose edition is this program's boot file."""
    path = os.path.join(CORPUS, name + ".bin")
    with open(path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    configure = ["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release", "-DDM_BUILD_TESTS=OFF",
                 "-DDM_EDITION_BOOT_SIZE=%d" % os.path.getsize(path), "-DDM_EDITION_BOOT_SHA256=" + digest]
    for command in (configure, ["ninja", "-C", build, "dm-builder", "dm-recomp"]):
        result = run(command)
        if result.returncode != 0:
            raise SystemExit("console_programs: %s failed:\n%s" % (" ".join(command[:2]), result.stdout[-4000:]))
    return os.path.join(build, "console", "dm-builder")


def png_colours(path):
    """The number of distinct colours of an 8-bit RGB PNG."""
    with open(path, "rb") as f:
        data = f.read()
    at, idat, width = 8, b"", 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width = struct.unpack(">I", body[:4])[0]
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    row = 1 + 3 * width
    colours = set()
    for y in range(len(raw) // row):
        line = raw[y * row + 1:(y + 1) * row]
        colours.update(line[i:i + 3] for i in range(0, len(line), 3))
    return len(colours)


def loudest_sample(path):
    """The largest magnitude of the 16-bit samples in a WAV file that
    --record wrote (its 44-byte header, then the samples)."""
    with open(path, "rb") as f:
        data = f.read()[44:]
    samples = struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2])
    return max((abs(s) for s in samples), default=0)


def check_run(name, program, folder, out, err, code):
    problems = []
    for line in program.success:
        if line not in out:
            problems.append("did not print %r" % line)
    for line in program.failure:
        if line in out:
            problems.append("printed %r" % line)
    shot = os.path.join(folder, "screenshot.png")
    if program.screenshot and not os.path.exists(shot):
        problems.append("wrote no screenshot")
    elif program.screenshot and png_colours(shot) < 2:
        problems.append("showed a picture of one colour")
    sound = os.path.join(folder, "sound.wav")
    if program.sound and not os.path.exists(sound):
        problems.append("wrote no sound.wav")
    elif program.sound == "heard" and loudest_sample(sound) < 1000:
        problems.append("played no sound (loudest sample %d)" % loudest_sample(sound))
    elif program.sound == "silent" and loudest_sample(sound) != 0:
        problems.append("played a sound, loudest sample %d" % loudest_sample(sound))
    if program.error:
        lines = [l for l in err.splitlines() if l.startswith("Duskmere: ")]
        if not lines or program.error not in lines[-1]:
            problems.append("did not end with a line holding %r" % program.error)
    expected = (0,) if program.exit is None else (program.exit,)
    if code not in expected:
        lines = [l for l in err.splitlines() if l.startswith("Duskmere: ")]
        problems.append("ended with %d: %s" % (code, lines[-1] if lines else "(no line)"))
    return problems


def edition_environment(name):
    """What a test build's dm-builder reads to accept this program's boot file."""
    path = os.path.join(CORPUS, name + ".bin")
    with open(path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    return dict(os.environ, DM_TEST_EDITION_BOOT_SIZE=str(os.path.getsize(path)), DM_TEST_EDITION_BOOT_SHA256=digest)


def kit_build_folder(generated, cache):
    """The builder's build folder (under the user cache `cache`) of the kit
    whose translation is `generated`."""
    builds = os.path.join(cache, "DuskmereRecomp", "build")
    for entry in sorted(os.listdir(builds)):
        try:
            with open(os.path.join(builds, entry, "CMakeCache.txt")) as f:
                if "DM_GENERATED_DIR:PATH=" + generated + "\n" in f.read():
                    return os.path.join(builds, entry)
        except OSError:
            continue
    raise SystemExit("console_programs: no kit build of " + generated)


def rebuild_specified(generated, game, cache):
    """The installed game again, from the translator's specified files alone
    (its fast form removed), as the kit builds a translation without one."""
    build = kit_build_folder(generated, cache)
    shutil.rmtree(os.path.join(generated, "fast"))
    for command in (["cmake", build], ["ninja", "-C", build, "Duskmere"]):
        result = run(command)
        if result.returncode != 0:
            raise SystemExit("console_programs: %s failed:\n%s" % (" ".join(command), result.stdout[-4000:]))
    shutil.copyfile(os.path.join(build, "Duskmere"), game)


def run_program(name, args):
    program = PROGRAMS[name]
    if program.unsupported:
        return None, 0
    folder = os.path.join(args.work, name)
    disc = make_disc(name, program, os.path.join(folder, "disc"))
    if args.builder:
        builder, environment = args.builder, edition_environment(name)
    else:
        builder, environment = builder_for(name, args.builder_build), dict(os.environ)
    # The kit's build folders go under the work folder, not the user's cache.
    cache = os.path.join(args.work, "cache")
    environment["XDG_CACHE_HOME"] = cache
    # Each run from an empty output folder: an earlier run's translation
    # (the specified one above all) must not stand in for this one's.
    shutil.rmtree(os.path.join(folder, "out"), ignore_errors=True)
    start = time.time()
    built = run([builder, "--disc", disc, "--out", os.path.join(folder, "out")], env=environment)
    with open(os.path.join(folder, "builder.out"), "w") as f:
        f.write(built.stdout)
    if program.fault:
        if built.returncode != 0 and program.fault in built.stdout:
            return [], 0
        return ["dm-builder did not fail with %r" % program.fault], 0
    if built.returncode != 0:
        return ["dm-builder failed (%s): %s" % (built.returncode, built.stdout.strip().splitlines()[-1])], 0
    build_seconds = time.time() - start
    game = os.path.join(folder, "out", "Duskmere", "Duskmere" + (".exe" if os.name == "nt" else ""))
    if args.specified:
        rebuild_specified(os.path.join(folder, "out", ".dm-build", "generated"), game, cache)
    command = [game, "--deterministic", "--mute", "--frames", str(program.frames)]
    if program.screenshot:
        command += ["--screenshot", os.path.join(folder, "screenshot.png")]
    if program.sound:
        command += ["--record", os.path.join(folder, "sound.wav")]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=args.timeout)
    out = result.stdout.decode("utf-8", "replace")
    err = result.stderr.decode("utf-8", "replace")
    for suffix, text in (("out", out), ("err", err)):
        with open(os.path.join(folder, "run." + suffix), "w") as f:
            f.write(text)
    return check_run(name, program, folder, out, err, result.returncode), build_seconds


def main():
    global CORPUS
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("names", nargs="*")
    parser.add_argument("--work", default=os.path.join(ROOT, "build", "console-programs"))
    parser.add_argument("--builder-build", default=os.path.join(ROOT, "build", "console-programs-builder"),
                        help="where a dm-builder is built for each program's edition")
    parser.add_argument("--builder", help="a test build's dm-builder, told each program's edition through "
                        "DM_TEST_EDITION_BOOT_SIZE and DM_TEST_EDITION_BOOT_SHA256 instead")
    parser.add_argument("--timeout", type=int, default=600)
    parser.add_argument("--programs", default=CORPUS, help="folder of the programs' .bin files")
    parser.add_argument("--specified", action="store_true",
                        help="run each game built again from the translator's specified files alone")
    args = parser.parse_args()
    CORPUS = args.programs
    names = args.names or list(PROGRAMS)
    unknown = [n for n in names if n not in PROGRAMS]
    if unknown:
        raise SystemExit("console_programs: no such program: " + ", ".join(unknown))
    os.makedirs(args.work, exist_ok=True)
    failed = 0
    for name in names:
        try:
            problems, seconds = run_program(name, args)
        except subprocess.TimeoutExpired:
            problems, seconds = ["the game did not end within %d s" % args.timeout], 0
        if problems is None:
            print("--   %s: not run: %s" % (name, PROGRAMS[name].unsupported), flush=True)
        elif problems:
            failed += 1
            print("FAIL %s: %s" % (name, "; ".join(problems)), flush=True)
        else:
            print("ok   %s (built in %.0f s)" % (name, seconds), flush=True)
    skipped = sum(1 for n in names if PROGRAMS[n].unsupported)
    print("%d of %d programs passed, %d not run" % (len(names) - failed - skipped, len(names) - skipped, skipped))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
