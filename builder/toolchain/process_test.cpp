/*
 * Checks the process runner in two stages. The pure helpers (quoting, splitting, environment
 * entries and blocks, line cutting) run on literal inputs without starting a child. The RunProcess
 * fixture then starts the helper program dm_test_child, whose arguments are actions, and compares
 * the lines, the captured bytes and the exit code with what those actions should give. Tests that
 * change an environment variable or publish a cancel flag touch state of the whole test process,
 * so they put it back before they end.
 */
#include "builder/toolchain/process.hpp"

#include "builder/active_cancel.hpp"
#include "builder/failure.hpp"
#include "builder/port/text_encoding.hpp"
#include "tests/support/toolchain/test_support.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <string>
#include <vector>

namespace dm::builder {
namespace {

using namespace std::string_literals;

// An argument and the exact quoted form expected for it. The pair is used in both directions:
// quoting must give `quoted`, and splitting must give `argument` back.
struct QuoteCase {
    std::wstring argument;
    std::wstring quoted;
};

// Backslashes change only where a double quote follows them. One backslash and a quote inside an
// argument become 2*1+1 = 3 backslashes and the quote, two become 2*2+1 = 5; a run at the end of a
// quoted argument is doubled, because the closing quote follows it. In "a\\b c" the run stands
// before a letter and stays as it is.
const QuoteCase quoteCases[] = {
    {L"plain", L"plain"},
    {L"C:\\tools\\cmake.exe", L"C:\\tools\\cmake.exe"},
    {L"trailing\\", L"trailing\\"},
    {L"", L"\"\""},
    {L"with space", L"\"with space\""},
    {L"with\ttab", L"\"with\ttab\""},
    {L"a\"b", L"\"a\\\"b\""},
    {L"C:\\my build\\", L"\"C:\\my build\\\\\""},
    {L"C:\\my build\\\\", L"\"C:\\my build\\\\\\\\\""},
    {L"a\\\"b", L"\"a\\\\\\\"b\""},
    {L"a\\\\b c", L"\"a\\\\b c\""},
    {L"\"", L"\"\\\"\""},
    {L"\"\"", L"\"\\\"\\\"\""},
    {L" ", L"\" \""},
    {L"end\\\\\"", L"\"end\\\\\\\\\\\"\""},
    {L"caf\u00e9 \u6587", L"\"caf\u00e9 \u6587\""},
};

TEST(QuoteArgument, WritesTheFormThatTheCommandLineParserReadsBack) {
    for (const QuoteCase& c : quoteCases) {
        SCOPED_TRACE(port::toUtf8(c.argument));
        EXPECT_EQ(quoteArgument(c.argument), c.quoted);
        // The argument must not come first, since the program name is parsed without escapes. The
        // word after it proves that the quoted form closes: if the last backslash of "C:\my
        // build\" were not doubled, it would escape the closing quote, and " next" would run into
        // the same argument.
        const std::vector<std::wstring> split = splitCommandLine(L"prog " + c.quoted + L" next");
        ASSERT_EQ(split.size(), 3u);
        EXPECT_EQ(split[1], c.argument);
        EXPECT_EQ(split[2], L"next");
    }
}

TEST(ComposeCommandLine, QuotesOnlyTheArgumentsThatNeedIt) {
    EXPECT_EQ(composeCommandLine({L"cmake.exe", L"--build", L"C:\\my build"}), L"cmake.exe --build \"C:\\my build\"");
    EXPECT_EQ(composeCommandLine({L"prog", L"", L"x"}), L"prog \"\" x");
    EXPECT_EQ(composeCommandLine({}), L"");
}

TEST(SplitCommandLine, FollowsTheWindowsParsingRules) {
    struct Case {
        std::wstring line;
        std::vector<std::wstring> arguments;
    };
    // Three backslashes and a quote: the splitter drops 3/2 = 1 backslash and, the count being
    // odd, overwrites the last one with the quote, which leaves one backslash and a literal quote.
    // Two backslashes and a quote leave one backslash and open quoting. In "a"""b" the run of
    // three quotes first brings the count from 1 to 3, which writes a quote and resets it to 0,
    // and its last quote opens quoting again for b.
    const Case cases[] = {
        {L"", {}},
        {L"prog", {L"prog"}},
        {L"prog  a\tb ", {L"prog", L"a", L"b"}},
        // The program name takes backslashes and quotes literally.
        {L"\"C:\\Program Files\\x.exe\" a", {L"C:\\Program Files\\x.exe", L"a"}},
        {L"C:\\dir\\\"x a", {L"C:\\dir\\\"x", L"a"}},
        {L"\"C:\\dir\\\"x a", {L"C:\\dir\\", L"x", L"a"}},
        {L"p a\"b c\"d", {L"p", L"ab cd"}},
        {L"p \\\\\\\"x", {L"p", L"\\\"x"}},
        {L"p \\\\\"x y\"", {L"p", L"\\x y"}},
        {L"p a\\\\b", {L"p", L"a\\\\b"}},
        {L"p \"\"", {L"p", L""}},
        {L"p \"\" \"\"", {L"p", L"", L""}},
        {L"p \"a\"\"\"b\"", {L"p", L"a\"b"}},
        {L"p \"unclosed arg", {L"p", L"unclosed arg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(port::toUtf8(c.line));
        EXPECT_EQ(splitCommandLine(c.line), c.arguments);
    }
}

TEST(EnvironmentBlock, ListsEntriesInMapOrderThenEndsTheBlock) {
    // Plain code-unit order puts "PATH" before "Path", since capitals come before small letters.
    // The s suffix matters: it keeps the literal's full length, where a conversion from a plain
    // pointer would stop at the first zero.
    EXPECT_EQ(environmentBlock({{L"Path", L"C:\\x"}, {L"PATH", L"y"}, {L"A", L"1=2"}}),
              L"A=1=2\0PATH=y\0Path=C:\\x\0\0"s);
    const std::wstring empty = environmentBlock({});
    EXPECT_EQ(empty, L"\0"s);
    // The block itself holds one zero; the second one that ends an empty block is the string's own
    // terminator, so the block has to be handed on through c_str() or data() with the string still
    // alive.
    EXPECT_EQ(empty.c_str()[1], L'\0');
}

TEST(AddEnvironmentEntry, SplitsAtTheFirstEqualsSignAfterTheFirstCharacter) {
    EnvironmentMap environment;
    // The search for the sign starts at index 1. "=C:=C:\work" is therefore cut at index 3 and
    // keeps "=C:" as its name, while a lone "=" has no sign left to find and is skipped. "A=2"
    // comes after "A=1" and replaces it.
    for (const wchar_t* entry : {L"A=1", L"=C:=C:\\work", L"no sign", L"=", L"B=x=y", L"E=", L"A=2", L"path=a"}) {
        addEnvironmentEntry(environment, entry);
    }
    const EnvironmentMap expected{{L"=C:", L"C:\\work"}, {L"A", L"2"}, {L"B", L"x=y"}, {L"E", L""}, {L"path", L"a"}};
    EXPECT_EQ(environment, expected);
}

TEST(CurrentEnvironment, HoldsTheProcessVariables) {
    testing::setVariable("DM_PROCESS_TEST_MARK", "a=b c");
    const EnvironmentMap environment = currentEnvironment();
    // The map is a copy by now, so the variable can be reset before the assertions; a failing
    // ASSERT leaves the function at once and would skip a reset placed after it.
    testing::setVariable("DM_PROCESS_TEST_MARK", nullptr);
    const auto found = environment.find(L"DM_PROCESS_TEST_MARK");
    ASSERT_NE(found, environment.end());
    EXPECT_EQ(found->second, L"a=b c");
}

struct Delivered {
    std::vector<std::string> lines;
    std::string capture;
};

// Feeds the chunks in order and then calls finish(), without which an unterminated last line would
// stay pending. The callback is a named variable because OutputLines keeps a reference to it.
Delivered split(const std::vector<std::string>& chunks) {
    Delivered delivered;
    const LineCallback onLine = [&](const std::string& line) { delivered.lines.push_back(line); };
    OutputLines lines(onLine, &delivered.capture);
    for (const std::string& chunk : chunks) lines.append(chunk.data(), chunk.size());
    lines.finish();
    return delivered;
}

TEST(OutputLines, SplitsChunksIntoLines) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
    };
    // A line end may be cut by a chunk border: "a\r" stays pending whole, and when "\nb\n" arrives
    // the line feed is found at index 2 and the carriage return before it is dropped, giving "a".
    // In "\n\r\n\n" the second line is just a carriage return and becomes empty.
    const Case cases[] = {
        {"crlf and lf", {"a\r\nb\n"}, {"a", "b"}},
        {"no output", {}, {}},
        {"empty chunk", {""}, {}},
        {"no line feed at all", {"abc"}, {"abc"}},
        {"last line without line feed", {"a\nb"}, {"a", "b"}},
        {"only one carriage return dropped", {"x\r\r\n"}, {"x\r"}},
        {"lone carriage return kept", {"a\rb\n"}, {"a\rb"}},
        {"unterminated carriage return kept", {"a\r"}, {"a\r"}},
        {"empty lines", {"\n\r\n\n"}, {"", "", ""}},
        {"line across chunks", {"ab", "c\nd", "e\n"}, {"abc", "de"}},
        {"crlf across chunks", {"a\r", "\nb\n"}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Delivered delivered = split(c.chunks);
        EXPECT_EQ(delivered.lines, c.lines);
        std::string all;
        for (const std::string& chunk : c.chunks) all += chunk;
        // The capture must equal the joined chunks, line ends included, whatever the line cutting
        // removed.
        EXPECT_EQ(delivered.capture, all);
    }
}

// Passes when nothing throws: calling an empty std::function would raise std::bad_function_call,
// and the null capture must not be written through.
TEST(OutputLines, EmptyCallbackAndNoCapture) {
    const LineCallback none;
    OutputLines lines(none, nullptr);
    lines.append("a\nb", 3);
    lines.finish();
}

// The runner on real child processes: the helper program dm_test_child does
// one action per argument (see tests/support/toolchain/test_child.cpp).
class RunProcess : public ::testing::Test {
protected:
    std::int32_t run(const std::vector<std::wstring>& actions, const EnvironmentMap* environment = nullptr,
                     const std::filesystem::path& folder = {}) {
        // The program path goes first because runProcess takes the first argument as the program
        // to start.
        std::vector<std::wstring> arguments{child_.wstring()};
        arguments.insert(arguments.end(), actions.begin(), actions.end());
        return runProcess(arguments, environment, folder, collect_, &capture_);
    }

    std::filesystem::path child_ = testing::helperProgram("dm_test_child");
    std::vector<std::string> lines_;
    std::string capture_;
    // Appends, so a test that runs two children must clear lines_ between them. GoogleTest builds
    // a new fixture for each test, which is why lines_ and capture_ start empty.
    LineCallback collect_ = [this](const std::string& line) { lines_.push_back(line); };
};

TEST_F(RunProcess, DeliversLinesAndCapturesTheExactBytes) {
    EXPECT_EQ(run({L"t:a", L"cr", L"lf", L"t:b", L"lf", L"t:c\rd", L"cr", L"cr", L"lf"}), 0);
    EXPECT_EQ(lines_, (std::vector<std::string>{"a", "b", "c\rd\r"}));
    EXPECT_EQ(capture_, "a\r\nb\nc\rd\r\r\n");
}

TEST_F(RunProcess, LastLineWithoutLineFeedComesAtTheEnd) {
    EXPECT_EQ(run({L"t:one", L"lf", L"t:two"}), 0);
    EXPECT_EQ(lines_, (std::vector<std::string>{"one", "two"}));
}

TEST_F(RunProcess, NoOutputGivesNoLines) {
    EXPECT_EQ(run({}), 0);
    EXPECT_TRUE(lines_.empty());
    EXPECT_EQ(capture_, "");
}

TEST_F(RunProcess, LinesLongerThanOneReadArriveWhole) {
    // 4090 bytes, a pause so that they arrive in a read of their own, then the
    // rest of the line; and a line of 10000 bytes that no single read can hold.
    EXPECT_EQ(run({L"rep:4090:a", L"pause", L"rep:20:b", L"lf", L"rep:10000:c", L"cr", L"lf", L"t:end"}), 0);
    ASSERT_EQ(lines_.size(), 3u);
    EXPECT_EQ(lines_[0], std::string(4090, 'a') + std::string(20, 'b'));
    EXPECT_EQ(lines_[1], std::string(10000, 'c'));
    EXPECT_EQ(lines_[2], "end");
    // The line ends count here too: 1 for the line feed, 2 for carriage return and line feed, 3
    // for "end", 14116 bytes in all.
    EXPECT_EQ(capture_.size(), 4090u + 20 + 1 + 10000 + 2 + 3);
}

TEST_F(RunProcess, MergesStandardErrorAndReturnsTheExitCode) {
    EXPECT_EQ(run({L"t:out", L"lf", L"err:problem", L"err:\n", L"exit:7"}), 7);
    EXPECT_EQ(lines_, (std::vector<std::string>{"out", "problem"}));
}

TEST_F(RunProcess, WorksWithoutCallbackOrCapture) {
    const std::vector<std::wstring> arguments{child_.wstring(), L"t:x", L"lf", L"exit:3"};
    EXPECT_EQ(runProcess(arguments, nullptr, {}, {}, nullptr), 3);
    std::string captured;
    EXPECT_EQ(runProcess(arguments, nullptr, {}, {}, &captured), 3);
    EXPECT_EQ(captured, "x\n");
}

TEST_F(RunProcess, NullEnvironmentIsInherited) {
    testing::setVariable("DM_RUNNER_MARK", "inherited");
    run({L"get:DM_RUNNER_MARK"});
    testing::setVariable("DM_RUNNER_MARK", nullptr);
    EXPECT_EQ(lines_, (std::vector<std::string>{"DM_RUNNER_MARK=inherited"}));
}

TEST_F(RunProcess, MapReplacesTheEnvironment) {
    // The variable is set in the parent so that a runner that merged the map into the inherited
    // environment would be caught: the child must report it as unset.
    testing::setVariable("DM_RUNNER_MARK", "inherited");
    const EnvironmentMap environment{{L"DM_A", L"1"}, {L"DM_B", L"x=y"}, {L"DM_EMPTY", L""}};
    run({L"get:DM_A", L"get:DM_B", L"get:DM_RUNNER_MARK"}, &environment);
    testing::setVariable("DM_RUNNER_MARK", nullptr);
    EXPECT_EQ(lines_, (std::vector<std::string>{"DM_A=1", "DM_B=x=y", "DM_RUNNER_MARK unset"}));
}

TEST_F(RunProcess, EmptyMapGivesNoVariables) {
    testing::setVariable("DM_RUNNER_MARK", "inherited");
    const EnvironmentMap empty;
    run({L"env"}, &empty);
    testing::setVariable("DM_RUNNER_MARK", nullptr);
    // The system may give a child variables of its own even for an empty map, so those names are
    // let through. The search from index 1 keeps the leading sign of names such as "=C:".
    for (const std::string& line : lines_) {
        EXPECT_TRUE(testing::systemVariable(line.substr(0, line.find('=', 1)))) << line;
    }
}

TEST_F(RunProcess, RunsInTheWorkingFolder) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "dm runner folder";
    std::filesystem::create_directories(folder);
    run({L"cwd"}, nullptr, folder);
    ASSERT_EQ(lines_.size(), 1u);
    // Compares the folders themselves and not their spelling, since the child may report the same
    // folder by another path, for instance with a symbolic link resolved.
    EXPECT_TRUE(std::filesystem::equivalent(port::pathFromUtf8(lines_[0]), folder)) << lines_[0];

    lines_.clear();
    run({L"cwd"});
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_TRUE(std::filesystem::equivalent(port::pathFromUtf8(lines_[0]), std::filesystem::current_path()));
    std::filesystem::remove(folder);
}

TEST_F(RunProcess, MissingProgramOrFolderCannotStart) {
    const std::filesystem::path missing = std::filesystem::temp_directory_path() / "dm no such program";
    const std::vector<std::wstring> arguments{missing.wstring(), L"a b"};
    try {
        runProcess(arguments, nullptr, {}, collect_, &capture_);
        FAIL() << "a missing program started";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.what(), "cannot start " + port::toUtf8(composeCommandLine(arguments)));
    }
    // Here the program exists and the folder does not. The message still names the command line,
    // not the folder.
    const std::vector<std::wstring> child{child_.wstring()};
    try {
        runProcess(child, nullptr, missing, collect_, &capture_);
        FAIL() << "a child started in a missing folder";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.what(), "cannot start " + port::toUtf8(composeCommandLine(child)));
    }
    EXPECT_TRUE(lines_.empty());
}

