#!/usr/bin/env python3
"""Drives the window builder Duskmere-Recompiler.exe under Wine and Xvfb.

    gui_test.py --program EXE --builder EXE --recomp EXE --probe EXE
                --vswhere EXE --make-disc PY --prefix WINEPREFIX

The probe (gui_probe.exe) finds the window, reads its controls, posts commands
and answers the program's message boxes, so that no run waits for a person.
The programs run from a folder with a space and a non-ASCII letter in its
name, beside a stand-in kit and the real translator (gui_driver.py).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from gui_driver import Session, read_bytes, winpath, write_bytes

ARGS = None
SESSION = None

PT = {
    "intro": "Cria uma vers\u00e3o nativa de Duskmere para Windows a partir do SEU disco (edi\u00e7\u00e3o USA, "
             "imagem .gdi ou .chd).",
    "language": "Idioma", "disc": "Imagem do disco", "folder": "Pasta de instala\u00e7\u00e3o",
    "browse": "Procurar...", "portable": "Modo port\u00e1til: saves na pasta do jogo",
    "saves.portable": "Os saves ficam em: ",
    "saves.documents": "Os saves ficam em: Documentos\\Vellport\\Duskmere\\saves",
    "compiler": "Usar o compilador port\u00e1til (baixa Zig, CMake e Ninja, cerca de 125 MB)",
    "compiler.vs": "Visual Studio encontrado: o compilador port\u00e1til \u00e9 opcional.",
    "compiler.novs": "Visual Studio n\u00e3o encontrado: use o compilador port\u00e1til.",
    "recompile": "Recompilar", "cancel": "Cancelar", "open": "Abrir pasta", "play": "Jogar", "help": "Ajuda",
    "details": "Detalhes para diagn\u00f3stico", "ready": "Pronto para recompilar.",
    "step.configure": "Preparando a compila\u00e7\u00e3o", "step.done": "Conclu\u00eddo",
    "cancelled": "Recompila\u00e7\u00e3o cancelada. A instala\u00e7\u00e3o anterior n\u00e3o foi alterada.",
    "need.disc": "Escolha a imagem do disco.", "need.folder": "Escolha a pasta de instala\u00e7\u00e3o.",
    "existing": "J\u00e1 existe uma instala\u00e7\u00e3o nesta pasta. Ela ser\u00e1 substitu\u00edda; os saves, os "
                "controles e as configura\u00e7\u00f5es s\u00e3o mantidos. Continuar?",
    "done": "Duskmere foi instalado em:\n",
    "err.compile": "A compila\u00e7\u00e3o do jogo falhou.",
    "err.chdman": "Falta o chdman.exe ao lado do Duskmere-Recompiler.exe (ele l\u00ea imagens .chd). Use o pacote "
                  "completo do Recompiler ou uma imagem .gdi.",
    "step.disc": "Lendo o disco",
    "err.detail": "\n\nDetalhes para diagn\u00f3stico: ",
    "err.busy": "Outra recompila\u00e7\u00e3o est\u00e1 em andamento nesta pasta de instala\u00e7\u00e3o. Espere ela "
                "terminar ou escolha outra pasta.",
    "step.validate": "Conferindo os arquivos",
}
EN = {
    "intro": "Builds a native Windows version of Duskmere from YOUR disc (USA edition, .gdi or .chd image).",
    "language": "Language", "disc": "Disc image", "folder": "Install folder", "browse": "Browse...",
    "portable": "Portable mode: saves in the game folder", "saves.portable": "Saves go to: ",
    "saves.documents": "Saves go to: Documents\\Vellport\\Duskmere\\saves",
    "compiler": "Use the portable compiler (downloads Zig, CMake and Ninja, about 125 MB)",
    "compiler.vs": "Visual Studio found: the portable compiler is optional.",
    "compiler.novs": "Visual Studio not found: use the portable compiler.",
    "recompile": "Recompile", "cancel": "Cancel", "open": "Open folder", "play": "Play", "help": "Help",
    "details": "Details for diagnosis", "ready": "Ready to recompile.",
    "err.busy": "Another build is running in this install folder. Wait for it to finish or choose another folder.",
    "err.detail": "\n\nDetails for diagnosis: ", "step.validate": "Checking the inputs",
    "helptext": "1. Choose the image of YOUR Duskmere disc (USA edition, .gdi or .chd).\n"
                "2. Choose the install folder. The game goes to <folder>\\Duskmere.\n"
                "3. Click Recompile. The program checks the edition, translates the game to C++, compiles, tests "
                "and installs it.\n\n"
                "Without Visual Studio, tick the portable compiler (downloaded once).\n"
                "In the game: F1 opens the settings, Alt+Enter toggles fullscreen.\n"
                "Do not share the installed folder: the files in data\\ come from your disc.",
}

# Window styles the controls must carry (beyond child and visible).
WS_CHILD, WS_VISIBLE, WS_TABSTOP, WS_BORDER, WS_VSCROLL = 0x40000000, 0x10000000, 0x10000, 0x800000, 0x200000
ES_MULTILINE, ES_AUTOVSCROLL, ES_AUTOHSCROLL, ES_READONLY = 0x4, 0x40, 0x80, 0x800
CBS_DROPDOWNLIST, BS_DEFPUSHBUTTON, BS_AUTOCHECKBOX = 0x3, 0x1, 0x3
FIELD = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL

# Creation order: class, identifier, style bits, caption key (None: set elsewhere).
CONTROLS = [
    ("Static", 0, 0, "intro"), ("Static", 0, 0, "language"),
    ("ComboBox", 100, WS_TABSTOP | CBS_DROPDOWNLIST, None), ("Static", 0, 0, "disc"),
    ("Edit", 101, FIELD, None), ("Button", 102, WS_TABSTOP, "browse"), ("Static", 0, 0, "folder"),
    ("Edit", 103, FIELD, None), ("Button", 104, WS_TABSTOP, "browse"),
    ("Button", 105, WS_TABSTOP | BS_AUTOCHECKBOX, "portable"), ("Static", 0, 0, None),
    ("Button", 106, WS_TABSTOP | BS_AUTOCHECKBOX, "compiler"), ("Static", 0, 0, None),
    ("Button", 107, WS_TABSTOP | BS_DEFPUSHBUTTON, "recompile"), ("Button", 108, WS_TABSTOP, "cancel"),
    ("Button", 109, WS_TABSTOP, "open"), ("Button", 110, WS_TABSTOP, "play"), ("Button", 111, WS_TABSTOP, "help"),
    ("Static", 0, 0, None), ("msctls_progress32", 0, 0, None), ("Static", 0, 0, "details"),
    ("Edit", 0, WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, None),
]
INTRO, COMBO, DISC_FIELD, FOLDER_FIELD, SAVES_BOX, SAVES_HINT, COMPILER_BOX, COMPILER_HINT = 0, 2, 4, 7, 9, 10, 11, 12
RECOMPILE, CANCEL, OPEN, PLAY, HELP, STEP, PROGRESS, LOG = 13, 14, 15, 16, 17, 18, 19, 21
IDOK, IDYES, IDNO = 1, 6, 7
VK_ESCAPE, VK_F1 = 0x1B, 0x70


def layout(w, h):
    """The window's layout table, as left, top, width, height per control."""
    rows = [(12, 12, w - 24, 36), (12, 58, 150, 20), (162, 54, 220, None), (12, 92, 150, 20),
            (162, 88, w - 296, 24), (w - 122, 88, 110, 24), (12, 124, 150, 20), (162, 120, w - 296, 24),
            (w - 122, 120, 110, 24), (12, 156, w - 24, 22), (30, 178, w - 42, 20), (12, 204, w - 24, 22),
            (30, 226, w - 42, 20)]
    rows += [(12 + 128 * k, 256, 120, 30) for k in range(4)]
    rows += [(w - 102, 256, 90, 30), (12, 296, w - 24, 20), (12, 318, w - 24, 18), (12, 346, w - 24, 18),
             (12, 366, w - 24, max(h - 378, 40))]
    return rows


