#pragma once
// What every reader of the player's text files promises whatever the bytes:
// each problem is one printable line that names the file and a line number
// within the text. A broken promise stops the fuzzer.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dm::game::fuzz {

inline std::size_t lineCount(std::string_view text) {
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    return lines;
}

/// A control byte other than tab would reach the player's terminal as it is
/// (a carriage return rewrites the line, an escape starts a sequence).
inline bool isPrintableLine(const std::string& line) {
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F) return false;
    }
    return true;
}

inline void checkProblems(const std::vector<std::string>& problems, std::string_view file, std::string_view text) {
    const std::string prefix = std::string(file) + " line ";
    for (const std::string& problem : problems) {
        if (problem.rfind(prefix, 0) != 0) __builtin_trap();
        if (!isPrintableLine(problem)) __builtin_trap();
        const std::size_t number = std::stoul(problem.substr(prefix.size()));
        if (number == 0 || number > lineCount(text)) __builtin_trap();
    }
}

} // namespace dm::game::fuzz
