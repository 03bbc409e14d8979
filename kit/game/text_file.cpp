#include "game/text_file.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>

namespace dm::game {
namespace {

std::string_view trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

/// The value after '=': a quoted string up to its closing quote, otherwise
/// the text up to a comment. Returns false for an unclosed quote or text
/// after the closing one.
bool parseValue(std::string_view text, std::string& value) {
    text = trim(text);
    if (text.empty() || text.front() != '"') {
        value = std::string(trim(text.substr(0, text.find('#'))));
        return true;
    }
    const std::size_t close = text.find('"', 1);
    if (close == std::string_view::npos) return false;
    const std::string_view rest = trim(text.substr(close + 1));
    if (!rest.empty() && rest.front() != '#') return false;
    value = std::string(text.substr(1, close - 1));
    return true;
}

/// The mark some editors (Windows Notepad among them) put before UTF-8 text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// A byte no text editor writes: a control character other than tab, or a
/// carriage return that does not end its line. Its position, or npos.
std::size_t firstNonTextByte(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\r') {
            const std::size_t next = text.find_first_not_of('\r', i);
            if (next == std::string_view::npos || text[next] == '\n') {
                i = next == std::string_view::npos ? text.size() : next;
                continue;
            }
            return i;
        }
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) return i;
    }
    return std::string_view::npos;
}

} // namespace

KeyValueText parseKeyValueText(std::string_view text, std::string_view fileName) {
    KeyValueText out;
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    // A file with bytes that are not text was damaged (or replaced by some
    // other file): none of its lines can be trusted, and echoing them would
    // send those bytes to the player's terminal.
    if (const std::size_t bad = firstNonTextByte(text); bad != std::string_view::npos) {
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(bad), '\n');
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(text[bad])));
        out.problems.push_back(std::string(fileName) + " line " + std::to_string(line) + ": damaged (byte " + byte +
                               " is not text); the file is ignored and its defaults used");
        return out;
    }
    int number = 0;
    while (!text.empty() || number == 0) {
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        KeyValue entry;
        entry.line = number;
        entry.key = equals == std::string_view::npos ? std::string{} : std::string(trim(line.substr(0, equals)));
        if (entry.key.empty() || !parseValue(line.substr(equals + 1), entry.value)) {
            out.problems.push_back(std::string(fileName) + " line " + std::to_string(number) +
                                   ": not \"name = value\", ignored");
            continue;
        }
        out.entries.push_back(std::move(entry));
    }
    return out;
}

std::optional<std::string> readTextFile(const std::filesystem::path& file) {
    // A folder opens as a file on some systems, and only reading it fails
    // (with an exception from the stream's buffer).
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
        return text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool writeDefaultFile(const std::filesystem::path& file, std::string_view text) {
    std::error_code error;
    if (std::filesystem::exists(file, error) || error) return !error;
    std::ofstream out(file); // text mode: the platform's line ends
    out << text;
    out.close();
    return static_cast<bool>(out);
}

std::string readPlayerFile(const std::filesystem::path& file, std::optional<std::string_view> defaultText,
                           std::vector<std::string>& problems) {
    if (defaultText && !writeDefaultFile(file, *defaultText)) {
        problems.push_back("cannot write the default " + file.filename().string());
    }
    std::optional<std::string> text = readTextFile(file);
    std::error_code error;
    if (!text && std::filesystem::exists(file, error)) {
        problems.push_back("cannot read " + file.filename().string() + "; its defaults used");
    }
    return std::move(text).value_or(std::string{});
}

void reportProblems(const std::vector<std::string>& problems) {
    for (const std::string& problem : problems) std::fprintf(stderr, "Duskmere: %s\n", problem.c_str());
}

} // namespace dm::game
