#pragma once
// The disc's files as the game reads them: looked up by their disc path,
// without regard to case, in the index, and read from data/files.
#include "game/disc_index.hpp"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dm::game {

class DiscFiles {
public:
    /// `folder` is data/files; `files` the index's file list.
    DiscFiles(std::filesystem::path folder, std::vector<DiscEntry> files);

    /// The file at a '/'-separated disc path, in any case; null when there
    /// is none or the path could leave data/files.
    const DiscEntry* find(std::string_view path) const;

    /// Copies up to `length` bytes from `offset` on into `destination` and
    /// returns how many: fewer near the end, 0 at or past it. Throws
    /// GameFault when the file listed in the index cannot be read.
    std::uint32_t read(const DiscEntry& file, std::uint32_t offset, std::uint8_t* destination,
                       std::uint32_t length) const;

    /// All of a file (the boot file).
    std::vector<std::uint8_t> readAll(const DiscEntry& file) const;

private:
    std::filesystem::path folder_;
    std::vector<DiscEntry> files_;
    std::unordered_map<std::string, std::size_t> byFoldedPath_;
};

} // namespace dm::game
