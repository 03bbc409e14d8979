#include "game/text_file.hpp"

#include <cstdio>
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

} // namespace

KeyValueText parseKeyValueText(std::string_view text, std::string_view fileName) {
    KeyValueText out;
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
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

bool writeDefaultFile(const std::filesystem::path& file, std::string_view text) {
    std::error_code error;
    if (std::filesystem::exists(file, error) || error) return !error;
    std::ofstream out(file); // text mode: the platform's line ends
    out << text;
    out.close();
    return static_cast<bool>(out);
}

void reportProblems(const std::vector<std::string>& problems) {
    for (const std::string& problem : problems) std::fprintf(stderr, "Duskmere: %s\n", problem.c_str());
}

} // namespace dm::game