class GuiTest(unittest.TestCase):
    def setUp(self):
        shutil.rmtree(os.path.dirname(settings_file()), ignore_errors=True)
        SESSION.remove_visual_studio()
        self.temp = tempfile.mkdtemp(dir=SESSION.temp)
        self.gui = None

    def tearDown(self):
        if self.gui:
            self.gui.close()
        shutil.rmtree(self.temp, ignore_errors=True)

    def start(self, *args, language="pt-BR"):
        if language:
            write_bytes(settings_file(), f"language={language}\r\n".encode())
        self.gui = SESSION.start(*args)
        return self.gui

    def assert_captions(self, gui, texts):
        for index, (_, _, _, key) in enumerate(CONTROLS):
            if key:
                self.assertEqual(gui.text(index), texts[key], f"control {index + 1}")
        self.assertEqual(gui.text(STEP), texts["ready"])
        self.assertEqual(gui.ask("caption"), "Duskmere Recompiler")


class Window(GuiTest):
    def test_opens_in_portuguese_and_changes_to_english(self):
        gui = self.start("--disc", "", "--out", "")
        self.assertEqual(gui.ask("size"), "760\t640")
        self.assertEqual(gui.ask("children"), "22")
        width, height = (int(v) for v in gui.ask("client").split("\t"))
        for index, ((cls, ident, style, _), rect) in enumerate(zip(CONTROLS, layout(width, height))):
            control = gui.control(index)
            self.assertEqual(control["class"].lower(), cls.lower(), f"control {index + 1}")
            self.assertEqual(control["id"], ident, f"control {index + 1}")
            self.assertEqual(control["style"] & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE)
            if cls == "Edit":  # the edit control draws its border itself and drops the style bit
                style &= ~WS_BORDER
            self.assertEqual(control["style"] & style, style, f"control {index + 1}")
            if rect[3] is not None:  # the combobox's height is that of its list
                self.assertEqual(control["rect"], rect, f"control {index + 1}")
        self.assert_captions(gui, PT)
        self.assertEqual(gui.text(COMBO), "Portugu\u00eas (Brasil)")
        self.assertEqual(gui.text(SAVES_HINT), PT["saves.documents"])
        self.assertEqual(gui.text(COMPILER_HINT), PT["compiler.novs"])
        self.assertTrue(gui.control(COMPILER_BOX)["checked"])  # no Visual Studio, nothing saved
        states = {i: gui.control(i)["enabled"] for i in (RECOMPILE, CANCEL, OPEN, PLAY, HELP)}
        self.assertEqual(states, {RECOMPILE: True, CANCEL: False, OPEN: False, PLAY: False, HELP: True})

        gui.ask("select 1")
        gui.wait_text(INTRO, lambda t: t == EN["intro"])
        self.assert_captions(gui, EN)
        self.assertEqual(gui.text(COMBO), "English")
        self.assertEqual(read_bytes(settings_file()), b"language=en-US\r\n")

        # The saves hint follows the folder field as it is typed.
        gui.ask(f"click {SAVES_BOX}")
        self.assertEqual(gui.wait_text(SAVES_HINT, lambda t: t != EN["saves.documents"]),
                         EN["saves.portable"] + "Duskmere\\save")
        gui.ask(f"settext {FOLDER_FIELD} {winpath(self.temp)}")
        self.assertEqual(gui.wait_text(SAVES_HINT, lambda t: "Z:" in t),
                         EN["saves.portable"] + winpath(self.temp) + "\\Duskmere\\save")
        self.assertTrue(gui.control(OPEN)["enabled"])
        self.assertFalse(gui.control(PLAY)["enabled"])
        write_bytes(os.path.join(self.temp, "Duskmere", "Duskmere.exe"), b"")
        gui.ask(f"settext {FOLDER_FIELD} {winpath(self.temp)}\\")
        self.assertTrue(gui.control(PLAY)["enabled"])

        # F1 in a field shows the help; Escape while idle closes the program.
        gui.ask(f"key {DISC_FIELD} {VK_F1}")
        self.assertEqual(gui.box(), ("Help", "information", EN["helptext"]))
        gui.answer(IDOK)
        gui.ask(f"key {DISC_FIELD} {VK_ESCAPE}")
        self.assertEqual(gui.exit_code(), 1)  # no build ran
        # The language is the only thing stored: no build was started.
        self.assertEqual(read_bytes(settings_file()), b"language=en-US\r\n")

    def test_idioma_option_wins_for_this_run_only(self):
        gui = self.start("--idioma", "en")
        self.assertEqual(gui.text(INTRO), EN["intro"])
        self.assertEqual(gui.text(COMBO), "English")
        gui.ask("close")
        self.assertEqual(gui.exit_code(), 1)
        self.assertEqual(read_bytes(settings_file()), b"language=pt-BR\r\n")


