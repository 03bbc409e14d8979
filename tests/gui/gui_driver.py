"""Runs the window builder under Wine and Xvfb and drives it through the probe
(gui_probe.exe), for the window tests and the screenshot script.

The Wine prefix is the caller's own: Wine fills LOCALAPPDATA and
ProgramFiles(x86) from its profile, so the settings file and the stand-in
Visual Studio are put where those point inside the prefix."""
import getpass
import os
import shutil
import subprocess
import sys
import tempfile
import time


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"n": "\n", "r": "\r", "t": "\t", "\\": "\\"}[text[i + 1]])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def start_xvfb():
    """Xvfb on a display number it picks itself (free of other servers); the
    process and its number."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number:
        xvfb.kill()
        raise RuntimeError("Xvfb did not start")
    return xvfb, int(number)


class Session:
    """Xvfb on a free display, the Wine prefix, and a program folder (with a
    space and a non-ASCII letter in its path) holding the window builder, the
    console builder, the translator and a stand-in kit; plus the sample disc."""

    def __init__(self, programs, probe, vswhere, make_disc, prefix, virtual_desktop=False):
        self.probe_program, self.vswhere, self.prefix = probe, vswhere, prefix
        self.temp = tempfile.mkdtemp(prefix="dm gui \u00e7 ")
        self.xvfb, self.display = start_xvfb()
        self.env = dict(os.environ, DISPLAY=f":{self.display}", WINEPREFIX=prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        if not os.path.exists(os.path.join(prefix, "system.reg")):
            subprocess.run(["wineboot", "--init"], env=self.env, capture_output=True)
            subprocess.run(["wineserver", "-w"], env=self.env)
        if virtual_desktop:
            # Wine then draws the window frames itself (Xvfb has no window manager to draw them).
            for key, name, value in ((r"HKCU\Software\Wine\Explorer", "Desktop", "Default"),
                                     (r"HKCU\Software\Wine\Explorer\Desktops", "Default", "1024x768")):
                subprocess.run(["wine", "reg", "add", key, "/v", name, "/d", value, "/f"], env=self.env,
                               capture_output=True, check=True)
        self.app = os.path.join(self.temp, "Programa \u00e7")
        os.makedirs(os.path.join(self.app, "kit"))
        for program in programs:
            shutil.copy(program, self.app)
        # The stand-in cmake never reads the kit; the pipeline only checks that it is one.
        write_bytes(os.path.join(self.app, "kit", "CMakeLists.txt"), b"# stand-in kit\n")
        disc_folder = os.path.join(self.temp, "disc")
        subprocess.run([sys.executable, make_disc, "--no-chd", disc_folder], check=True, capture_output=True)
        self.disc = os.path.join(disc_folder, "sample.gdi")
        self.vs_root = None

    def close(self):
        self.remove_visual_studio()
        # Ends what is left in this prefix (the prefix is this session's own).
        subprocess.run(["wineserver", "-k"], env=self.env)
        self.xvfb.terminate()
        self.xvfb.wait()
        shutil.rmtree(self.temp, ignore_errors=True)

    def settings_file(self):
        return os.path.join(self.prefix, "drive_c", "users", getpass.getuser(), "AppData", "Local", "DuskmereRecomp",
                            "recompiler.ini")

    def _vs_folder(self):
        return os.path.join(self.prefix, "drive_c", "Program Files (x86)", "Microsoft Visual Studio")

    def install_visual_studio(self, wait=False):
        """The fake Visual Studio of the toolchain tests, with the probe as its
        cmake.exe; with `wait`, that cmake waits instead of configuring."""
        self.remove_visual_studio()
        installer = os.path.join(self._vs_folder(), "Installer")
        self.vs_root = os.path.join(self.temp, "VS", "2022", "Community")
        os.makedirs(installer)
        shutil.copy(self.vswhere, os.path.join(installer, "vswhere.exe"))
        write_bytes(os.path.join(installer, "vswhere-output.txt"), (winpath(self.vs_root) + "\r\n").encode())
        write_bytes(os.path.join(self.vs_root, "VC", "Auxiliary", "Build", "vcvars64.bat"),
                    b"@set VCToolsVersion=14.99.0\r\n")
        tools = os.path.join(self.vs_root, "Common7", "IDE", "CommonExtensions", "Microsoft", "CMake")
        os.makedirs(os.path.join(tools, "CMake", "bin"))
        shutil.copy(self.probe_program, os.path.join(tools, "CMake", "bin", "cmake.exe"))
        write_bytes(os.path.join(tools, "Ninja", "ninja.exe"), b"")
        if wait:
            write_bytes(os.path.join(tools, "CMake", "bin", "cmake-wait.txt"), b"")

    def remove_visual_studio(self):
        shutil.rmtree(self._vs_folder(), ignore_errors=True)
        shutil.rmtree(os.path.join(self.temp, "VS"), ignore_errors=True)

    def start(self, *args):
        gui = Gui(self, args)
        gui.find()
        return gui

    def screenshot(self, path):
        xwd = subprocess.run(["xwd", "-root", "-silent", "-display", f":{self.display}"], capture_output=True,
                             check=True)
        subprocess.run(["convert", "xwd:-", f"png:{path}"], input=xwd.stdout, check=True)


class Gui:
    """One run of the window builder with the probe attached."""

    def __init__(self, session, args):
        self.program = subprocess.Popen(["wine", os.path.join(session.app, "Duskmere-Recompiler.exe"), *args],
                                        env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.probe = subprocess.Popen(["wine", session.probe_program], env=session.env, stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, encoding="utf-8")

    def ask(self, line):
        self.probe.stdin.write(line + "\n")
        self.probe.stdin.flush()
        return self.probe.stdout.readline().rstrip("\n")

    def find(self):
        if self.ask("find 60") != "ok":
            self.close()
            raise AssertionError("the window did not open")

    def control(self, index):
        fields = self.ask(f"control {index}").split("\t")
        return {"class": fields[0], "id": int(fields[1]), "style": int(fields[2], 16), "enabled": fields[3] == "1",
                "checked": fields[4] == "1", "rect": tuple(int(v) for v in fields[5:9]), "text": unescape(fields[9])}

    def text(self, index):
        return self.control(index)["text"]

    def wait_text(self, index, predicate, seconds=60):
        deadline = time.time() + seconds
        while True:
            value = self.text(index)
            if predicate(value) or time.time() > deadline:
                return value
            time.sleep(0.2)

    def box(self, seconds=60):
        """The next message box as (caption, icon, text), or None."""
        answer = self.ask(f"box {seconds}")
        if answer == "timeout":
            return None
        caption, icon, text = answer.split("\t")
        return unescape(caption), icon, unescape(text)

    def answer(self, button):
        """Presses a button of the box found last and waits until the box is gone."""
        reply = self.ask(f"answer {button}")
        if reply != "ok":
            raise AssertionError(f"answering the box: {reply}")

    def exit_code(self, seconds=60):
        try:
            return self.program.wait(timeout=seconds)
        finally:
            self.close()

    def close(self):
        if self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        if self.probe.poll() is None:
            self.probe.stdin.close()
            try:
                self.probe.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.probe.kill()
                self.probe.wait()
        self.probe.stdout.close()
