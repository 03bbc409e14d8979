// controles.txt and the input word built from the keys held.
#include "game/controls.hpp"
#include "game/player_input.hpp"
#include "game/text_file.hpp"

#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace dm::game {
namespace {

/// The file as text with line feeds only (Windows writes it in text mode).
std::string fileText(const std::filesystem::path& file) {
    // A missing file becomes a visible text, so a comparison fails with a readable difference.
    std::string text = readTextFile(file).value_or("(missing)");
    std::erase(text, '\r');
    return text;
}

std::uint32_t word(const Controls& controls, std::set<std::string> held) { return buttonWord(controls, held); }

TEST(ControlsTest, TheDefaultKeysAreTheReadmeList) {
    const Controls c = defaultControls();
    // The low bits are buttons; the stick's x is the signed byte at bits 16-23 and y the one at
    // bits 24-31. 0x7F is +127 and 0x81 is -127, so Up is negative y. Up with Down leaves y at 0,
    // while Left still puts 0x81 in x.
    const std::pair<std::set<std::string>, std::uint32_t> cases[] = {
        {{}, 0u},
        {{"Enter"}, 1u << 0},
        {{"Z"}, 1u << 1},
        {{"X"}, 1u << 2},
        {{"A"}, 1u << 3},
        {{"S"}, 1u << 4},
        {{"I"}, 1u << 5},
        {{"K"}, 1u << 6},
        {{"J"}, 1u << 7},
        {{"L"}, 1u << 8},
        {{"Right"}, 0x007F0000u},
        {{"Left"}, 0x00810000u},
        {{"Down"}, 0x7F000000u},
        {{"Up"}, 0x81000000u},
        {{"Up", "Down", "Left"}, 0x00810000u}, // opposite directions cancel
        {{"Enter", "Z", "X", "A", "S"}, 0x1Fu},
        {{"Q", "Escape"}, 0u},
    };
    for (const auto& [held, expected] : cases) EXPECT_EQ(word(c, held), expected);
    // Quit has no bit in the word, as the Escape case above shows, so it is asked for separately.
    EXPECT_TRUE(isHeld(c, Action::Quit, {"Escape"}));
}

TEST(ControlsTest, TheDefaultTextParsesToTheDefaults) {
    std::vector<std::string> problems;
    const Controls c = parseControls(defaultControlsText(), problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(c.keys, defaultControls().keys);
}

TEST(ControlsTest, RemappingUnbindingAndBadLines) {
    std::vector<std::string> problems;
    // Covers names in either case, two keys on one action, an empty value that unbinds, and a bad
    // key beside a good one.
    const Controls c = parseControls("A = space, RCtrl\n"
                                     "b =\n"
                                     "START = Tab, Hyper\n"
                                     "jump = Q\n"
                                     "just words\n",
                                     problems);
    EXPECT_EQ(word(c, {"Space"}), 1u << 1);
    EXPECT_EQ(word(c, {"RCtrl"}), 1u << 1);
    EXPECT_EQ(word(c, {"Z"}), 0u);
    EXPECT_EQ(word(c, {"X"}), 0u);       // b unbound
    EXPECT_EQ(word(c, {"Tab"}), 1u);
    // Naming START replaces its default key, even though one of the two new keys was refused.
    EXPECT_EQ(word(c, {"Enter"}), 0u);
    EXPECT_EQ(word(c, {"S"}), 1u << 4);  // y keeps its default
    EXPECT_EQ(problems, (std::vector<std::string>{"controles.txt line 5: not \"name = value\", ignored",
                                                  "controles.txt line 3: unknown key \"Hyper\", ignored",
                                                  "controles.txt line 4: unknown action \"jump\", ignored"}));
}

TEST(ControlsTest, ThePlayersFileIsNeverOverwritten) {
    dm::testing::TempFolder folder;
    // The folder starts empty, so this first load also writes the default file that the next line
    // reads.
    EXPECT_EQ(loadControls(folder.path()).keys, defaultControls().keys);
    EXPECT_EQ(fileText(folder / kControlsFile), defaultControlsText());
    dm::testing::writeFile(folder / kControlsFile, "sair = Q\n");
    EXPECT_TRUE(isHeld(loadControls(folder.path()), Action::Quit, {"Q"}));
    EXPECT_EQ(fileText(folder / kControlsFile), "sair = Q\n");
}

TEST(PlayerInputTest, KeysGoDownAndUp) {
    PlayerInput input(defaultControls());
    input.key({"Z", true});
    input.key({"Enter", true});
    // Enter is bit 0 and Z is bit 1, so both together give 3.
    EXPECT_EQ(input.buttons(), 3u);
    // Without the new frame, Z's press would still count after its release, as the next test
    // shows.
    input.newFrame();
    input.key({"Z", false});
    EXPECT_EQ(input.buttons(), 1u);
    input.releaseAll();
    EXPECT_EQ(input.buttons(), 0u);
}

TEST(PlayerInputTest, ATapShorterThanAFrameCountsForThatFrame) {
    PlayerInput input(defaultControls());
    input.key({"Enter", true});
    // The release comes before the word is read, yet the press must stay visible until newFrame().
    input.key({"Enter", false});
    EXPECT_EQ(input.buttons(), 1u);
    input.newFrame();
    EXPECT_EQ(input.buttons(), 0u);
}

} // namespace
} // namespace dm::game
