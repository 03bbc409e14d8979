/*
 * Turns disc paths into index entries, and entries into bytes from the host folder. The
 * constructor maps each folded path to a position in the file list; find folds its argument the
 * same way, and the entry it returns goes to read or readAll. That entry points into the object's
 * own list and lasts no longer than it.
 */
#include "game/disc_files.hpp"

#include "game/disc_paths.hpp"
#include "game/fault.hpp"
#include "game/host_files.hpp"

#include <algorithm>
#include <fstream>

namespace dm::game {

DiscFiles::DiscFiles(std::filesystem::path folder, std::vector<DiscEntry> files)
    : folder_(std::move(folder)), files_(std::move(files)) {
    // emplace keeps the first of two paths that differ only in case.
    for (std::size_t i = 0; i < files_.size(); ++i) byFoldedPath_.emplace(foldCase(files_[i].path), i);
}

const DiscEntry* DiscFiles::find(std::string_view path) const {
    if (!isSafeDiscPath(path)) return nullptr;
    const auto found = byFoldedPath_.find(foldCase(path));
    return found == byFoldedPath_.end() ? nullptr : &files_[found->second];
}

std::uint32_t DiscFiles::read(const DiscEntry& file, std::uint32_t offset, std::uint8_t* destination,
                              std::uint32_t length) const {
    if (offset >= file.size) return 0;
    // offset is below size, so this cannot wrap: 5000 bytes read from 4096 with length 2048 give
    // 904.
    const std::uint32_t wanted = std::min(length, file.size - offset);
    if (wanted == 0) return 0;
    std::ifstream in(folder_ / pathFromUtf8(file.path), std::ios::binary);
    if (!in) throw GameFault("the disc file data/files/" + file.path + " is missing");
    in.seekg(offset);
    in.read(reinterpret_cast<char*>(destination), wanted);
    if (in.bad()) throw GameFault("the disc file data/files/" + file.path + " cannot be read");
    return static_cast<std::uint32_t>(in.gcount());
}

std::vector<std::uint8_t> DiscFiles::readAll(const DiscEntry& file) const {
    std::vector<std::uint8_t> bytes(file.size);
    // Shrinks the buffer when the host file is shorter than the index says.
    bytes.resize(read(file, 0, bytes.data(), file.size));
    return bytes;
}

} // namespace dm::game
