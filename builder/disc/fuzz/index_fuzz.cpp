// Fuzz target: buildDiscIndex over a disc held in memory. Input: the
// sectors of the high-density track from its volume descriptors on (offset
// 16); the bootstrap area before them is zero, a low-density track of two
// sectors and an audio track come first, and a few zero sectors follow.

#include "builder/disc/iso9660.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

using namespace dm::builder;

class FuzzDisc final : public DiscSource {
public:
    FuzzDisc(const std::uint8_t* data, std::size_t size) {
        const std::size_t sectors = (size + sectorBytes - 1) / sectorBytes;
        hd_.assign((16 + sectors + 4) * std::size_t{sectorBytes}, std::byte{0});
        if (size != 0) std::memcpy(hd_.data() + 16 * std::size_t{sectorBytes}, data, size);
    }

    std::vector<TocEntry> toc() const override {
        return {{1, 150, 2, true}, {2, 600, 10, false},
                {3, highDensityFad, static_cast<std::uint32_t>(hd_.size() / sectorBytes), true}};
    }

    ReadResult read(std::uint32_t fad, std::uint32_t count, std::span<std::byte> buffer) override {
        ReadResult result;
        if (buffer.size() / sectorBytes < count) return {readFailed, 0};
        for (; result.sectorsRead < count; ++result.sectorsRead) {
            const std::uint64_t at = std::uint64_t{fad} + result.sectorsRead;
            std::byte* out = buffer.data() + std::size_t{result.sectorsRead} * sectorBytes;
            if (at >= 150 && at < 152) {
                std::memset(out, static_cast<int>(at), sectorBytes);
            } else if (at >= highDensityFad && (at - highDensityFad) * sectorBytes < hd_.size()) {
                std::memcpy(out, hd_.data() + (at - highDensityFad) * sectorBytes, sectorBytes);
            } else {
                result.status = readNotData;
                return result;
            }
        }
        return result;
    }

    std::string describe() const override { return "fuzz"; }

private:
    std::vector<std::byte> hd_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzDisc disc(data, size);
    try {
        const DiscIndex index = buildDiscIndex(disc);
        for (std::size_t i = 0; i < index.files.size(); ++i) {
            if (!isSafeDiscPath(index.files[i].path)) __builtin_trap();
            if (i != 0 && index.files[i - 1].startFad > index.files[i].startFad) __builtin_trap();
        }
        if (index.sectors.size() < 2 + 16 + 1) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
