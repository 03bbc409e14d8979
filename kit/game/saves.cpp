/*
 * Checks save names, chooses the folder for saves, and reads and writes saves by name on disk or
 * in memory. parseSaveLocation turns the installation file's text into a choice, and savesFolder
 * turns that choice into a path. FolderSaves catches exceptions from file work and reports them as
 * one line on standard error plus an empty or false result. MemorySaves puts writes in a map and
 * asks its inner FolderSaves only for names that are not in it.
 */
#include "game/saves.hpp"

#include "game/disc_paths.hpp"
#include "game/host_files.hpp"
#include "game/text_file.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace dm::game {
namespace {

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

// Windows reserves these names with an extension too, so only the part before the first dot
// counts: "Con.sav" gives "con" and is refused. Without a dot, find returns npos and the whole
// name is compared. A numbered device has exactly four characters, so "com1" is refused and
// "com10" passes.
bool isDeviceName(std::string_view name) {
    const std::string stem = foldCase(name.substr(0, name.find('.')));
    static constexpr std::array<const char*, 4> kPlain = {"con", "prn", "aux", "nul"};
    for (const char* device : kPlain) {
        if (stem == device) return true;
    }
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '0' &&
           stem[3] <= '9';
}

} // namespace

bool isValidSaveName(std::string_view name) {
    if (name.empty() || name.size() > kMaxSaveName) return false;
    for (char c : name) {
        if (!isNameCharacter(c)) return false;
    }
    const char first = name.front();
    if (first == '.' || first == '-' || first == '_') return false;
    return name.back() != '.' && !isDeviceName(name);
}

SaveLocation parseSaveLocation(std::string_view text, std::vector<std::string>& problems) {
    SaveLocation location = SaveLocation::Installation;
    KeyValueText parsed = parseKeyValueText(text, kInstallationFile);
    problems.insert(problems.end(), parsed.problems.begin(), parsed.problems.end());
    for (const KeyValue& entry : parsed.entries) {
        // Other keys in the file are passed over without a message. When the key is repeated the
        // last entry decides, and a bad value there also undoes an earlier "documentos".
        if (entry.key != "saves") continue;
        if (entry.value == "instalacao") location = SaveLocation::Installation;
        else if (entry.value == "documentos") location = SaveLocation::Documents;
        else {
            problems.push_back(std::string(kInstallationFile) + " line " + std::to_string(entry.line) +
                               ": saves must be \"instalacao\" or \"documentos\", not \"" + entry.value +
                               "\"; saves stay in the game's folder");
            location = SaveLocation::Installation;
        }
    }
    return location;
}

std::filesystem::path savesFolder(const std::filesystem::path& gameFolder, SaveLocation location) {
    return location == SaveLocation::Documents ? documentsSavesFolder() : gameFolder / kSavesFolder;
}

std::optional<std::vector<std::uint8_t>> FolderSaves::read(const std::string& name, std::size_t capacity) {
    // A folder (or anything else) under a save's name is no save; opening
    // one succeeds on some systems and only the read fails.
    std::error_code error;
    // The overload taking an error code returns false for a missing file instead of throwing, so
    // an absent save is reported as none without a message.
    if (!std::filesystem::is_regular_file(folder_ / name, error)) return std::nullopt;
    try {
        std::ifstream in(folder_ / name, std::ios::binary);
        if (!in) return std::nullopt;
        // The size only bounds the buffer: a file that shrank since gives
        // what is there, one that grew no more than the capacity.
        const std::uintmax_t size = std::filesystem::file_size(folder_ / name);
        // The minimum is taken in uintmax_t before narrowing, so a huge file size cannot wrap: a
        // 5000-byte file with capacity 1024 gives a 1024-byte buffer.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uintmax_t>(size, capacity)));
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A file that ends early sets eofbit and failbit but not badbit, so it is no error here;
        // gcount then trims the buffer to the bytes that arrived.
        if (in.bad()) throw std::runtime_error("read error");
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        return bytes;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Duskmere: the save %s cannot be read: %s\n", name.c_str(), e.what());
        return std::nullopt;
    }
}

bool FolderSaves::write(const std::string& name, std::span<const std::uint8_t> bytes) {
    try {
        std::filesystem::create_directories(folder_);
        replaceFileAtomically(folder_ / name, bytes);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Duskmere: the save %s was not written: %s\n", name.c_str(), e.what());
        return false;
    }
}

std::optional<std::vector<std::uint8_t>> MemorySaves::read(const std::string& name, std::size_t capacity) {
    const auto found = written_.find(name);
    // The map is looked at first, so a save written in this run hides the one on disk.
    if (found == written_.end()) return disk_.read(name, capacity);
    const std::size_t count = std::min(found->second.size(), capacity);
    return std::vector<std::uint8_t>(found->second.begin(), found->second.begin() + static_cast<std::ptrdiff_t>(count));
}

bool MemorySaves::write(const std::string& name, std::span<const std::uint8_t> bytes) {
    written_[name].assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace dm::game
