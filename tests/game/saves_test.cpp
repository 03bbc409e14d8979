// Save names, the saves folder that instalacao.toml picks, and the two save
// stores: files replaced whole, and the self-test's memory that writes nothing.
#include "game/host_files.hpp"
#include "game/saves.hpp"

#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace dm::game {
namespace {

using dm::testing::TempFolder;

// The iterator pair picks the range constructor, so each char becomes one byte. A literal passed
// here ends at its first NUL; a caller that needs zero bytes builds the string with a length, as
// the huge file test does.
std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

constexpr std::size_t kWhole = std::size_t{1} << 20; ///< a capacity beyond any save here

// The cases fix the rule from both sides: a letter or digit comes first, no dot comes last, and a
// device name is refused in either case, with or without an extension. Only the whole word counts,
// so COM1 is refused while COM10 passes.
TEST(SaveNameTest, PlainFileNamesOnly) {
    const std::pair<const char*, bool> cases[] = {
        {"score.sav", true}, {"A-b_9.x", true}, {"9lives", true}, {"", false}, {".sav", false},
        {"-x", false}, {"_x", false}, {"x.", false}, {"..", false}, {".", false}, {"a/b", false},
        {"a\\b", false}, {"c:x", false}, {"a b", false}, {"CON", false}, {"con.sav", false}, {"Nul", false},
        {"COM1", false}, {"lpt9.txt", false}, {"COM10", true}, {"console", true}, {"\xC3\xA9t\xC3\xA9", false},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(isValidSaveName(name), valid) << name;
    EXPECT_TRUE(isValidSaveName(std::string(kMaxSaveName, 'a')));
    EXPECT_FALSE(isValidSaveName(std::string(kMaxSaveName + 1, 'a')));
}

TEST(SaveLocationTest, InstalacaoTomlValues) {
    struct Case {
        std::string text; ///< empty: no file (see PlayerFileTest)
        SaveLocation location;
        std::size_t problems;
    };
    const std::string written = "# Duskmere: onde ficam os saves. \"instalacao\" = pasta save do jogo;\r\n"
                                "# \"documentos\" = Documentos\\Vellport\\Duskmere\\saves.\r\n";
    const Case cases[] = {
        {written + "saves = \"documentos\"\r\n", SaveLocation::Documents, 0},
        {written + "saves = \"instalacao\"\r\n", SaveLocation::Installation, 0},
        {"saves = \"documentos\"", SaveLocation::Documents, 0},
        {"  saves=\"documentos\"  # comment\n", SaveLocation::Documents, 0},
        {"", SaveLocation::Installation, 0},
        {"saves = \"nuvem\"\n", SaveLocation::Installation, 1},
        {"saves = documentos\n", SaveLocation::Documents, 0},
        {"saves = \"documentos\n", SaveLocation::Installation, 1},
        {"other = 1\nsaves = \"documentos\"\n", SaveLocation::Documents, 0},
    };
    // Each case gets its own problem list. An unknown value or an unclosed quote falls back to
    // Installation with one problem; an unquoted word is accepted, and a foreign key is passed
    // over without a report.
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        EXPECT_EQ(parseSaveLocation(c.text, problems), c.location) << c.text;
        EXPECT_EQ(problems.size(), c.problems) << c.text;
    }
}

TEST(SaveLocationTest, FoldersOfEachLocation) {
    TempFolder folder;
    EXPECT_EQ(savesFolder(folder.path(), SaveLocation::Installation), folder / kSavesFolder);
    const auto documents = savesFolder(folder.path(), SaveLocation::Documents);
    // The root of the documents folder depends on the machine, so the test compares with
    // documentsSavesFolder() and then checks just the last three parts of the path by name.
    EXPECT_EQ(documents, documentsSavesFolder());
    EXPECT_EQ(documents.filename(), "saves");
    EXPECT_EQ(documents.parent_path().filename(), "Duskmere");
    EXPECT_EQ(documents.parent_path().parent_path().filename(), "Vellport");
}

TEST(FolderSavesTest, WritesReplaceWholeAndMakeTheFolder) {
    TempFolder folder;
    FolderSaves saves(folder / kSavesFolder / "deep");
    EXPECT_FALSE(saves.read("a.sav", kWhole));
    EXPECT_TRUE(saves.write("a.sav", bytes("a longer first version")));
    // The second text is shorter on purpose: written over the first in place, it would leave
    // "shortger first version".
    EXPECT_TRUE(saves.write("a.sav", bytes("short")));
    EXPECT_EQ(saves.read("a.sav", kWhole), bytes("short"));
    EXPECT_TRUE(saves.write("empty", {}));
    // An empty save is a present value of zero bytes, unlike the missing save above, which reads
    // as no value.
    EXPECT_EQ(saves.read("empty", kWhole), bytes(""));
    // Nothing is left beside the saves.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder / kSavesFolder / "deep"))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.sav", "empty"}));
}

TEST(FolderSavesTest, AFailedWriteKeepsTheOldSave) {
    TempFolder folder;
    FolderSaves saves(folder.path());
    ASSERT_TRUE(saves.write("a.sav", bytes("old")));
    // A folder where the temporary file would go makes the write fail.
    std::filesystem::create_directories(folder / ".a.sav.tmp" / "x");
    // The folder in the way holds another one, so it can't be removed as an empty folder either.
    // The write must report false before it touches a.sav.
    EXPECT_FALSE(saves.write("a.sav", bytes("new")));
    EXPECT_EQ(saves.read("a.sav", kWhole), bytes("old"));
}

TEST(FolderSavesTest, ASaveNamedLikeAnotherSavesTemporaryFileIsKept) {
    TempFolder folder;
    FolderSaves saves(folder.path());
    // The order matters: were the temporary file of "a" called "a.tmp", the second write would
    // destroy the first save. The leading dot of the real temporary name rules this out, since no
    // valid save name starts with one.
    ASSERT_TRUE(saves.write("a.tmp", bytes("the save a.tmp")));
    ASSERT_TRUE(saves.write("a", bytes("the save a")));
    EXPECT_EQ(saves.read("a.tmp", kWhole), bytes("the save a.tmp"));
    EXPECT_EQ(saves.read("a", kWhole), bytes("the save a"));
}

TEST(MemorySavesTest, SeesThePlayersSavesAndWritesNothing) {
    TempFolder folder;
    FolderSaves disk(folder / kSavesFolder);
    ASSERT_TRUE(disk.write("old.sav", bytes("player's")));
    MemorySaves saves(folder / kSavesFolder);
    // Until a name is written, the memory store reads it from the folder; afterwards its own copy
    // hides the one on disk.
    EXPECT_EQ(saves.read("old.sav", kWhole), bytes("player's"));
    EXPECT_TRUE(saves.write("old.sav", bytes("test run")));
    EXPECT_TRUE(saves.write("new.sav", bytes("new")));
    EXPECT_EQ(saves.read("old.sav", kWhole), bytes("test run"));
    EXPECT_EQ(saves.read("new.sav", kWhole), bytes("new"));
    EXPECT_EQ(disk.read("old.sav", kWhole), bytes("player's"));
    EXPECT_FALSE(disk.read("new.sav", kWhole));
    MemorySaves elsewhere(folder / "never");
    EXPECT_TRUE(elsewhere.write("x", bytes("x")));
    EXPECT_FALSE(std::filesystem::exists(folder / "never"));
}

/// A save is read as far as the game's capacity reaches: its first bytes,
/// all of a shorter one, none for a capacity of 0; from the folder and from
/// the self-test's memory alike.
TEST(SaveStoreTest, ReadsAtMostTheCapacity) {
    TempFolder folder;
    FolderSaves disk(folder.path());
    // This folder doesn't exist, so what the memory store returns can only come from its own
    // write.
    MemorySaves memory(folder / "unused");
    const std::string save = "0123456789";
    ASSERT_TRUE(disk.write("a.sav", bytes(save)));
    ASSERT_TRUE(memory.write("a.sav", bytes(save)));
    // The save has 10 bytes, so 9, 10 and 11 test both sides of its end. Capacity 0 still gives a
    // present, empty value, where a missing name gives none.
    const std::pair<std::size_t, std::string> cases[] = {
        {0, ""}, {1, "0"}, {4, "0123"}, {9, "012345678"}, {10, save}, {11, save}, {kWhole, save},
    };
    for (const auto& [capacity, expected] : cases) {
        EXPECT_EQ(disk.read("a.sav", capacity), bytes(expected)) << capacity;
        EXPECT_EQ(memory.read("a.sav", capacity), bytes(expected)) << capacity;
    }
    EXPECT_FALSE(disk.read("none.sav", 4));
    EXPECT_FALSE(memory.read("none.sav", 4));
}

/// A file of 4 GiB and more that a player put in the saves folder (sparse
/// here, so that it takes no disk) is read no further than the capacity:
/// reading it whole would take its size in memory.
TEST(SaveStoreTest, AHugeFileCostsOnlyTheCapacity) {
    TempFolder folder;
    const auto huge = folder / "huge.sav";
    std::ofstream(huge, std::ios::binary) << "head";
    // Growing the file fills it with zeros after "head". Its size is 4294967301, which cut to 32
    // bits would be 5, fewer than either capacity read below, so a narrowed size shows as a short
    // result.
    std::filesystem::resize_file(huge, (std::uintmax_t{1} << 32) + 5);
    FolderSaves disk(folder.path());
    std::vector<std::uint8_t> expected = bytes("head");
    expected.resize(16, 0);
    EXPECT_EQ(disk.read("huge.sav", 16), expected);
    EXPECT_EQ(MemorySaves(folder.path()).read("huge.sav", 6), bytes(std::string("head\0\0", 6)));
}

} // namespace
} // namespace dm::game
