#pragma once
// The player's small text files beside the game (configuracoes.toml,
// controles.txt, instalacao.toml): "key = value" lines with '#' comments,
// written by the kit only when missing.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dm::game {

struct KeyValue {
    int line = 0;
    std::string key;   ///< as written, blanks cut
    std::string value; ///< blanks cut; a "quoted" value without its quotes
};

struct KeyValueText {
    std::vector<KeyValue> entries;
    /// One message per line that is neither blank, a comment nor
    /// "key = value": "<file> line <n>: ...".
    std::vector<std::string> problems;
};

/// Splits text into entries. Accepts line feeds and carriage return with
/// line feed, and skips a UTF-8 byte order mark; a '#' outside quotes starts
/// a comment. Text with a byte that is not text (a control character other
/// than tab, a carriage return inside a line) gives no entries and one
/// problem naming the line of the first such byte.
KeyValueText parseKeyValueText(std::string_view text, std::string_view fileName);

/// The whole file, or nullopt when it does not exist or cannot be read.
std::optional<std::string> readTextFile(const std::filesystem::path& file);

/// Writes `text` (in the platform's text mode) when `file` does not exist;
/// never replaces a file the player has. Returns false when it could not.
bool writeDefaultFile(const std::filesystem::path& file, std::string_view text);

/// Prints each problem as one line on standard error.
void reportProblems(const std::vector<std::string>& problems);

} // namespace dm::game
