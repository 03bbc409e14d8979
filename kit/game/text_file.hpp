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

/// The text of a player's file beside the game, empty when it is missing or
/// cannot be read. A missing file with a `defaultText` gets that written
/// first (and its text read back); a file the player has is never replaced.
/// A default that cannot be written adds "cannot write the default <name>"
/// to `problems`, a file there that cannot be read (a folder in its place)
/// "cannot read <name>; its defaults used".
std::string readPlayerFile(const std::filesystem::path& file, std::optional<std::string_view> defaultText,
                           std::vector<std::string>& problems);

/// What a player's file says: readPlayerFile's text turned into a value by
/// `parse(text, problems)` (which uses its defaults for lines it cannot
/// take), every problem printed as one line on standard error.
template <typename Parse>
auto loadPlayerFile(const std::filesystem::path& file, std::optional<std::string_view> defaultText, Parse parse) {
    std::vector<std::string> problems;
    const std::string text = readPlayerFile(file, defaultText, problems);
    auto value = parse(std::string_view(text), problems);
    reportProblems(problems);
    return value;
}

} // namespace dm::game
