/*
 * Builds a disc index in memory while writing each file's bytes to the folder, then saves the
 * index last. File contents stay out of the index, which captures just a blank sector and the
 * bootstrap's.
 */
#include "tests/support/game/game_folder.hpp"

#include "builder/disc/disc_index.hpp"

#include <fstream>

namespace dm::game::test {
namespace {

constexpr std::uint32_t kHighDensityStart = 45150;

builder::Sector bootstrapSector(const GameFolderSpec& spec, std::size_t number) {
    builder::Sector sector{};
    // Bytes past the bootstrap's end stay zero, so a short or empty one still gives full sectors.
    for (std::size_t i = 0; i < sector.size() && number * sector.size() + i < spec.bootstrap.size(); ++i) {
        sector[i] = static_cast<std::byte>(spec.bootstrap[number * sector.size() + i]);
    }
    if (number != 0) return sector;
    // A longer name is cut at 16 characters, a shorter one padded with spaces.
    for (std::size_t i = 0; i < 16; ++i) {
        sector[96 + i] = static_cast<std::byte>(i < spec.bootName.size() ? spec.bootName[i] : ' ');
    }
    return sector;
}

} // namespace

void makeGameFolder(const std::filesystem::path& folder, const GameFolderSpec& spec) {
    builder::DiscIndex index;
    index.toc = {{1, 150, 10, true}, {2, 11000, 300, false}, {3, kHighDensityStart, 100000, true}};
    index.sectors[150] = builder::Sector{};
    for (unsigned i = 0; i < spec.bootstrapSectors; ++i) index.sectors[kHighDensityStart + i] = bootstrapSector(spec, i);
    std::uint32_t fad = kHighDensityStart + 100;
    for (const auto& [path, bytes] : spec.files) {
        const auto listed = spec.listedSizes.find(path);
        const auto size = listed != spec.listedSizes.end() ? listed->second : static_cast<std::uint32_t>(bytes.size());
        index.files.push_back({path, fad, size});
        // Spacing follows the listed size, so extents in the index do not overlap: 5000 bytes take
        // 5000 / 2048 + 1 = 3 sectors, an empty file one.
        fad += size / 2048 + 1;
        const std::filesystem::path file = folder / "data" / "files" / std::filesystem::path(path);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // With no files the loop creates no folder, so data is made here for the index.
    std::filesystem::create_directories(folder / "data");
    builder::writeDiscIndex(index, folder / "data" / "disc.index");
}

} // namespace dm::game::test
