/*
 * Checks and folds disc paths with plain byte tests that depend neither on the locale nor on the
 * host's file system.
 */
#include "game/disc_paths.hpp"

namespace dm::game {

bool isSafeDiscPath(std::string_view path) {
    if (path.empty() || path.find_first_of("\\:") != std::string_view::npos) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('/', start);
        // For the last element end is npos, which substr takes as "the rest"; a trailing '/'
        // leaves an empty element, so "a/" fails.
        const std::string_view element = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (element.empty() || element == "." || element == "..") return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

std::string foldCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

} // namespace dm::game
