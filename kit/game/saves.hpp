#pragma once
// The game's saves: where instalacao.toml puts them, and how they are kept.
#include "game/guest/contract.h"
#include "game/installed_names.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dm::game {

/// Longest save name the game may use.
inline constexpr std::size_t kMaxSaveName = KIT_MAX_SAVE_NAME;

/// A name that is a plain file name on every system: 1 to 64 letters,
/// digits, '-', '_' and '.', starting with a letter or digit, not ending in
/// '.', and not a Windows device name (CON, NUL, COM1, ...).
bool isValidSaveName(std::string_view name);

enum class SaveLocation { Installation, Documents };

/// The `saves` key of instalacao.toml's text: "instalacao" or "documentos".
/// No text (no file), no key or a bad value (reported in `problems`) mean
/// the installation's folder.
SaveLocation parseSaveLocation(std::string_view text, std::vector<std::string>& problems);

/// The saves folder for a location: kSavesFolder in the game's folder, or the
/// documents folder of host_files.hpp.
std::filesystem::path savesFolder(const std::filesystem::path& gameFolder, SaveLocation location);

class SaveStore {
public:
    virtual ~SaveStore() = default;
    /// The save's first `capacity` bytes (all of a shorter one), or nullopt
    /// when there is none (or it cannot be read, with one line on standard
    /// error). No more than that is read: a large file in the saves folder
    /// costs no memory.
    virtual std::optional<std::vector<std::uint8_t>> read(const std::string& name, std::size_t capacity) = 0;
    /// Replaces the save whole; false (with one line on standard error) when
    /// it could not be written, and the old save is then unchanged.
    virtual bool write(const std::string& name, std::span<const std::uint8_t> bytes) = 0;
};

/// Saves as files in a folder, which is made at the first write.
class FolderSaves : public SaveStore {
public:
    explicit FolderSaves(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::optional<std::vector<std::uint8_t>> read(const std::string& name, std::size_t capacity) override;
    bool write(const std::string& name, std::span<const std::uint8_t> bytes) override;

private:
    std::filesystem::path folder_;
};

/// The self-test's saves: reads see the player's saves as they are, writes
/// stay in memory for the rest of the run and nothing is written anywhere.
class MemorySaves : public SaveStore {
public:
    explicit MemorySaves(std::filesystem::path folder) : disk_(std::move(folder)) {}
    std::optional<std::vector<std::uint8_t>> read(const std::string& name, std::size_t capacity) override;
    bool write(const std::string& name, std::span<const std::uint8_t> bytes) override;

private:
    FolderSaves disk_;
    std::map<std::string, std::vector<std::uint8_t>> written_;
};

} // namespace dm::game