TEST_F(RunProcess, CommandLineIsSplitIntoTheQuotedArguments) {
    // After splitting, the backslash before the inner quote is gone and the quote is literal, and
    // the two backslashes before the closing quote have become one.
    const std::wstring line = quoteArgument(child_.wstring()) + L" \"t:x y\" lf t:a\\\"b lf \"t:tab\tc\\\\\"";
    EXPECT_EQ(runCommandLine(line, nullptr, {}, collect_, &capture_), 0);
    EXPECT_EQ(lines_, (std::vector<std::string>{"x y", "a\"b", "tab\tc\\"}));
}

/// Publishes a cancel flag for the length of a test, as build() does.
class ActiveFlag {
public:
    ActiveFlag() { setActiveCancelFlag(&flag); }
    // Runs before the member `flag` is destroyed, so the published pointer does not outlive what
    // it points to.
    ~ActiveFlag() { setActiveCancelFlag(nullptr); }
    std::atomic<bool> flag{false};
};

TEST_F(RunProcess, CancellingEndsTheChildAndItsChildren) {
    ActiveFlag active;
    unsigned long grandchild = 0;
    std::chrono::steady_clock::time_point cancelledAt;
    const LineCallback onLine = [&](const std::string& line) {
        if (line.rfind("started ", 0) != 0) return;
        grandchild = std::stoul(line.substr(8));
        cancelledAt = std::chrono::steady_clock::now();
        // The callback runs on the test's own thread, inside runProcess, so the plain locals need
        // no lock; the flag is atomic because the watcher reads it. It is set only after the child
        // has named its grandchild, so there is a whole tree to kill.
        active.flag = true;
    };
    // Both processes would sleep for 30 s, and the grandchild holds the pipe
    // open, so the run can only return early if both were killed.
    const std::int32_t code = runProcess({child_.wstring(), L"tree"}, nullptr, {}, onLine, nullptr);
    const auto latency = std::chrono::steady_clock::now() - cancelledAt;
    EXPECT_EQ(code, 1);
    // Zero means that no "started" line came; cancelledAt was then never set, and the latency
    // below would mean nothing.
    ASSERT_NE(grandchild, 0u);
    EXPECT_TRUE(testing::processEnded(grandchild));
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(latency).count();
    EXPECT_LT(milliseconds, 5000);
    RecordProperty("cancel_latency_ms", std::to_string(milliseconds));
    std::printf("cancellation took %lld ms\n", static_cast<long long>(milliseconds));
}

