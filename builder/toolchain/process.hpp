#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dm::builder {

/// Environment variables by name, ordered by plain code-unit comparison
/// (case-sensitive: "Path" and "PATH" are two entries).
using EnvironmentMap = std::map<std::wstring, std::wstring>;

/// Receives one line of a child's output, without its line end, as the child
/// wrote it. May be empty; an empty callback receives nothing.
using LineCallback = std::function<void(const std::string&)>;

/// Starts a program and waits for it. The first argument names the program (a
/// full path, or a name that the system's program search finds); the rest are
/// its arguments.
///
/// The child runs hidden, with standard output and standard error merged into
/// one pipe whose output goes, line by line as it arrives, to `onLine`, and
/// byte for byte to `*capture` when that is not null. The output is read
/// until the child has ended and the pipe holds nothing more: a descendant
/// that still holds the pipe then (a compiler's server process, say) does not
/// hold up the run, and what it writes later is not read; the run ends it
/// with the child's job (Windows) or process group (Linux). `environment` null lets
/// the child inherit the builder's environment; an empty map gives it none.
/// An empty `workingFolder` keeps the builder's current folder.
///
/// While the child runs, a watcher looks at the active cancel flag every
/// 100 ms; once it is set, the child and every process it started are killed
/// and the run returns like any other (with exit code 1).
///
/// On Windows the child and its descendants sit in a job object; on Linux the
/// child leads a process group of its own, and cancellation stops and kills the
/// child's whole process tree, also descendants in groups of their own (Ninja
/// starts every command so); only a process that has already left the tree
/// (its parent died and it went to init) escapes. A child that ends by a signal returns
/// 1, as does a child whose exit code cannot be read.
///
/// Throws Failure "cannot create a pipe", or "cannot start " followed by the
/// command line (the arguments through quoteArgument, joined by spaces).
std::int32_t runProcess(const std::vector<std::wstring>& arguments, const EnvironmentMap* environment,
                        const std::filesystem::path& workingFolder, const LineCallback& onLine,
                        std::string* capture);

/// runProcess for a command line that the caller has already composed.
///
/// Windows passes it to the system unchanged. Linux splits it into arguments
/// with the Windows parsing rules (splitCommandLine) and starts the first one
/// directly; no shell ever sees it, so a command line made by joining
/// quoteArgument results gives back exactly those arguments on both systems.
std::int32_t runCommandLine(const std::wstring& commandLine, const EnvironmentMap* environment,
                            const std::filesystem::path& workingFolder, const LineCallback& onLine,
                            std::string* capture);

/// The form of one argument that the standard Windows command-line parser
/// turns back into that same argument: unchanged unless it is empty or holds a
/// space, tab or double quote; otherwise quoted, with backslashes doubled
/// before a double quote or the closing quote.
std::wstring quoteArgument(std::wstring_view argument);

/// The running process's own environment.
EnvironmentMap currentEnvironment();

// The pieces below are shared by both platforms' runners and tested on both.

/// Every argument through quoteArgument, joined by single spaces.
std::wstring composeCommandLine(const std::vector<std::wstring>& arguments);

/// Splits a command line the way the Windows command-line parser does: the
/// program name ends at the first blank, or at the next double quote when it
/// starts with one; the other arguments follow the backslash and quote rules
/// that quoteArgument writes for.
std::vector<std::wstring> splitCommandLine(std::wstring_view commandLine);

/// The Unicode environment block: "name=value" and a zero code unit per entry,
/// in map order, then one more zero. An empty map gives a block of a single
/// zero (the std::wstring's own terminator supplies the second zero that the
/// system reads).
std::wstring environmentBlock(const EnvironmentMap& environment);

/// Adds one "name=value" entry of a process environment. The name ends at the
/// first equals sign at or after the second character, so hidden entries such
/// as "=C:=C:\work" keep their leading sign; an entry without such a sign is
/// skipped, and a later entry replaces an earlier one of the same name.
void addEnvironmentEntry(EnvironmentMap& environment, std::wstring_view entry);

/// Turns a child's output, chunk by chunk, into lines: every byte goes to the
/// capture (if any); each line feed ends a line, which loses one carriage
/// return before it. finish() delivers the unterminated rest.
class OutputLines {
public:
    OutputLines(const LineCallback& onLine, std::string* capture) : onLine_(onLine), capture_(capture) {}

    void append(const char* data, std::size_t size);
    void finish();

private:
    const LineCallback& onLine_;
    std::string* capture_;
    std::string pending_;
};

} // namespace dm::builder
