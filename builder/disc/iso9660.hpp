#pragma once

#include "builder/disc/disc_drive.hpp"
#include "builder/disc/disc_source.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dm::builder {

/// Sectors of the bootstrap area at the start of the high-density track.
inline constexpr std::uint32_t bootstrapSectors = 16;

/// The boot file that the disc's bootstrap area names.
struct BootFile {
    std::vector<std::byte> bootstrap; ///< the 16 bootstrap sectors, 32768 bytes
    std::vector<std::byte> bytes;     ///< the file's contents, its exact length
    std::string name;                 ///< bytes 96..111 of the bootstrap, trailing spaces cut
};

/// One file of the disc's ISO 9660 file system.
struct DiscFile {
    std::string path;           ///< from the root, elements joined by '/'
    std::uint32_t startFad = 0; ///< extent location + 150
    std::uint32_t size = 0;     ///< data length in bytes

    friend bool operator==(const DiscFile&, const DiscFile&) = default;
};

using Sector = std::array<std::byte, sectorBytes>;

/// What the built game needs to know of the disc besides the file contents.
struct DiscIndex {
    std::vector<TocEntry> toc;
    std::vector<DiscFile> files;             ///< ascending startFad
    std::map<std::uint32_t, Sector> sectors; ///< captured sectors by FAD
};

/// Finds the boot file named in the bootstrap area in the root directory of
/// the first high-density data track and reads it.
BootFile readBootFile(DiscDrive& drive);

/// Walks the whole file system of the first high-density data track.
DiscIndex buildDiscIndex(DiscSource& source);

/// Adds the files below one directory (depth 0: the root) to `index`,
/// capturing the directory's sectors. Used by buildDiscIndex.
void scanDirectory(DiscSource& source, DiscIndex& index, std::uint32_t extent, std::uint32_t length,
                   const std::string& prefix, std::uint32_t depth);

/// A path that may be joined to a folder without leaving it or naming a
/// device: not empty, no leading '/', no '\\' or ':', no empty, "." or ".."
/// element; where the system reserves device names, none of those either.
bool isSafeDiscPath(std::string_view path);

/// A name that Windows would not create as an ordinary file: a device name
/// (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$) with or without an
/// extension, or a name that ends in a dot or a space.
bool isWindowsReservedName(std::string_view element);

/// Copies every file of the index below `destination`, 64 sectors at a time.
void extractDiscFiles(DiscSource& source, const DiscIndex& index, const std::filesystem::path& destination);

} // namespace dm::builder
