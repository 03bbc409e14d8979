/*
 * Checks the settings file from three sides: the text format alone, the file on disk, and the
 * load, recordChoices, save sequence that keeps keys the window does not know. The last test
 * covers startChoices, which turns saved settings and command line options into the window's first
 * values. Tests that touch the disk work in a TempFolder of their own, so they share no files.
 */
#include "gui/settings_file.hpp"
#include "gui/window_choices.hpp"

#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace dm::gui {
namespace {

// Reads in binary so that "\r\n" reaches the comparison unchanged; text mode on Windows would turn
// it into "\n". It bypasses loadSettingsFrom, so a save is judged by its bytes and not by the
// parser.
std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SettingsParse, Lines) {
    struct Case {
        const char* name;
        std::string bytes;
        SettingsMap expected;
    };
    // In the last case but one, only a carriage return directly before the line feed may go:
    // "a=b\rc\n" keeps its inner one. The language line has no line feed at all, which shows that
    // an unfinished last line still counts.
    const Case cases[] = {
        {"carriage returns dropped", "disc=C:\\a.gdi\r\nportable=1\r\n",
         {{L"disc", L"C:\\a.gdi"}, {L"portable", L"1"}}},
        {"second equals sign stays in the value", "folder=D:\\x=y\\z\n", {{L"folder", L"D:\\x=y\\z"}}},
        {"later duplicate wins", "disc=first\r\ndisc=second\r\n", {{L"disc", L"second"}}},
        {"line without equals skipped", "junk\r\n\r\nlanguage=en-US", {{L"language", L"en-US"}}},
        {"empty key and empty value", "=v\r\nk=\r\n", {{L"", L"v"}, {L"k", L""}}},
        {"one byte per character", "folder=C:\\Jo\xe3o\\Jogos\r\n", {{L"folder", L"C:\\Jo\u00e3o\\Jogos"}}},
        {"carriage return inside a line kept", "a=b\rc\n", {{L"a", L"b\rc"}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseSettings(c.bytes), c.expected) << c.name;
}

TEST(SettingsFormat, KeyOrderAndLineEnds) {
    // Key order is by code unit, so the capital in "Alpha" (0x41) sorts before "disc" (0x64). The
    // value "a=b" survives the round trip because parsing splits at the first equals sign only.
    const SettingsMap settings{{L"zeta", L"last"}, {L"Alpha", L"a=b"}, {L"disc", L"C:\\Jo\u00e3o.gdi"}};
    EXPECT_EQ(formatSettings(settings), "Alpha=a=b\r\ndisc=C:\\Jo\xe3o.gdi\r\nzeta=last\r\n");
    EXPECT_EQ(parseSettings(formatSettings(settings)), settings);
}

TEST(SettingsFormat, EntryOutsideOneByteIsLeftOutAndTheRestStaysReadable) {
    // Two entries must go, for different reasons: U+30B2 is above 0xFF, and the line break in
    // "note" would split the entry, so that a later load would read just "two".
    const SettingsMap settings{{L"disc", L"C:\\\u30b2\u30fc\u30e0\\disc.gdi"},
                               {L"compiler", L"1"},
                               {L"folder", L"C:\\Jogos"},
                               {L"language", L"pt-BR"},
                               {L"note", L"two\r\nlines"}};
    EXPECT_EQ(formatSettings(settings), "compiler=1\r\nfolder=C:\\Jogos\r\nlanguage=pt-BR\r\n");
}

TEST(SettingsFile, MissingFileAndEmptyPathGiveNothing) {
    testing::TempFolder temp;
    EXPECT_TRUE(loadSettingsFrom(temp / "none.ini").empty());
    EXPECT_TRUE(loadSettingsFrom({}).empty());
    saveSettingsTo({}, {{L"a", L"b"}}); // does nothing, fails nothing
}

TEST(SettingsFile, SaveCreatesFoldersAndReplacesTheFile) {
    testing::TempFolder temp;
    const auto file = temp / "Local" / "DuskmereRecomp" / "recompiler.ini";
    saveSettingsTo(file, {{L"disc", L"one"}, {L"folder", L"f"}});
    // The second map has no "folder", so finding that key afterwards would mean that the save had
    // appended or merged instead of replacing.
    saveSettingsTo(file, {{L"disc", L"two"}});
    EXPECT_EQ(fileBytes(file), "disc=two\r\n");
    EXPECT_EQ(loadSettingsFrom(file), (SettingsMap{{L"disc", L"two"}}));
}

TEST(SettingsFile, UnwritableFileIsLeftAlone) {
    testing::TempFolder temp;
    // A folder where the file should be: it cannot be opened for writing.
    std::filesystem::create_directories(temp / "recompiler.ini");
    saveSettingsTo(temp / "recompiler.ini", {{L"disc", L"x"}});
    EXPECT_TRUE(std::filesystem::is_directory(temp / "recompiler.ini"));
}

TEST(SettingsFile, BuildStartKeepsUnknownKeysAndSortsThem) {
    testing::TempFolder temp;
    const auto file = temp / "recompiler.ini";
    testing::writeFile(file, "zeta=keep me\r\nlanguage=en-US\r\nAlpha=x\r\ndisc=old\r\n");

    // The order matters: recordChoices overwrites four keys in the loaded map, so "zeta", "Alpha"
    // and "language" survive only because the map was read from the file first.
    SettingsMap settings = loadSettingsFrom(file);
    recordChoices(settings, {L"D:\\disc.chd", L"D:\\Jogos", true, false});
    saveSettingsTo(file, settings);

    EXPECT_EQ(fileBytes(file), "Alpha=x\r\ncompiler=0\r\ndisc=D:\\disc.chd\r\nfolder=D:\\Jogos\r\n"
                               "language=en-US\r\nportable=1\r\nzeta=keep me\r\n");
}

TEST(SettingsFile, BuildStartWithAnUnstorablePathKeepsTheOtherKeys) {
    testing::TempFolder temp;
    const auto file = temp / "recompiler.ini";
    testing::writeFile(file, "disc=C:\\old.gdi\r\nlanguage=pt-BR\r\n");

    SettingsMap settings = loadSettingsFrom(file);
    // recordChoices has already overwritten the old disc in the map when formatSettings drops the
    // new one, so neither reaches the file.
    recordChoices(settings, {L"C:\\\u30b2\u30fc\u30e0.gdi", L"C:\\Jogos", false, true});
    saveSettingsTo(file, settings);

    // The new disc cannot be stored; rather than a stale disc, none is remembered.
    EXPECT_EQ(loadSettingsFrom(file), (SettingsMap{{L"compiler", L"1"},
                                                   {L"folder", L"C:\\Jogos"},
                                                   {L"language", L"pt-BR"},
                                                   {L"portable", L"0"}}));
}

TEST(StartChoices, CommandLineThenSavedThenDefaults) {
    struct Case {
        const char* name;
        SettingsMap saved;
        CommandLineOptions options;
        bool visualStudio;
        WindowChoices expected;
    };
    const std::wstring profileJogos = L"C:\\Users\\ana\\Jogos";
    // Sets all three options that startChoices reads. There is none for the compiler, so the
    // "options win" case still takes its compiler value from the saved "0", although Visual Studio
    // is absent.
    CommandLineOptions given;
    given.disc = L"E:\\d.chd";
    given.folder = L"E:\\out";
    given.portableSaves = true;
    const SettingsMap full{{L"disc", L"C:\\s.gdi"}, {L"folder", L"C:\\saved"}, {L"portable", L"1"},
                           {L"compiler", L"0"}};
    // The expected values stand in the order disc, folder, portable saves, portable compiler.
    const Case cases[] = {
        {"nothing saved, Visual Studio present", {}, {}, true, {L"", profileJogos, false, false}},
        {"nothing saved, no Visual Studio", {}, {}, false, {L"", profileJogos, false, true}},
        {"saved values", full, {}, false, {L"C:\\s.gdi", L"C:\\saved", true, false}},
        {"options win", full, given, false, {L"E:\\d.chd", L"E:\\out", true, false}},
        {"--portatil over a saved 0", {{L"portable", L"0"}}, given, true, {L"E:\\d.chd", L"E:\\out", true, false}},
        {"saved compiler 1 with Visual Studio", {{L"compiler", L"1"}}, {}, true, {L"", profileJogos, false, true}},
        {"values other than 1 are off", {{L"portable", L"yes"}, {L"compiler", L"true"}}, {}, false,
         {L"", profileJogos, false, false}},
        {"empty saved folder is kept", {{L"folder", L""}}, {}, true, {L"", L"", false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(startChoices(c.saved, c.options, c.visualStudio, profileJogos), c.expected) << c.name;
}

} // namespace
} // namespace dm::gui
