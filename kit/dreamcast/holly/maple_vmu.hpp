#pragma once
// The memory card (VMU) in a controller's slot: 128 KiB of flash in 256
// blocks of 512 bytes (function 0x002), a 48x32 one-bit screen (0x004) and a
// clock (0x008). A program reads a block whole and writes it in four phases
// of 128 bytes, then ends the write with phase 4. The host keeps the flash:
// it gives the card's bytes at start and is handed them again, whole, at the
// vblank after a frame that wrote.
#include "dreamcast/holly/maple_device.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace dm::dreamcast {

namespace vmu {

inline constexpr std::size_t kBlockBytes = 512;
inline constexpr std::size_t kBlocks = 256;
inline constexpr std::size_t kCardBytes = kBlockBytes * kBlocks;
/// A write phase's bytes: a quarter of a block.
inline constexpr std::size_t kPhaseBytes = 128;
inline constexpr unsigned kRootBlock = 255;
inline constexpr unsigned kFatBlock = 254;
/// The directory: 13 blocks from 253 down.
inline constexpr unsigned kDirectoryBlock = 253;
inline constexpr unsigned kDirectoryBlocks = 13;
/// Blocks 0 to 199 hold files.
inline constexpr unsigned kUserBlocks = 200;
// FAT entries.
inline constexpr std::uint16_t kFree = 0xFFFC;
inline constexpr std::uint16_t kLastInChain = 0xFFFA;

inline constexpr std::size_t kScreenWidth = 48;
inline constexpr std::size_t kScreenHeight = 32;
inline constexpr std::size_t kScreenBytes = kScreenWidth * kScreenHeight / 8;

/// A card as a new, formatted one: the root block with its format marker
/// (sixteen 0x55 bytes) and layout, the FAT with the system blocks chained
/// and every other block free, an empty directory.
std::vector<std::uint8_t> formattedCard();

/// A card's bytes as a program can use them: the whole 128 KiB, with the
/// format marker in the root block.
bool isFormatted(std::span<const std::uint8_t> card);

} // namespace vmu

class MapleVmu : public MapleDevice {
public:
    struct Host {
        /// The card's bytes, whole, after a frame that wrote blocks.
        std::function<void(std::span<const std::uint8_t>)> save;
        /// Each picture a program puts on the screen (kScreenBytes, rows of
        /// 48 dots from the top, the first dot in each byte's top bit).
        std::function<void(std::span<const std::uint8_t>)> screen;
    };

    /// `card` must be vmu::kCardBytes long; any other is replaced by a
    /// formatted card.
    MapleVmu(std::vector<std::uint8_t> card, Host host);

    MapleFrame answer(const MapleFrame& command) override;
    void vblank() override;

    std::span<const std::uint8_t> card() const { return card_; }
    std::span<const std::uint8_t> screen() const { return screen_; }
    /// Pictures put on the screen so far.
    std::uint64_t screenUpdates() const { return screenUpdates_; }

private:
    MapleFrame condition(const MapleFrame& command);
    MapleFrame mediaInfo(const MapleFrame& command);
    MapleFrame read(const MapleFrame& command);
    MapleFrame write(const MapleFrame& command);
    MapleFrame completeWrite(const MapleFrame& command);
    MapleFrame setCondition(const MapleFrame& command);
    MapleFrame showScreen(std::span<const std::uint32_t> words);

    std::vector<std::uint8_t> card_;
    Host host_;
    std::array<std::uint8_t, vmu::kScreenBytes> screen_{};
    std::array<std::uint32_t, 2> clock_;
    std::uint64_t screenUpdates_ = 0;
    bool unsaved_ = false;
};

} // namespace dm::dreamcast
