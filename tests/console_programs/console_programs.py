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

Without names it runs every program of the table's "machine" group, or of
the group --group names. A program whose row names a reference share must
also show, in its screenshot, the reference emulator's frame
(references/NAME/frame.png) in all but that share of its pixels. Exit code: 0 when every run passed, 1 otherwise.
"""

import argparse
import hashlib
import math
import os
import shutil
import struct
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CORPUS = os.path.join(ROOT, "..", "shared", "dreamcast", "programs")  # --programs changes it
REFERENCES = os.path.join(ROOT, "..", "shared", "dreamcast", "references")  # beside --programs


class Program:
    def __init__(self, success=(), failure=(), exit=None, frames=600, screenshot=False, files=None, fault=None,
                 error=None, unsupported=None, group="machine", shot_frame=None, reference=None, input=None,
                 again=None, card=False, source=None, lcd=False,
                 sound=None, cd_tone=None, sides=None, settings=None, chd=False, second_pad=False):
        self.success = list(success)   # lines (substrings) the run must print
        self.failure = list(failure)   # substrings it must not print
        self.exit = exit               # the exit code of a program that ends; None: runs until --frames
        self.frames = frames           # vblanks the run may take at most
        self.screenshot = screenshot   # write the last frame shown
        self.files = files or {}       # more files on the disc: name -> bytes
        self.fault = fault             # a program whose verify run must fail: a text of dm-builder's last line
        self.error = error             # a program whose run must end with a fault line (exit 70) holding this
        self.unsupported = unsupported # why the program is not run at all
        self.group = group             # the corpus's capability group
        self.shot_frame = shot_frame   # the frame the screenshot shows (None: the last one)
        # At most this share of the screenshot's pixels may differ from the
        # reference frame (references/NAME/frame.png) by more than a little
        # (None: no reference to match; the screenshot is looked at).
        self.reference = reference
        self.input = input             # an input script (game/input_script.hpp) passed as --input
        self.again = again             # a Program: a second run on the same saves, and what it must do
        self.card = card               # file names the run must leave in the memory card's directory
                                       # (True: only a formatted card)
        self.source = source           # the corpus program, when the row's name is another run of it
        self.lcd = lcd                 # the program must put pictures on the memory card's screen
        self.sound = sound             # "heard" or "silent": what WORK/NAME/sound.wav (--record) must hold
        # (Hz, seconds): the disc's audio track holds a tone this long, which
        # the recording must hold at this pitch and for this time
        self.cd_tone = cd_tone
        self.settings = settings       # the installed game's configuracoes.toml for the run (None: the default)
        self.chd = chd                 # the builder is given the disc as a CHD image (made by chdman)
        # played by two of SDL2's virtual pads (--virtual-pad), the second of
        # which presses Start after a while; no input script
        self.second_pad = second_pad
        self.sides = sides             # ("heard" or "silent", the same): what each side of the recording holds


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
    # The controller and memory card of port A, driven by input scripts:
    # START held for a few frames from the frame given.
    "maple": Program(["Listening for device hotplug events...", "A0: Dreamcast Controller",
                      "A1: Visual Memory", "Attached Events: "], ["B0:", "C0:", "D0:"], exit=0, frames=600,
                     input="0\n300 start\n310\n", group="hands"),
    # With a second controller plugged in, port B answers too.
    "maple-second-controller": Program(["A0: Dreamcast Controller", "A1: Visual Memory", "B0: Dreamcast Controller",
                                        "Attached Events: "], exit=0, frames=600, input="0\n300 start\n310\n",
                                       settings="segundo_controle = true\n", source="maple", group="hands"),
    # Start pressed on the second gamepad ends it: the pad reaches port B.
    "maple-second-pad": Program(["B0: Dreamcast Controller", "Attached Events: "], exit=0, frames=1800,
                                settings="segundo_controle = true\n", second_pad=True, source="maple", group="hands"),
    # Without the setting the second pad plays nothing: its Start ends nothing.
    "maple-second-pad-unplugged": Program(["A0: Dreamcast Controller"], ["B0:", "Attached Events: "], frames=420,
                                          second_pad=True, source="maple", group="hands"),
    # START writes TESTFILE; a second run, without START, shows it listed.
    "vmu-pkg": Program(["vmufs_write: padded file 'TESTFILE'"], exit=0, frames=900, input="0\n400 start\n410\n",
                       card=["TESTFILE"], again=Program([], frames=300, screenshot=True, input=""), group="hands"),
    "libdream-vmu": Program(fault=BROKEN_ALLOCATOR, group="hands"),
    "vmu-lcd": Program([], frames=300, lcd=True, group="hands"),
    "libdream-lcd": Program(fault=BROKEN_ALLOCATOR, group="hands"),
    # A on the first entry, vmu: the screen then lists /vmu, which holds a1.
    "filesystem-browse": Program([], frames=300, screenshot=True, input="150 a\n156\n", group="hands"),
    "video-bfont-start": Program(["arch: exit return code 0"], exit=0, frames=600, input="200 start\n210\n",
                                 source="video-bfont"),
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
    "libdream-spu": Program(fault=BROKEN_ALLOCATOR, group="hands"),
    "2ndmix": Program(["Loading ARM program", "Start", "Done", "Starting display"], frames=1100, sound="heard",
                      screenshot=True, group="hands"),
    "sound-sfx": Program([], frames=300, sound="silent", group="hands"),
    # A and then X, pressed by a script: a beep each.
    "sound-sfx-pressed": Program([], frames=300, sound="heard", group="hands", source="sound-sfx",
                                 input="0\n100 a\n106\n180 x\n186\n"),  # beeps only when a button is pressed
    # Tracks 1 to 3, four times more: the data tracks are silent, the audio
    # track between them holds the tone.
    "sound-cdda-basic": Program([], frames=420, sound="heard", cd_tone=(440, 2.0), sides=("heard", "heard"),
                                group="hands"),
    # A held from the start turns the right input down to nothing before the
    # music comes; KallistiOS pans that input to the left, so the left side
    # stays silent (the program's own comment says its pans are not right).
    # From a CHD image: the music goes through chdman's extraction too.
    "sound-cdda-basic-pressed": Program([], frames=420, sound="heard", cd_tone=(440, 2.0), sides=("silent", "heard"),
                                        input="0 a\n", source="sound-cdda-basic", chd=True, group="hands"),
    "sound-multi-stream": Program([], frames=300, sound="heard", group="hands"),  # both streams start at once
    "basic-mmu-nullptr": Program(unsupported="needs the MMU's address translation"),
    # The graphics chip's programs: each screenshot at the frame named, and
    # where the reference emulator's last frame shows the same still scene,
    # compared with it.
    "basic-dma-speedtest": Program(["DMAC, RAM to RAM:", "PVR DMA, 32-bit:"], ["kernel panic"], exit=0,
                                   group="graphics"),
    "cpp-clock": Program([], frames=300, screenshot=True, group="graphics", reference=0.05),
    "cpp-dcplib": Program([], frames=300, screenshot=True, group="graphics", reference=0.05),
    "libdream-ta": Program(fault=BROKEN_ALLOCATOR, group="graphics"),
    "mie-basic": Program([], frames=300, screenshot=True, group="graphics", reference=0.03),
    # Its bricks come out darker than the reference emulator's: the bump
    # map's shading is the chip's formula as read from its documents.
    "pvr-bumpmap": Program([], frames=300, screenshot=True, group="graphics"),
    "pvr-cheap-shadow": Program([], frames=300, screenshot=True, group="graphics"),
    "pvr-fb-tex": Program([], frames=300, screenshot=True, group="graphics"),
    "pvr-modifier-volume": Program([], frames=300, screenshot=True, group="graphics"),
    "pvr-palette-4bpp": Program([], frames=300, screenshot=True, group="graphics"),
    "pvr-palette-wormhole": Program([], frames=300, screenshot=True, group="graphics"),
    "pvr-plasma": Program([], frames=300, screenshot=True, group="graphics"),
    "pvr-pvrline": Program([], frames=300, screenshot=True, group="graphics", reference=0.02),
    # pvrmark sets aside no overflow blocks for its object lists: once its
    # triangles fill the first blocks the rest are dropped, as the chip
    # drops them, and the picture may be black where they fall off screen.
    "pvr-pvrmark": Program(["Average Frame Rate"], frames=900, group="graphics"),
    "pvr-pvrmark-strips-direct": Program(["Average Frame Rate"], frames=900, screenshot=True, group="graphics"),
    "pvr-rtt-sized": Program(["RTT mode: 128x128"], frames=300, screenshot=True, group="graphics", reference=0.05),
    "pvr-strided-texture": Program([], frames=300, screenshot=True, group="graphics", reference=0.01),
    "pvr-texture-render": Program([], frames=300, screenshot=True, group="graphics"),
    "pvr-yuv420": Program(["Press any button to exit."], frames=300, screenshot=True, group="graphics",
                          reference=0.05),
    "pvr-yuv422": Program(["Press any button to exit."], frames=300, screenshot=True, group="graphics"),
    "basic-mmu-pvrmap": Program(unsupported="needs the MMU's address translation"),
}


def run(command, **kwargs):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)


def make_disc(name, program, folder):
    files = os.path.join(folder, "files")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(files)
    shutil.copyfile(os.path.join(CORPUS, (program.source or name) + ".bin"), os.path.join(files, "1ST_READ.BIN"))
    for file_name, data in program.files.items():
        with open(os.path.join(files, file_name), "wb") as f:
            f.write(data)
    bootstrap = os.path.join(folder, "IP.BIN")
    make_gdi = [sys.executable, os.path.join(ROOT, "tools", "make-gdi.py"), files, bootstrap, os.path.join(folder, "gdi")]
    if program.cd_tone:
        tone = os.path.join(folder, "tone.raw")
        write_tone(tone, *program.cd_tone)
        make_gdi += ["--low-sectors", str(CD_LOW_SECTORS), "--audio-file", tone]
    for command in ([sys.executable, os.path.join(ROOT, "tools", "make-ip-bin.py"), "--title", name.upper(), bootstrap],
                    make_gdi):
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


def png_pixels(path):
    """The width, height and rows (RGB bytes) of a PNG, through ImageMagick
    (the reference frames are palette images)."""
    size = run(["identify", "-format", "%w %h", path])
    if size.returncode != 0:
        raise SystemExit("console_programs: cannot read %s: %s" % (path, size.stdout.strip()))
    width, height = (int(v) for v in size.stdout.split())
    pixels = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], stdout=subprocess.PIPE, check=True).stdout
    stride = 3 * width
    return width, height, [pixels[y * stride:(y + 1) * stride] for y in range(height)]


def png_colours(path):
    """The number of distinct colours of an 8-bit RGB PNG."""
    width, _, rows = png_pixels(path)
    colours = set()
    for line in rows:
        colours.update(line[i:i + 3] for i in range(0, 3 * width, 3))
    return len(colours)


def differing_share(path, reference, tolerance=24):
    """The share of pixels of two pictures of one size whose colours differ
    by more than `tolerance` in some channel (1.0 for pictures of other sizes)."""
    width, height, rows = png_pixels(path)
    ref_width, ref_height, ref_rows = png_pixels(reference)
    if (width, height) != (ref_width, ref_height) and width * ref_height == height * ref_width:
        # A picture drawn at another resolution (the graphics device's) is
        # compared at the reference's, each of its pixels averaged.
        resized = path + ".reference-size.png"
        subprocess.run(["convert", path, "-filter", "box", "-resize", "%dx%d!" % (ref_width, ref_height), resized],
                       check=True)
        width, height, rows = png_pixels(resized)
    if (width, height) != (ref_width, ref_height):
        return 1.0
    differing = 0
    for line, ref_line in zip(rows, ref_rows):
        for i in range(0, 3 * width, 3):
            if max(abs(line[i + k] - ref_line[i + k]) for k in range(3)) > tolerance:
                differing += 1
    return differing / float(width * height)


CD_LOW_SECTORS = 10  # a short first track: the music starts 160 sectors (2.13 s) into a play from track 1
CD_TONE_LEVEL = 8000


def write_tone(path, frequency, seconds):
    """A sine of `frequency` Hz for `seconds`, as CD audio: 16-bit stereo at 44,100 Hz."""
    count = int(seconds * 44100)
    with open(path, "wb") as f:
        for i in range(count):
            value = int(round(CD_TONE_LEVEL * math.sin(2 * math.pi * frequency * i / 44100.0)))
            f.write(struct.pack("<hh", value, value))


def wav_samples(path):
    """The left and right 16-bit samples of a WAV file that --record wrote
    (its 44-byte header, then the samples)."""
    with open(path, "rb") as f:
        data = f.read()[44:]
    samples = struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2])
    return samples[0::2], samples[1::2]


def tone_heard(path):
    """Of the louder side of a recording: the frequency of its sound (rising
    zero crossings a second), how long it sounds, and its peak."""
    left, right = wav_samples(path)
    side = max((left, right), key=lambda s: max((abs(v) for v in s), default=0))
    loud = [i for i, v in enumerate(side) if abs(v) > 200]
    if not loud:
        return 0.0, 0.0, 0
    first, last = loud[0], loud[-1]
    rising = sum(1 for i in range(first + 1, last + 1) if side[i - 1] < 0 <= side[i])
    seconds = (last - first) / 44100.0
    return (rising / seconds if seconds > 0 else 0.0), seconds, max(abs(v) for v in side)


def loudest_sample(path):
    """The largest magnitude of the samples of a recording."""
    return max((abs(s) for side in wav_samples(path) for s in side), default=0)


def check_run(name, program, folder, out, err, code, shot_name="screenshot.png"):
    problems = []
    for line in program.success:
        if line not in out:
            problems.append("did not print %r" % line)
    for line in program.failure:
        if line in out:
            problems.append("printed %r" % line)
    shot = os.path.join(folder, shot_name)
    if program.screenshot and not os.path.exists(shot):
        problems.append("wrote no screenshot")
    elif program.screenshot and png_colours(shot) < 2:
        problems.append("showed a picture of one colour")
    elif program.reference is not None:
        share = differing_share(shot, os.path.join(REFERENCES, name, "frame.png"))
        if share > program.reference:
            problems.append("%.1f %% of its pixels differ from the reference frame (at most %.1f %%)"
                            % (100 * share, 100 * program.reference))
    sound = os.path.join(folder, shot_name.replace("screenshot", "sound").replace(".png", ".wav"))
    if program.sound and not os.path.exists(sound):
        problems.append("wrote no sound.wav")
    elif program.sound == "heard" and loudest_sample(sound) < 1000:
        problems.append("played no sound (loudest sample %d)" % loudest_sample(sound))
    elif program.sound == "silent" and loudest_sample(sound) != 0:
        problems.append("played a sound, loudest sample %d" % loudest_sample(sound))
    if program.sides and os.path.exists(sound):
        for side_name, want, samples in zip(("left", "right"), program.sides, wav_samples(sound)):
            loudest = max((abs(v) for v in samples), default=0)
            if (want == "heard") != (loudest >= 1000) or (want == "silent" and loudest != 0):
                problems.append("its %s side is not %s (loudest sample %d)" % (side_name, want, loudest))
    if program.cd_tone and os.path.exists(sound):
        frequency, seconds, peak = tone_heard(sound)
        want_frequency, want_seconds = program.cd_tone
        if abs(frequency - want_frequency) > want_frequency * 0.02 or abs(seconds - want_seconds) > 0.05 \
                or peak < CD_TONE_LEVEL // 2:
            problems.append("played %.1f Hz for %.2f s at peak %d, not the disc's %.0f Hz for %.2f s"
                            % (frequency, seconds, peak, want_frequency, want_seconds))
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


def not_run(program, args):
    """Why a program is not run here, or None."""
    if program.second_pad and not args.virtual_pad:
        return "needs the virtual pads (--virtual-pad)"
    return program.unsupported


def run_program(name, args):
    program = PROGRAMS[name]
    if not_run(program, args):
        return None, 0
    folder = os.path.join(args.work, name)
    disc = make_disc(name, program, os.path.join(folder, "disc"))
    if program.chd:
        chd = os.path.join(folder, "disc", name + ".chd")
        made = run(["chdman", "createcd", "-i", disc, "-o", chd, "-f"])
        if made.returncode != 0:
            raise SystemExit("console_programs: chdman failed:\n" + made.stdout)
        disc = chd
    if args.builder:
        builder, environment = args.builder, edition_environment(program.source or name)
    else:
        builder, environment = builder_for(program.source or name, args.builder_build), dict(os.environ)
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
    problems = run_installed(name, program, game, folder, "run", args)
    card = os.path.join(os.path.dirname(game), "save", "vmu_a1.bin")
    if program.card:
        files = card_files(card)
        if files is None:
            problems.append("left no formatted memory card at " + card)
        elif program.card is not True:
            problems += ["the memory card does not hold %s (it holds %s)" % (f, files or "nothing")
                         for f in program.card if f not in files]
    if program.again:
        problems += ["second run: " + p for p in run_installed(name, program.again, game, folder, "again", args)]
    return problems, build_seconds


def run_installed(name, program, game, folder, stem, args):
    """One run of the installed game as `program` asks; its problems."""
    # The virtual pads keep the host's time: so does a run they play.
    clock = [] if program.second_pad else ["--deterministic"]
    command = [game] + clock + ["--mute", "--frames", str(program.frames)]
    shot_name = "screenshot.png" if stem == "run" else stem + ".png"
    if program.screenshot:
        command += ["--screenshot", os.path.join(folder, shot_name)]
    if program.shot_frame:
        command += ["--screenshot-frame", str(program.shot_frame)]
    if program.sound:
        command += ["--record", os.path.join(folder, shot_name.replace("screenshot", "sound").replace(".png", ".wav"))]
    if program.input is not None:
        script = os.path.join(folder, stem + ".input.txt")
        with open(script, "w") as f:
            f.write(program.input)
        command += ["--input", script]
    # The row's settings, then the run's (--settings); none: the game writes
    # its default file again.
    settings = os.path.join(os.path.dirname(game), "configuracoes.toml")
    text = (program.settings or "") + (args.settings.replace("\\n", "\n") + "\n" if args.settings else "")
    if text:
        with open(settings, "w") as f:
            f.write(text)
    elif os.path.exists(settings):
        os.remove(settings)
    environment = None
    if program.second_pad:
        environment = dict(os.environ, LD_PRELOAD=args.virtual_pad, DM_VIRTUAL_PAD_SECOND="1")
    out, err, code = run_game(command, folder, stem, args, environment)
    problems = check_run(name, program, folder, out, err, code, shot_name)
    if args.settings and "renderizacao = gpu" in args.settings.replace("\\n", "\n") and program.screenshot \
            and "drawn by the device" not in err:
        problems.append("the graphics device drew none of its scenes")
    if program.lcd and "the memory card's screen showed" not in err:
        problems.append("put no picture on the memory card's screen")
    return problems


def run_game(command, folder, stem, args, environment=None):
    """Runs the installed game; its output goes to FOLDER/STEM.out and .err."""
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=args.timeout,
                            env=environment)
    out = result.stdout.decode("utf-8", "replace")
    err = result.stderr.decode("utf-8", "replace")
    for suffix, text in (("out", out), ("err", err)):
        with open(os.path.join(folder, stem + "." + suffix), "w") as f:
            f.write(text)
    return out, err, result.returncode


def card_files(path):
    """The names in a memory card file's directory (13 blocks down from block
    253, 32-byte entries: type, copy flag, first block, 12-byte name), or None
    when the file is not a formatted card (128 KiB, 16 bytes of 0x55 opening
    block 255)."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    if len(data) != 128 * 1024 or data[255 * 512:255 * 512 + 16] != b"\x55" * 16:
        return None
    names = []
    for block in range(253, 240, -1):
        for entry in range(16):
            at = block * 512 + entry * 32
            if data[at] in (0x33, 0xCC):
                names.append(data[at + 4:at + 16].rstrip(b"\0 ").decode("latin-1"))
    return names