class StartRefused(GuiTest):
    def test_missing_inputs_and_existing_installation(self):
        image = os.path.join(self.temp, "disc.gdi")
        write_bytes(image, b"")
        out = os.path.join(self.temp, "out")
        write_bytes(os.path.join(out, "Duskmere", "Duskmere.exe"), b"")
        gui = self.start("--disc", "", "--out", winpath(out))
        cases = [
            ("", winpath(out), ("Duskmere Recompiler", "warning", PT["need.disc"]), IDOK),
            (winpath(image) + ".none", winpath(out), ("Duskmere Recompiler", "warning", PT["need.disc"]), IDOK),
            (winpath(image), "", ("Duskmere Recompiler", "warning", PT["need.folder"]), IDOK),
            (winpath(image), winpath(out), ("Duskmere Recompiler", "question", PT["existing"]), IDNO),
        ]
        for disc, folder, expected, answer in cases:
            with self.subTest(disc=disc, folder=folder):
                gui.ask(f"settext {DISC_FIELD} {disc}")
                gui.ask(f"settext {FOLDER_FIELD} {folder}")
                gui.ask(f"click {RECOMPILE}")
                self.assertEqual(gui.box(), expected)
                gui.answer(answer)
                self.assertTrue(gui.control(RECOMPILE)["enabled"])
                self.assertEqual(gui.text(STEP), PT["ready"])
        # Nothing was started, so nothing but the language was saved.
        self.assertEqual(read_bytes(settings_file()), b"language=pt-BR\r\n")
        gui.ask("close")
        self.assertEqual(gui.exit_code(), 1)

    def test_automatic_mode_with_a_missing_disc_warns_and_exits_1(self):
        gui = self.start("--auto", "--disc", winpath(os.path.join(self.temp, "none.gdi")), "--out",
                         winpath(self.temp))
        self.assertEqual(gui.box(), ("Duskmere Recompiler", "warning", PT["need.disc"]))
        gui.answer(IDOK)
        self.assertEqual(gui.exit_code(), 1)


