#pragma once
// What the game needs from the system's file handling: where it is, where
// the player's documents are, and a file replacement that never leaves a
// half-written file.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace dm::game {

/// The arguments after the program's name, as UTF-8 (on Windows from the
/// wide command line: a file name may hold any character).
std::vector<std::string> commandLineArguments(int argc, char** argv);

/// A path from UTF-8 text (a disc's path, a file name from the command line).
inline std::filesystem::path pathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

/// The folder that holds the running program. Throws std::runtime_error
/// when the system cannot tell.
std::filesystem::path executableFolder();

/// Vellport/Duskmere/saves under the player's documents: on Windows the
/// Documents known folder; elsewhere $XDG_DATA_HOME, else ~/.local/share.
/// Throws std::runtime_error when none of those is known.
std::filesystem::path documentsSavesFolder();

/// Replaces `target` with `bytes` whole or not at all: writes a file beside
/// it, flushes it to the disk and renames it over the target. Throws
/// std::runtime_error with the system's reason; the target is then as it was.
void replaceFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

/// The file replaceFileAtomically writes before the rename: ".NAME.tmp" beside
/// NAME. A save's name never starts with a dot, so the temporary file of one
/// save can never be another save (a save "a.tmp" beside a save "a").
inline std::filesystem::path temporaryFileFor(const std::filesystem::path& target) {
    std::filesystem::path name(".");
    name += target.filename();
    name += ".tmp";
    return target.parent_path() / name;
}

} // namespace dm::game