def main():
    global CORPUS, REFERENCES
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("names", nargs="*")
    parser.add_argument("--work", default=os.path.join(ROOT, "build", "console-programs"))
    parser.add_argument("--builder-build", default=os.path.join(ROOT, "build", "console-programs-builder"),
                        help="where a dm-builder is built for each program's edition")
    parser.add_argument("--builder", help="a test build's dm-builder, told each program's edition through "
                        "DM_TEST_EDITION_BOOT_SIZE and DM_TEST_EDITION_BOOT_SHA256 instead")
    parser.add_argument("--timeout", type=int, default=600)
    parser.add_argument("--programs", default=CORPUS, help="folder of the programs' .bin files")
    parser.add_argument("--group", default="machine",
                        help="without names, the programs of this capability group (machine, graphics, hands, all)")
    parser.add_argument("--virtual-pad", help="the virtual pads' library (tests/game/virtual_pad), for the runs "
                        "played by gamepads")
    parser.add_argument("--specified", action="store_true",
                        help="run each game built again from the translator's specified files alone")
    parser.add_argument("--settings", help="the installed game's configuracoes.toml for its runs, lines "
                        "parted by \\n (e.g. 'renderizacao = gpu\\nresolucao_interna = 2')")
    args = parser.parse_args()
    CORPUS = args.programs
    REFERENCES = os.path.join(os.path.dirname(os.path.abspath(CORPUS)), "references")
    names = args.names or [n for n in PROGRAMS if args.group in ("all", PROGRAMS[n].group)]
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
            print("--   %s: not run: %s" % (name, not_run(PROGRAMS[name], args)), flush=True)
        elif problems:
            failed += 1
            print("FAIL %s: %s" % (name, "; ".join(problems)), flush=True)
        else:
            print("ok   %s (built in %.0f s)" % (name, seconds), flush=True)
    skipped = sum(1 for n in names if not_run(PROGRAMS[n], args))
    print("%d of %d programs passed, %d not run" % (len(names) - failed - skipped, len(names) - skipped, skipped))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
