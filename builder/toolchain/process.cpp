#include "builder/toolchain/process.hpp"

#include "builder/toolchain/cancel_watcher.hpp"
#include "builder/toolchain/child_process.hpp"

#include <chrono>

namespace dm::builder {

std::wstring quoteArgument(std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring_view::npos) {
        return std::wstring(argument);
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
        } else if (c == L'"') {
            quoted.append(2 * backslashes + 1, L'\\');
            quoted += L'"';
            backslashes = 0;
        } else {
            quoted.append(backslashes, L'\\');
            quoted += c;
            backslashes = 0;
        }
    }
    quoted.append(2 * backslashes, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring composeCommandLine(const std::vector<std::wstring>& arguments) {
    std::wstring line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) line += L' ';
        line += quoteArgument(arguments[i]);
    }
    return line;
}

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The arguments after the program name: a run of n backslashes before a double
// quote stands for n/2 backslashes, and for a literal quote when n is odd; an
// unescaped quote toggles quoting, and inside quotes a tripled quote gives one
// literal quote.
void splitArguments(std::wstring_view line, std::size_t i, std::vector<std::wstring>& arguments) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) return;
    std::wstring argument;
    std::size_t backslashes = 0;
    int quotes = 0;
    while (i < line.size()) {
        const wchar_t c = line[i];
        if (isBlank(c) && quotes == 0) {
            arguments.push_back(std::move(argument));
            argument.clear();
            while (i < line.size() && isBlank(line[i])) ++i;
            if (i == line.size()) return;
            backslashes = 0;
        } else if (c == L'\\') {
            argument += c;
            ++backslashes;
            ++i;
        } else if (c == L'"') {
            argument.resize(argument.size() - backslashes / 2);
            if (backslashes % 2 == 0) {
                ++quotes;
            } else {
                argument.back() = L'"';
            }
            backslashes = 0;
            ++i;
            for (; i < line.size() && line[i] == L'"'; ++i) {
                if (++quotes == 3) {
                    argument += L'"';
                    quotes = 0;
                }
            }
            if (quotes == 2) quotes = 0;
        } else {
            argument += c;
            backslashes = 0;
            ++i;
        }
    }
    arguments.push_back(std::move(argument));
}

} // namespace

std::vector<std::wstring> splitCommandLine(std::wstring_view line) {
    std::vector<std::wstring> arguments;
    std::size_t i = 0;
    if (line.empty()) return arguments;
    // The program name knows no escapes: it ends at the closing quote or at
    // the first blank.
    std::wstring program;
    if (line[0] == L'"') {
        for (i = 1; i < line.size() && line[i] != L'"'; ++i) program += line[i];
        if (i < line.size()) ++i;
    } else {
        for (; i < line.size() && !isBlank(line[i]); ++i) program += line[i];
    }
    arguments.push_back(std::move(program));
    splitArguments(line, i, arguments);
    return arguments;
}

std::wstring environmentBlock(const EnvironmentMap& environment) {
    std::wstring block;
    for (const auto& [name, value] : environment) {
        block += name;
        block += L'=';
        block += value;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

void addEnvironmentEntry(EnvironmentMap& environment, std::wstring_view entry) {
    const std::size_t equals = entry.find(L'=', 1);
    if (equals == std::wstring_view::npos) return;
    environment.insert_or_assign(std::wstring(entry.substr(0, equals)), std::wstring(entry.substr(equals + 1)));
}

void OutputLines::append(const char* data, std::size_t size) {
    const std::size_t searchFrom = pending_.size();
    pending_.append(data, size);
    if (capture_ != nullptr) capture_->append(data, size);
    std::size_t start = 0;
    std::size_t lineFeed = pending_.find('\n', searchFrom);
    while (lineFeed != std::string::npos) {
        std::size_t end = lineFeed;
        if (end > start && pending_[end - 1] == '\r') --end;
        if (onLine_) onLine_(pending_.substr(start, end - start));
        start = lineFeed + 1;
        lineFeed = pending_.find('\n', start);
    }
    pending_.erase(0, start);
}

void OutputLines::finish() {
    if (pending_.empty()) return;
    std::string last;
    last.swap(pending_);
    if (onLine_) onLine_(last);
}

namespace {

/// How long one look at a quiet pipe waits before asking whether the child
/// has ended.
constexpr std::chrono::milliseconds quietPipeWait{20};

/// Reads the child's output until every writer has closed the pipe, or until
/// the child has ended and the pipe holds nothing more: a descendant that
/// keeps the pipe open after the child is gone (a compiler's server process,
/// or Wine's desktop process started by a game's window) does not hold up the
/// run.
void readUntilEnd(ChildProcess& child, OutputLines& lines) {
    char chunk[4096];
    bool childEnded = false;
    for (;;) {
        // Once the child has ended, everything it wrote is already in the
        // pipe: read on while that gives data, and stop at the first wait.
        const std::chrono::milliseconds wait = childEnded ? std::chrono::milliseconds(0) : quietPipeWait;
        const std::optional<std::size_t> got = child.readOutput(chunk, sizeof chunk, wait);
        if (!got) return;
        if (*got > 0) {
            lines.append(chunk, *got);
        } else if (childEnded) {
            return;
        } else {
            childEnded = child.hasExited();
        }
    }
}

std::int32_t run(const std::vector<std::wstring>& arguments, const std::wstring& commandLine,
                 const EnvironmentMap* environment, const std::filesystem::path& workingFolder,
                 const LineCallback& onLine, std::string* capture) {
    ChildProcess child(arguments, commandLine, environment, workingFolder);
    CancelWatcher watcher([&child] { child.killTree(); });

    OutputLines lines(onLine, capture);
    readUntilEnd(child, lines);
    lines.finish();
    child.closeOutput();

    child.waitForExit();
    watcher.stop();
    // Whatever the child left running in its job or group ends with it.
    child.killLeftovers();
    return child.reap();
}

} // namespace

std::int32_t runProcess(const std::vector<std::wstring>& arguments, const EnvironmentMap* environment,
                        const std::filesystem::path& workingFolder, const LineCallback& onLine,
                        std::string* capture) {
    return run(arguments, composeCommandLine(arguments), environment, workingFolder, onLine, capture);
}

std::int32_t runCommandLine(const std::wstring& commandLine, const EnvironmentMap* environment,
                            const std::filesystem::path& workingFolder, const LineCallback& onLine,
                            std::string* capture) {
    return run(splitCommandLine(commandLine), commandLine, environment, workingFolder, onLine, capture);
}

} // namespace dm::builder
