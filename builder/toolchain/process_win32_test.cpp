/*
 * Checks quoting, splitting and process running on Windows against the system itself.
 * CommandLineToArgvW is the reference parser: quoted arguments must come back from it unchanged,
 * and splitCommandLine must give the same list as it does. The last test starts a real cmd.exe.
 */
#include "builder/toolchain/process.hpp"

#include "builder/port/text_encoding.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace dm::builder {
namespace {

/// What the system's own parser makes of a command line.
std::vector<std::wstring> systemSplit(const std::wstring& line) {
    int count = 0;
    wchar_t** split = ::CommandLineToArgvW(line.c_str(), &count);
    // The pointers and the strings lie in one block, so the arguments are copied out before
    // LocalFree releases it.
    std::vector<std::wstring> arguments(split, split + count);
    ::LocalFree(split);
    return arguments;
}

TEST(QuoteArgumentWin32, CommandLineToArgvWGivesTheArgumentsBack) {
    const std::vector<std::wstring> arguments{
        L"C:\\tools\\prog.exe", L"plain", L"", L"with space", L"with\ttab", L"a\"b", L"C:\\my build\\",
        L"C:\\my build\\\\", L"a\\\"b", L"a\\\\b c", L"\"", L"\"\"", L" ", L"end\\\\\"", L"trailing\\",
        L"caf\u00e9 \u6587", L"",
    };
    EXPECT_EQ(systemSplit(composeCommandLine(arguments)), arguments);
    // Each argument is tried again in second place, because the system parses the first one by
    // simpler rules in which a backslash escapes nothing.
    for (const std::wstring& argument : arguments) {
        SCOPED_TRACE(port::toUtf8(argument));
        EXPECT_EQ(systemSplit(L"prog " + quoteArgument(argument)), (std::vector<std::wstring>{L"prog", argument}));
    }
}

TEST(SplitCommandLineWin32, AgreesWithCommandLineToArgvW) {
    // Backslashes matter only before a quote: three and a quote give one backslash and a literal
    // quote, while two and a quote give one backslash and open a quoted part.
    for (const wchar_t* line : {
             L"prog", L"prog  a\tb ", L"\"C:\\Program Files\\x.exe\" a", L"C:\\dir\\\"x a", L"\"C:\\dir\\\"x a",
             L"p a\"b c\"d", L"p \\\\\\\"x", L"p \\\\\"x y\"", L"p a\\\\b", L"p \"\"", L"p \"\" \"\"",
             L"p \"a\"\"\"b\"", L"p \"unclosed arg", L"p \"a\"\"b\"", L"p a\"\"\"\"b", L"p \\\"\\\\\"",
         }) {
        SCOPED_TRACE(port::toUtf8(line));
        EXPECT_EQ(splitCommandLine(line), systemSplit(line));
    }
}

TEST(RunProcessWin32, FindsProgramsByNameThroughTheSystemSearch) {
    std::vector<std::string> lines;
    const LineCallback onLine = [&](const std::string& line) { lines.push_back(line); };
    // There is no space before the && because echo would print it, and the expected line is
    // exactly "hi".
    EXPECT_EQ(runProcess({L"cmd.exe", L"/d", L"/c", L"echo hi&& exit 5"}, nullptr, {}, onLine, nullptr), 5);
    EXPECT_EQ(lines, (std::vector<std::string>{"hi"}));
}

} // namespace
} // namespace dm::builder
