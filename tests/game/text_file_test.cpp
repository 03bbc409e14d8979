// A player's file beside the game, read or, when missing, first written with
// its commented default; never replaced once the player has it.
#include "game/text_file.hpp"

#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace dm::game {
namespace {

using dm::testing::TempFolder;

// Runs readPlayerFile over a table of starting states, checking for each the text returned, the
// problems reported and what is left on disk. The second test goes through loadPlayerFile with
// small lambdas as parsers, which shows what text a parser receives and what reaches standard
// error. Both work in temporary folders, so no case sees another's files.
TEST(PlayerFileTest, ReadOrWriteTheDefault) {
    enum class Before { Missing, Text, Folder, NoParentFolder };
    struct Case {
        const char* what;
        Before before;
        std::string playerText;                  ///< for Before::Text
        std::optional<std::string_view> defaultText;
        std::string text;                         ///< what readPlayerFile gives
        // A folder at the path also counts as nullopt, because the check below looks for a regular
        // file only.
        std::optional<std::string> fileAfter;     ///< nullopt: no file there afterwards
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"missing: the default is written and read", Before::Missing, "", "a = 1", "a = 1", "a = 1", {}},
        {"missing, no default: no text, nothing written", Before::Missing, "", std::nullopt, "", std::nullopt, {}},
        {"the player's file is kept", Before::Text, "b = 2\n", "a = 1", "b = 2\n", "b = 2\n", {}},
        {"an empty file is the player's too", Before::Text, "", "a = 1", "", "", {}},
        {"a folder in its place is not replaced", Before::Folder, "", "a = 1", "", std::nullopt,
         {"cannot read f.toml; its defaults used"}},
        {"the default cannot be written", Before::NoParentFolder, "", "a = 1", "", std::nullopt,
         {"cannot write the default f.toml"}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        std::filesystem::path file = folder / "f.toml";
        if (c.before == Before::Text) dm::testing::writeFile(file, c.playerText);
        if (c.before == Before::Folder) std::filesystem::create_directories(file);
        // The folder "gone" is never created, so writing the default there must fail.
        if (c.before == Before::NoParentFolder) file = folder / "gone" / "f.toml";
        std::vector<std::string> problems;
        EXPECT_EQ(readPlayerFile(file, c.defaultText, problems), c.text) << c.what;
        EXPECT_EQ(problems, c.problems) << c.what;
        // Tested before reading, so that the folder case compares as nullopt instead of trying to
        // read a folder as text.
        const bool isFile = std::filesystem::is_regular_file(file);
        EXPECT_EQ(isFile ? readTextFile(file) : std::nullopt, c.fileAfter) << c.what;
    }
}

TEST(PlayerFileTest, LoadingParsesTheTextAndPrintsEachProblemOnce) {
    TempFolder folder;
    dm::testing::writeFile(folder / "f.toml", "x = 1\n");
    ::testing::internal::CaptureStderr();
    // The default cannot be written here, so the parser gets empty text, not "x = 1", yet it still
    // runs and its result is returned.
    const int value = loadPlayerFile(folder / "gone" / "f.toml", "x = 1", [](std::string_view text, auto& problems) {
        problems.push_back("f.toml line 1: parsed \"" + std::string(text) + "\"");
        return 7;
    });
    // The file exists, so "y = 2" goes unused and the parser sees the player's line.
    const std::string seen = loadPlayerFile(folder / "f.toml", "y = 2", [](std::string_view text, auto&) {
        return std::string(text);
    });
    // The whole output is compared: the file problem comes before the parser's, and the second
    // load must add nothing.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Duskmere: cannot write the default f.toml\nDuskmere: f.toml line 1: parsed \"\"\n");
    EXPECT_EQ(value, 7);
    EXPECT_EQ(seen, "x = 1\n");
}

} // namespace
} // namespace dm::game