def builder_log(out):
    with open(os.path.join(out, ".dm-build", "builder.log"), encoding="utf-8") as f:
        return f.read().splitlines()


class Builds(GuiTest):
    def test_automatic_build_with_a_stand_in_toolchain_matches_the_console_builder(self):
        SESSION.install_visual_studio()
        console_out = os.path.join(self.temp, "console")
        console = subprocess.run(["wine", os.path.join(SESSION.app, "dm-builder.exe"), "--disc", winpath(SESSION.disc), "--out",
                                  winpath(console_out)], env=SESSION.env, capture_output=True, timeout=300)
        out = os.path.join(self.temp, "window")
        gui = self.start("--auto", "--disc", winpath(SESSION.disc), "--out", winpath(out))
        code = gui.exit_code(300)
        self.assertEqual(code, console.returncode, console.stderr)
        steps = [line for line in builder_log(out) if line.startswith("== ")]
        self.assertEqual(steps, [line for line in builder_log(console_out) if line.startswith("== ")])
        self.assertEqual(code, 0, "\n".join(builder_log(out)[-5:]))
        self.assertTrue(os.path.isfile(os.path.join(out, "Duskmere", "Duskmere.exe")))
        self.assertEqual(read_bytes(settings_file()),
                         f"compiler=0\r\ndisc={winpath(SESSION.disc)}\r\nfolder={winpath(out)}\r\n"
                         f"language=pt-BR\r\nportable=0\r\n".encode("latin-1"))

    def test_build_shows_the_log_and_the_outcome(self):
        SESSION.install_visual_studio()
        out = os.path.join(self.temp, "out")
        gui = self.start("--disc", winpath(SESSION.disc), "--out", winpath(out))
        self.assertEqual(gui.text(COMPILER_HINT), PT["compiler.vs"])
        self.assertFalse(gui.control(COMPILER_BOX)["checked"])
        gui.ask(f"click {RECOMPILE}")
        caption, icon, message = gui.box(300)
        self.assertEqual((caption, icon), ("Duskmere Recompiler", "information"), message)
        self.assertEqual(message, PT["done"] + winpath(out) + "\\Duskmere")
        self.assertEqual(gui.text(STEP), PT["step.done"])
        self.assertEqual(gui.ask("progress"), "1000")
        log = gui.text(LOG).split("\r\n")
        self.assertEqual(log[-1], "")
        # Every line of the run, also the first step's, which comes before builder.log is open.
        self.assertEqual(log[:-1], ["== validate"] + builder_log(out))
        for line in ("== validate", "== toolchain", "compiler: " + winpath(SESSION.vs_root) + " (MSVC 14.99.0)",
                     "-- stand-in cmake: configured", "verify ok", "== done"):
            self.assertIn(line, log)
        gui.answer(IDOK)
        self.assertTrue(gui.control(PLAY)["enabled"])
        self.assertTrue(gui.control(RECOMPILE)["enabled"])
        gui.ask("close")
        self.assertEqual(gui.exit_code(), 0)


    def test_failure_shows_its_step_and_the_advice(self):
        # A .chd image with no chdman.exe anywhere: the disc step fails naming it.
        SESSION.install_visual_studio()
        image = os.path.join(self.temp, "jogo.chd")
        write_bytes(image, b"")
        out = os.path.join(self.temp, "out")
        gui = self.start("--disc", winpath(image), "--out", winpath(out))
        gui.ask(f"click {RECOMPILE}")
        error = "chdman.exe is required for CHD images (set DM_CHDMAN or place it next to the Builder)"
        self.assertEqual(gui.box(120), ("Duskmere Recompiler", "error", PT["err.chdman"] + PT["err.detail"] + error +
                                        "\n" + winpath(out) + "\\.dm-build\\builder.log"))
        self.assertEqual(gui.text(STEP), PT["step.disc"] + ": " + error)
        self.assertEqual(builder_log(out)[-1], "error: " + error)
        gui.answer(IDOK)
        gui.ask("close")
        self.assertEqual(gui.exit_code(), 1)


    def test_automatic_build_that_fails_closes_without_a_box_and_exits_1(self):
        SESSION.install_visual_studio()
        image = os.path.join(self.temp, "jogo.chd")
        write_bytes(image, b"")
        out = os.path.join(self.temp, "out")
        gui = self.start("--auto", "--disc", winpath(image), "--out", winpath(out))
        self.assertEqual(gui.exit_code(120), 1)
        self.assertTrue(builder_log(out)[-1].startswith("error: chdman.exe is required"), builder_log(out)[-1])


