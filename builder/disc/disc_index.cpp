/*
 * Writes a disc index as an eight-byte mark followed by three sections, tracks, files and sectors,
 * each led by a 32-bit count. Integers go out low byte first through shifts, so the file does not
 * depend on the host's byte order. Records carry no padding or separators, so a reader must take
 * the fields in exactly this order.
 */
#include "builder/disc/disc_index.hpp"

#include "builder/file_output.hpp"

#include <limits>
#include <stdexcept>

namespace dm::builder {
namespace {

class IndexWriter {
public:
    explicit IndexWriter(OutputFile& out) : out_(out) {}

    void bytes(const void* data, std::size_t size) { out_.write(data, size); }

    void u8(std::uint8_t value) { bytes(&value, 1); }

    // Low byte first: 0x1234 becomes 34 12.
    void u16(std::uint16_t value) {
        const unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
        bytes(b, 2);
    }

    void u32(std::uint32_t value) {
        const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 24)};
        bytes(b, 4);
    }

    /// Counts and lengths that do not fit their fields would make the file
    /// unreadable, so they fail the write instead of being cut.
    template <typename T>
    void count(std::size_t value) {
        // A path of 70000 bytes, for example, exceeds the 65535 a 16-bit length can hold and
        // throws here.
        if (value > std::numeric_limits<T>::max()) throw std::runtime_error("cannot write the disc index");
        if constexpr (sizeof(T) == 2) u16(static_cast<std::uint16_t>(value));
        else u32(static_cast<std::uint32_t>(value));
    }

private:
    OutputFile& out_;
};

} // namespace

void writeDiscIndex(const DiscIndex& index, const std::filesystem::path& path) {
    OutputFile out(path);
    IndexWriter w(out);
    w.bytes("DMDISC01", 8);
    w.count<std::uint32_t>(index.toc.size());
    for (const auto& track : index.toc) {
        w.u32(track.number);
        w.u32(track.startFad);
        w.u32(track.sectorCount);
        w.u8(track.isData ? 1 : 0);
    }
    w.count<std::uint32_t>(index.files.size());
    for (const auto& file : index.files) {
        w.u32(file.startFad);
        w.u32(file.size);
        // The path is stored without a terminator, so its length has to come before it.
        w.count<std::uint16_t>(file.path.size());
        w.bytes(file.path.data(), file.path.size());
    }
    w.count<std::uint32_t>(index.sectors.size());
    for (const auto& [fad, sector] : index.sectors) {
        // A sector record is its FAD and then the raw contents, 4 + 2048 = 2052 bytes.
        w.u32(fad);
        w.bytes(sector.data(), sector.size());
    }
    out.close();
}

} // namespace dm::builder
