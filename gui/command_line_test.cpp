/*
 * Runs the argument parser over a table of argument lists and compares the whole set of options
 * with what each row expects.
 */
#include "gui/command_line.hpp"

#include <gtest/gtest.h>

namespace dm::gui {
namespace {

// Has the same five fields as CommandLineOptions, so a row also states which options must stay
// unset.
struct Expected {
    std::optional<std::wstring> language;
    std::optional<std::wstring> disc;
    std::optional<std::wstring> folder;
    bool portableSaves = false;
    bool automatic = false;
};

TEST(WindowCommandLine, Options) {
    struct Case {
        std::vector<std::wstring> arguments;
        Expected expected;
    };
    // Empty braces in an optional's place mean the option was not given. That differs from an
    // empty value: "--out" followed by an empty argument expects a folder that holds an empty
    // string.
    const Case cases[] = {
        {{}, {}},
        {{L"--idioma", L"en"}, {L"en", {}, {}, false, false}},
        {{L"--idioma"}, {}}, // a value option in last place is ignored
        {{L"--disc", L"a.gdi", L"--idioma"}, {{}, L"a.gdi", {}, false, false}},
        {{L"--idioma", L"en", L"--idioma", L"pt-BR"}, {L"pt-BR", {}, {}, false, false}},
        {{L"--disc", L"C:\\d 1.chd", L"--out", L"D:\\Jogos", L"--portatil", L"--auto"},
         {{}, L"C:\\d 1.chd", L"D:\\Jogos", true, true}},
        {{L"--disc", L"--auto"}, {{}, L"--auto", {}, false, false}}, // the value is taken as it comes
        {{L"--DISC", L"x", L"-auto", L"stray", L"--Portatil"}, {}},   // exact matches only
        {{L"--out", L""}, {{}, {}, L"", false, false}},
    };
    for (const Case& c : cases) {
        const CommandLineOptions options = parseArguments(c.arguments);
        // The checks are the same for every row, so a failure prints the row's index, counted from
        // 0.
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(options.language, c.expected.language);
        EXPECT_EQ(options.disc, c.expected.disc);
        EXPECT_EQ(options.folder, c.expected.folder);
        EXPECT_EQ(options.portableSaves, c.expected.portableSaves);
        EXPECT_EQ(options.automatic, c.expected.automatic);
    }
}

} // namespace
} // namespace dm::gui
