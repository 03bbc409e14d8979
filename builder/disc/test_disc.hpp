#pragma once

// Helpers of the disc tests: the discs that test_discs.py builds with
// genisoimage, temporary folders, file bytes and an in-memory sector source.

#include "builder/disc/disc_source.hpp"
#include "builder/disc/iso9660.hpp"
#include "tests/support/temp_folder.hpp"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dm::builder::test {

/// disc.gdi of the built test disc `name` ("standard", "cooked", ...).
std::filesystem::path testDisc(const std::string& name);
/// The folder of files that the test discs were built from ("standard" ...).
std::filesystem::path testDiscSource(const std::string& name);
/// The random files and sha256sum's sums.txt.
std::filesystem::path hashFolder();

/// The boot file of the test discs: 4000 bytes, byte i = (7 * i + 3) mod 256.
std::vector<std::byte> testBootBytes();

std::string readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, std::string_view bytes);
std::vector<std::byte> toBytes(std::string_view text);

using dm::testing::TempFolder;

/// A disc held in memory: the data sectors of another source, which tests
/// patch to show malformed structures. Reads count their calls.
class MemoryDisc final : public DiscSource {
public:
    explicit MemoryDisc(DiscSource& source);

    std::vector<TocEntry> toc() const override { return toc_; }
    ReadResult read(std::uint32_t fad, std::uint32_t count, std::span<std::byte> buffer) override;
    std::string describe() const override { return "memory"; }

    Sector& sector(std::uint32_t fad) { return sectors_.at(fad); }
    void setSector(std::uint32_t fad, const Sector& data) { sectors_[fad] = data; }
    void eraseSector(std::uint32_t fad) { sectors_.erase(fad); }
    std::uint32_t highDensityStart() const;

    std::vector<std::pair<std::uint32_t, std::uint32_t>> reads; ///< (fad, count) of every read

private:
    std::vector<TocEntry> toc_;
    std::map<std::uint32_t, Sector> sectors_;
};

/// ISO 9660 fields for patching.
std::uint32_t le32At(const std::byte* p);
void putBoth32(std::byte* p, std::uint32_t value); // little- then big-endian

/// Offsets of the directory records in one directory sector, in order.
std::vector<std::size_t> recordOffsets(const Sector& sector);
std::string identifierAt(const Sector& sector, std::size_t offset);

} // namespace dm::builder::test