// The run ends with the child: what the child wrote is all read, and a
// descendant that still holds the pipe neither holds up the run nor outlives
// it. The grandchild would sleep 10 minutes; gone right after the run, it
// was killed.
TEST_F(RunProcess, ADescendantHoldingThePipeDoesNotHoldUpTheRun) {
    EXPECT_EQ(run({L"t:before", L"lf", L"linger", L"rep:10000:x", L"lf", L"t:after", L"exit:5"}), 5);
    ASSERT_EQ(lines_.size(), 4u) << capture_;
    EXPECT_EQ(lines_[0], "before");
    ASSERT_EQ(lines_[1].rfind("lingering ", 0), 0u);
    EXPECT_EQ(lines_[2], std::string(10000, 'x'));
    // This line has no line feed and the pipe never reported its end, so it arrives through
    // finish() once the runner has stopped reading.
    EXPECT_EQ(lines_[3], "after");
    EXPECT_TRUE(testing::processEnded(std::stoul(lines_[1].substr(10))));
}

TEST_F(RunProcess, AFlagThatIsNotSetCancelsNothing) {
    ActiveFlag active;
    // The sleep keeps the child alive and quiet while the watcher looks at the flag. Exit code 4
    // tells a normal end from a kill, which gives 1.
    EXPECT_EQ(run({L"sleep:250", L"t:done", L"exit:4"}), 4);
    EXPECT_EQ(lines_, (std::vector<std::string>{"done"}));
}

TEST_F(RunProcess, ACallbackFailureEndsTheChildren) {
    unsigned long grandchild = 0;
    const LineCallback onLine = [&](const std::string& line) {
        grandchild = std::stoul(line.substr(8));
        // The exception leaves the run in the middle of reading, past the normal wait and
        // clean-up. Unwinding destroys the watcher before the child object it refers to, and the
        // children must be gone by the time the caller sees the exception.
        throw std::runtime_error("log full");
    };
    EXPECT_THROW(runProcess({child_.wstring(), L"tree"}, nullptr, {}, onLine, nullptr), std::runtime_error);
    ASSERT_NE(grandchild, 0u);
    EXPECT_TRUE(testing::processEnded(grandchild));
}

} // namespace
} // namespace dm::builder