class Cancelling(GuiTest):
    def wait_for_configure(self, gui):
        # A log that still shows an earlier cancelled run is not this build's.
        this_run = lambda t: "stand-in cmake waiting" in t and "error: cancelled" not in t
        self.assertTrue(this_run(gui.wait_text(LOG, this_run, 180)), gui.text(LOG))
        self.assertEqual(gui.text(STEP), PT["step.configure"])
        self.assertEqual(gui.ask("progress"), "340")  # the configure step's start
        states = {i: gui.control(i)["enabled"] for i in (COMBO, DISC_FIELD, RECOMPILE, CANCEL, PLAY, HELP)}
        self.assertEqual(states, {COMBO: False, DISC_FIELD: False, RECOMPILE: False, CANCEL: True, PLAY: False,
                                  HELP: True})

    def expect_cancelled(self, gui):
        self.assertEqual(gui.box(60), ("Duskmere Recompiler", "information", PT["cancelled"]))
        self.assertEqual(gui.text(STEP), PT["cancelled"])
        gui.answer(IDOK)
        self.assertEqual(gui.ask("alive"), "1")
        self.assertTrue(gui.control(RECOMPILE)["enabled"])

    def test_cancel_button_stops_a_waiting_cmake(self):
        SESSION.install_visual_studio(wait=True)
        gui = self.start("--disc", winpath(SESSION.disc), "--out", winpath(os.path.join(self.temp, "out")))
        gui.ask(f"click {RECOMPILE}")
        self.wait_for_configure(gui)
        gui.ask(f"click {CANCEL}")
        self.expect_cancelled(gui)
        self.assertEqual(builder_log(os.path.join(self.temp, "out"))[-1], "error: cancelled")
        gui.ask("close")
        self.assertEqual(gui.exit_code(), 1)

    def test_closing_or_escape_during_a_build_only_cancels(self):
        SESSION.install_visual_studio(wait=True)
        gui = self.start("--disc", winpath(SESSION.disc), "--out", winpath(os.path.join(self.temp, "out")))
        gui.ask(f"click {RECOMPILE}")
        self.wait_for_configure(gui)
        gui.ask("close")
        self.expect_cancelled(gui)
        # A second build in the same window, cancelled by Escape from the keyboard.
        gui.ask(f"click {RECOMPILE}")
        self.wait_for_configure(gui)
        gui.ask(f"key {CANCEL} {VK_ESCAPE}")
        self.expect_cancelled(gui)
        gui.ask("close")  # after the end, closing closes
        self.assertEqual(gui.exit_code(), 1)


    def test_automatic_build_cancelled_during_a_long_step_exits_1_and_leaves_no_process(self):
        SESSION.install_visual_studio(wait=True)
        out = os.path.join(self.temp, "out")
        gui = self.start("--auto", "--disc", winpath(SESSION.disc), "--out", winpath(out))
        self.wait_for_configure(gui)
        self.assertTrue(session_processes(), "the waiting cmake runs under this session's folder")
        gui.ask("close")  # as when the player closes the window
        self.assertEqual(gui.exit_code(120), 1)
        self.assertEqual(builder_log(out)[-1], "error: cancelled")
        left = session_processes()
        deadline = time.monotonic() + 10
        while left and time.monotonic() < deadline:
            time.sleep(0.2)
            left = session_processes()
        self.assertEqual(left, [], "processes left behind by the cancelled run")

    def test_a_folder_where_the_console_builder_builds_is_refused_until_that_build_is_killed(self):
        SESSION.install_visual_studio(wait=True)
        out = os.path.join(self.temp, "out")
        log = os.path.join(out, ".dm-build", "builder.log")
        console = subprocess.Popen(["wine", os.path.join(SESSION.app, "dm-builder.exe"), "--disc", winpath(SESSION.disc),
                                    "--out", winpath(out)], env=SESSION.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 180
        while not (os.path.exists(log) and b"stand-in cmake waiting" in read_bytes(log)):
            self.assertIsNone(console.poll(), "the console build ended before it configured")
            self.assertLess(time.monotonic(), deadline, "the console build never got to configure")
            time.sleep(0.2)
        log_before = read_bytes(log)

        gui = self.start("--disc", winpath(SESSION.disc), "--out", winpath(out))
        message = "another build is running in " + winpath(out)
        for item, texts in ((1, EN), (0, PT)):
            gui.ask(f"select {item}")
            gui.wait_text(INTRO, lambda t: t == texts["intro"])
            gui.ask(f"click {RECOMPILE}")
            self.assertEqual(gui.box(120), ("Duskmere Recompiler", "error", texts["err.busy"] + texts["err.detail"] +
                                            message + "\n" + winpath(out) + "\\.dm-build\\builder.log"))
            self.assertEqual(gui.text(STEP), texts["step.validate"] + ": " + message)
            gui.answer(IDOK)
        self.assertEqual(read_bytes(log), log_before)
        self.assertIsNone(console.poll(), "the console build ended while the window was refused")

        # Ended as the task manager ends a program: the folder is free at once,
        # and the job takes the waiting cmake with it.
        subprocess.run(["wine", "taskkill", "/F", "/IM", "dm-builder.exe"], env=SESSION.env, capture_output=True,
                       timeout=120)
        console.wait(timeout=120)
        gui.ask(f"click {RECOMPILE}")
        self.wait_for_configure(gui)
        self.assertEqual(read_bytes(log)[:len(log_before)], log_before)
        gui.ask(f"click {CANCEL}")
        self.expect_cancelled(gui)
        gui.ask("close")
        self.assertEqual(gui.exit_code(), 1)
        self.assertEqual([line for line in session_processes() if "cmake" in line.lower()], [])



def session_processes():
    """The command lines of the processes that run a program from this
    session's folder (the window builder, the stand-in cmake and the shell
    that starts it), as Wine shows them to the host."""
    marker = os.path.basename(SESSION.temp)
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(os.path.join("/proc", pid, "cmdline"), "rb") as f:
                line = f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
        except OSError:
            continue
        if marker in line and "gui_probe" not in line and os.path.basename(__file__) not in line:
            found.append(line)
    return found


def settings_file():
    return SESSION.settings_file()


def setUpModule():
    global SESSION
    SESSION = Session([ARGS.program, ARGS.builder, ARGS.recomp], ARGS.probe, ARGS.vswhere, ARGS.make_disc,
                      ARGS.prefix)


def tearDownModule():
    SESSION.close()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("--program", "--builder", "--recomp", "--probe", "--vswhere", "--make-disc", "--prefix"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
