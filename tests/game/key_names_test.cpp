// The key names the windows report and controles.txt binds: one table, each
// name found again by itself in any case, and every one bindable.
#include "game/controls.hpp"
#include "game/key_names.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace dm::game {
namespace {

// Checks that the key table, the lookup by name and the controls parser agree on one spelling for
// each key. withCase makes ASCII upper or lower case variants, which are looked up and bound; both
// paths must give back the table's own spelling. The other tests cover the names built from a
// letter, digit or function key number, and words that must find nothing.
std::string withCase(std::string_view name, bool upper) {
    std::string out(name);
    for (char& c : out) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

TEST(KeyNamesTest, EveryNameIsFoundAgainInAnyCaseAndIsBindable) {
    std::set<std::string> folded;
    for (const std::string_view name : kKeyNames) {
        EXPECT_EQ(findKeyName(name), name);
        EXPECT_EQ(findKeyName(withCase(name, false)), name);
        EXPECT_EQ(findKeyName(withCase(name, true)), name);
        // insert reports false for a name already there, so two entries differing only in case
        // fail here.
        EXPECT_TRUE(folded.insert(withCase(name, false)).second) << name << " twice, ignoring case";

        std::vector<std::string> problems;
        const Controls controls = parseControls("sair = " + withCase(name, false) + "\n", problems);
        EXPECT_TRUE(problems.empty()) << name;
        // The file line was in lower case, but the binding must hold the table's spelling, since
        // that is what windows report.
        EXPECT_EQ(controls.keys[static_cast<std::size_t>(Action::Quit)], std::vector<std::string>{std::string(name)});
    }
}

TEST(KeyNamesTest, TheWindowsWaysOfNamingAKeyLandInTheTable) {
    for (int i = 0; i < 26; ++i) EXPECT_EQ(letterKeyName(i), std::string(1, static_cast<char>('A' + i)));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(digitKeyName(i), std::string(1, static_cast<char>('0' + i)));
    // Function keys count from 1, letters and digits from 0.
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(functionKeyName(i), "F" + std::to_string(i));
    EXPECT_EQ(keyName(Key::Enter), "Enter");
    EXPECT_EQ(keyName(Key::Backspace), "Backspace");
    EXPECT_EQ(keyName(Key::LShift), "LShift");
    EXPECT_EQ(keyName(Key::RAlt), "RAlt");
}

TEST(KeyNamesTest, WordsThatNameNoKey) {
    // Spaces aren't trimmed, common aliases aren't accepted, and a miss gives an empty name.
    for (const char* word : {"", "Hyper", "F0", "F13", "AA", "Enter ", " A", "Return", "Esc", "10", "Ä"}) {
        EXPECT_EQ(findKeyName(word), "") << word;
    }
}

} // namespace
} // namespace dm::game
