// The player's files beside the game, damaged: controles.txt,
// configuracoes.toml and instalacao.toml each give one line naming the file
// and the line and the game goes on with that file's defaults; a damaged
// data/disc.index ends the game with its own line.
#include "game/boot.hpp"
#include "game/controls.hpp"
#include "game/fault.hpp"
#include "game/game.hpp"
#include "game/saves.hpp"
#include "game/settings.hpp"
#include "game/text_file.hpp"

#include "tests/support/game/fakes.hpp"
#include "tests/support/game/game_folder.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace dm::game {
namespace {

using dm::testing::TempFolder;

/// One reader of a player's file: a line that moves it off its defaults,
/// and whether what it read is all defaults.
struct Reader {
    const char* file;
    std::string change;
    std::function<bool(const std::string&, std::vector<std::string>&)> givesDefaults;
};

std::vector<Reader> readers() {
    return {
        {kControlsFile, "sair = Q\n",
         [](const std::string& text, std::vector<std::string>& problems) {
             return parseControls(text, problems).keys == defaultControls().keys;
         }},
        {kSettingsFile, "escala = 4\nvolume = 30\n",
         [](const std::string& text, std::vector<std::string>& problems) {
             const Settings settings = parseSettings(text, problems);
             return settings.scale == 2 && !settings.fullScreen && settings.volume == 100;
         }},
        {kInstallationFile, "saves = \"documentos\"\n",
         [](const std::string& text, std::vector<std::string>& problems) {
             return parseSaveLocation(text, problems) == SaveLocation::Installation;
         }},
    };
}

struct Damage {
    const char* what;
    std::string before; ///< text ahead of the reader's own line
    std::string after;  ///< text after it
    int line;           ///< of the first damaged byte
    const char* byte;
};

const Damage kDamages[] = {
    {"zeros left by a power cut", "", std::string(4096, '\0'), 3, "0x00"},
    {"saved as UTF-16", std::string("#\0 \0x\0\n\0", 8), "", 1, "0x00"},
    {"a terminal escape", "# ok\n", "x = \x1B]0;title\x07\n", 4, "0x1B"},
    {"a carriage return inside a line", "", "# a\rb = c\r\n", 3, "0x0D"},
    {"another program's bytes", "\x7F" "ELF\x02\x01", "", 1, "0x7F"},
};

std::string text(const Damage& damage, const Reader& reader) {
    // The settings' change is two lines: the others get a comment ahead, so
    // that each damage sits on the same line for every reader.
    std::string change = reader.change;
    if (std::count(change.begin(), change.end(), '\n') == 1) change = "# note\n" + change;
    return damage.before + change + damage.after;
}

TEST(DamagedFileTest, OneLineNamingFileAndLineAndTheWholeFileAtItsDefaults) {
    for (const Reader& reader : readers()) {
        std::vector<std::string> problems;
        ASSERT_FALSE(reader.givesDefaults(reader.change, problems)) << reader.file;
        ASSERT_TRUE(problems.empty()) << reader.file;
        for (const Damage& damage : kDamages) {
            const std::string damaged = text(damage, reader);
            problems.clear();
            EXPECT_TRUE(reader.givesDefaults(damaged, problems)) << reader.file << ": " << damage.what;
            EXPECT_EQ(problems, (std::vector<std::string>{std::string(reader.file) + " line " +
                                                          std::to_string(damage.line) +
                                                          ": damaged (byte " + damage.byte +
                                                          " is not text); the file is ignored and its defaults used"}))
                << reader.file << ": " << damage.what;
        }
    }
}

/// What editors write is text: their line ends, a byte order mark, tabs,
/// letters beyond ASCII in comments.
TEST(DamagedFileTest, WhatEditorsWriteIsNotDamage) {
    const std::pair<const char*, std::function<std::string(const std::string&)>> editors[] = {
        {"line feeds", [](const std::string& t) { return t; }},
        {"UTF-8 byte order mark", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
        {"byte order mark before a comment", [](const std::string& t) { return "\xEF\xBB\xBF# a = b\n" + t; }},
        {"carriage returns", [](const std::string& t) { return "# x\r\n" + t.substr(0, t.size() - 1) + "\r\n"; }},
        {"a carriage return written twice", [](const std::string& t) { return "# x\r\r\n" + t; }},
        {"no line end at the end", [](const std::string& t) { return t.substr(0, t.size() - 1) + "\r"; }},
        {"tabs and accents", [](const std::string& t) { return "#\tconfigura\xC3\xA7\xC3\xB5" "es\n\t" + t; }},
    };
    for (const Reader& reader : readers()) {
        for (const auto& [what, edit] : editors) {
            std::vector<std::string> problems;
            EXPECT_FALSE(reader.givesDefaults(edit(reader.change), problems)) << reader.file << ": " << what;
            EXPECT_TRUE(problems.empty()) << reader.file << ": " << what << ": " << problems.front();
        }
    }
}

std::uint32_t gReturnCode = 0;

/// Stands in for the translated boot file: it returns at once with
/// gReturnCode in r0.
bool returnAtOnce(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus&, std::uint32_t, std::uint32_t) {
    s.r[0] = gReturnCode;
    s.pc = kReturnAddress;
    return true;
}

/// The game run on a folder, its exit code and its lines on standard error
/// other than the sound output's.
struct GameRun {
    int code = 0;
    std::vector<std::string> lines;
};

/// Stands in for a translation that has no code anywhere.
bool noCode(zr::sh4::Sh4State&, zr::sh4::Sh4Bus&, std::uint32_t, std::uint32_t) { return false; }

GameRun runIn(const std::filesystem::path& folder, zr::sh4::BlockRunner runBlock = returnAtOnce) {
    test::FakeDisplayLog display;
    Platform platform{test::FakeDisplay::factory(display),
                      [](bool, int, AudioFormat) -> std::unique_ptr<AudioOut> { return std::make_unique<test::FakeAudio>(); }};
    gReturnCode = 5;
    ::testing::internal::CaptureStderr();
    GameRun run;
    run.code = runGame(Options{}, folder, platform, runBlock);
    const std::string err = ::testing::internal::GetCapturedStderr();
    for (std::size_t start = 0, end; start < err.size(); start = end + 1) {
        end = err.find('\n', start);
        const std::string line = err.substr(start, end - start);
        if (line != "Duskmere: sound: fake") run.lines.push_back(line);
    }
    return run;
}

/// A console's disc whose index holds `sectors` of the 16 bootstrap sectors,
/// with a boot file or not.
struct ConsoleDiscCase {
    const char* what;
    unsigned sectors;
    bool bootFile;
    const char* line; ///< the one line the game ends with
};

class ConsoleDiscTest : public ::testing::TestWithParam<ConsoleDiscCase> {};

TEST_P(ConsoleDiscTest, ADamagedConsoleDiscEndsWithOneLine) {
    const ConsoleDiscCase& c = GetParam();
    TempFolder folder;
    test::GameFolderSpec spec;
    spec.bootstrap = "SEGA SEGAKATANA SEGA ENTERPRISES";
    spec.bootstrapSectors = c.sectors;
    if (c.bootFile) spec.files = {{"1ST_READ.BIN", std::string(64, '\x09')}};
    test::makeGameFolder(folder.path(), spec);
    const GameRun run = runIn(folder.path(), noCode);
    EXPECT_EQ(run.code, kFaultExitCode);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleDiscTest,
    ::testing::Values(
        ConsoleDiscCase{"short", 1, true,
                        "Duskmere: data/disc.index lacks sector 1 of the disc's bootstrap (IP.BIN needs all 16)"},
        ConsoleDiscCase{"no_boot_file", 16, false, "Duskmere: the boot file 1ST_READ.BIN is not in data/files"},
        // The program's first address has no code.
        ConsoleDiscCase{"no_code", 16, true,
                        "Duskmere: no translated SH-4 code at address 0x8C010000 (pr 0x8C00E000)"}),
    [](const ::testing::TestParamInfo<ConsoleDiscCase>& info) { return info.param.what; });

class DamagedGameFolderTest : public ::testing::Test {
protected:
    DamagedGameFolderTest() {
        test::GameFolderSpec spec;
        spec.files = {{"1ST_READ.BIN", "boot"}};
        test::makeGameFolder(folder.path(), spec);
    }
    TempFolder folder;
};

TEST_F(DamagedGameFolderTest, EachDamagedPlayersFileIsOneLineAndTheGameGoesOn) {
    dm::testing::writeFile(folder / kControlsFile, std::string("sair = Q\n\0\0\0\0", 13));
    dm::testing::writeFile(folder / kSettingsFile, "escala = 3\n# \x1B[2J\n");
    dm::testing::writeFile(folder / kInstallationFile, std::string("\xFF\xFEs\0a\0", 6));
    const GameRun run = runIn(folder.path());
    EXPECT_EQ(run.code, 5);
    EXPECT_EQ(run.lines,
              (std::vector<std::string>{
                  "Duskmere: configuracoes.toml line 2: damaged (byte 0x1B is not text); the file is ignored and its "
                  "defaults used",
                  "Duskmere: controles.txt line 2: damaged (byte 0x00 is not text); the file is ignored and its "
                  "defaults used",
                  "Duskmere: instalacao.toml line 1: damaged (byte 0x00 is not text); the file is ignored and its "
                  "defaults used"}));
    // The player's files stay as they were, for the player to mend.
    EXPECT_EQ(readTextFile(folder / kControlsFile), std::string("sair = Q\n\0\0\0\0", 13));
    EXPECT_EQ(readTextFile(folder / kSettingsFile), "escala = 3\n# \x1B[2J\n");
}

TEST_F(DamagedGameFolderTest, ADamagedDiscIndexEndsTheGameWithItsLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"DMDISC01", "data/disc.index is malformed: it ends inside track count"},
        {std::string(64, '\0'), "data/disc.index is malformed: it does not start with DMDISC01"},
        {std::string("DMDISC01\x02\0\0\0", 12), "data/disc.index is malformed: its track count is too large"},
    };
    for (const auto& [bytes, message] : cases) {
        dm::testing::writeFile(folder / "data" / "disc.index", bytes);
        const GameRun run = runIn(folder.path());
        EXPECT_EQ(run.code, kFaultExitCode) << message;
        EXPECT_EQ(run.lines, std::vector<std::string>{"Duskmere: " + message});
    }
}

TEST_F(DamagedGameFolderTest, AnUndamagedFolderRunsWithoutALine) {
    const GameRun run = runIn(folder.path());
    EXPECT_EQ(run.code, 5);
    EXPECT_EQ(run.lines, std::vector<std::string>{});
}

} // namespace
} // namespace dm::game
