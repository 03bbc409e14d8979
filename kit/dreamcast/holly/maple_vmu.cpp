#include "dreamcast/holly/maple_vmu.hpp"

#include <algorithm>

namespace dm::dreamcast {
namespace {

using namespace vmu;

// Function data of the clock, the screen and the flash, highest function
// first, as a Visual Memory reports them.
constexpr MapleDeviceInfo kInfo{
    maple::kClock | maple::kLcd | maple::kMemoryCard,
    {0x403F7E7Eu, 0x00100500u, 0x00410F00u},
    0xFF,
    0x40,
    "Visual Memory",
    "Produced By or Under License From SEGA ENTERPRISES,LTD.",
    0x007C, // 12.4 mA standing by
    0x0082, // 13.0 mA at most
    "Version 1.005,1999/04/15,315-6208-03,SEGA Visual Memory System BIOS Produced by ",
};

/// The root block's fields (16-bit, little-endian).
constexpr std::size_t kRootLastBlock = 0x40;
constexpr std::size_t kRootRootBlock = 0x44;
constexpr std::size_t kRootFat = 0x46;
constexpr std::size_t kRootFatBlocks = 0x48;
constexpr std::size_t kRootDirectory = 0x4A;
constexpr std::size_t kRootDirectoryBlocks = 0x4C;
constexpr std::size_t kRootIcon = 0x4E;
constexpr std::size_t kRootUserBlocks = 0x50;
constexpr std::size_t kRootTimestamp = 0x30;
constexpr std::size_t kMarkerBytes = 16;
constexpr std::uint8_t kMarker = 0x55;

/// The card's layout as get media info gives it: 16-bit fields, two a word,
/// the first in the low half: last block, partition, root block, FAT block,
/// FAT blocks, directory block, directory blocks, icon, save area start, save
/// area blocks, two reserved.
constexpr std::uint16_t kMediaInfo[12] = {
    kBlocks - 1, 0, kRootBlock, kFatBlock, 1, kDirectoryBlock, kDirectoryBlocks, 0, kUserBlocks, 31, 0, 0,
};

/// The clock's reading before a program sets it: 2000-01-01 00:00:00, a
/// Saturday (year as 16 bits, then month, day, hour, minute, second and the
/// weekday counted from Monday).
constexpr std::array<std::uint32_t, 2> kClockStart = {2000u | 1u << 16 | 1u << 24, 5u << 24};

void put16(std::vector<std::uint8_t>& card, std::size_t offset, std::uint16_t value) {
    card[offset] = static_cast<std::uint8_t>(value);
    card[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

/// A block and phase word: the partition in bits 7-0, the phase in 15-8,
/// the block number in 31-16 with its bytes swapped (low byte on top).
struct Location {
    unsigned partition;
    unsigned phase;
    unsigned block;
};

Location location(std::uint32_t word) {
    return {word & 0xFFu, (word >> 8) & 0xFFu, (word >> 24) | ((word >> 16) & 0xFFu) << 8};
}

} // namespace

std::vector<std::uint8_t> vmu::formattedCard() {
    std::vector<std::uint8_t> card(kCardBytes, 0);
    const std::size_t root = kRootBlock * kBlockBytes;
    std::fill_n(card.begin() + static_cast<std::ptrdiff_t>(root), kMarkerBytes, kMarker);
    // Formatted on the clock's first day (BCD: century, year, month, day,
    // hour, minute, second, weekday).
    const std::uint8_t stamp[8] = {0x20, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x05};
    std::copy(std::begin(stamp), std::end(stamp), card.begin() + static_cast<std::ptrdiff_t>(root + kRootTimestamp));
    put16(card, root + kRootLastBlock, kBlocks - 1);
    put16(card, root + kRootRootBlock, kRootBlock);
    put16(card, root + kRootFat, kFatBlock);
    put16(card, root + kRootFatBlocks, 1);
    put16(card, root + kRootDirectory, kDirectoryBlock);
    put16(card, root + kRootDirectoryBlocks, kDirectoryBlocks);
    put16(card, root + kRootIcon, 0);
    put16(card, root + kRootUserBlocks, kUserBlocks);
    const std::size_t fat = kFatBlock * kBlockBytes;
    for (unsigned block = 0; block < kBlocks; ++block) put16(card, fat + 2 * block, kFree);
    put16(card, fat + 2 * kRootBlock, kLastInChain);
    put16(card, fat + 2 * kFatBlock, kLastInChain);
    // The directory's blocks chain downwards from its first.
    const unsigned lastDirectory = kDirectoryBlock - kDirectoryBlocks + 1;
    for (unsigned block = kDirectoryBlock; block > lastDirectory; --block) {
        put16(card, fat + 2 * block, static_cast<std::uint16_t>(block - 1));
    }
    put16(card, fat + 2 * lastDirectory, kLastInChain);
    return card;
}

bool vmu::isFormatted(std::span<const std::uint8_t> card) {
    if (card.size() != kCardBytes) return false;
    const auto marker = card.subspan(kRootBlock * kBlockBytes, kMarkerBytes);
    return std::all_of(marker.begin(), marker.end(), [](std::uint8_t b) { return b == kMarker; });
}

MapleVmu::MapleVmu(std::vector<std::uint8_t> card, Host host)
    : card_(card.size() == kCardBytes ? std::move(card) : formattedCard()), host_(std::move(host)),
      clock_(kClockStart) {}

void MapleVmu::vblank() {
    if (!unsaved_) return;
    unsaved_ = false;
    if (host_.save) host_.save(card_);
}

MapleFrame MapleVmu::answer(const MapleFrame& command) {
    switch (command.command) {
    case maple::kDeviceInfo: return reply(maple::kDeviceInfoAnswer, kInfo.words(false));
    case maple::kExtendedInfo: return reply(maple::kExtendedInfoAnswer, kInfo.words(true));
    case maple::kReset:
    case maple::kShutdown: return reply(maple::kAcknowledge);
    case maple::kGetCondition: return condition(command);
    case maple::kGetMediaInfo: return mediaInfo(command);
    case maple::kBlockRead: return read(command);
    case maple::kBlockWrite: return write(command);
    case maple::kCompleteWrite: return completeWrite(command);
    case maple::kSetCondition: return setCondition(command);
    default: return reply(maple::kUnknownCommand);
    }
}

/// The clock's condition is the card's own buttons, all released (1 each).
MapleFrame MapleVmu::condition(const MapleFrame& command) {
    if (command.payload.empty() || command.payload[0] != maple::kClock) return reply(maple::kFunctionUnsupported);
    return reply(maple::kDataTransfer, {maple::kClock, 0x000000FFu});
}

MapleFrame MapleVmu::mediaInfo(const MapleFrame& command) {
    if (command.payload.empty() || command.payload[0] != maple::kMemoryCard) {
        return reply(maple::kFunctionUnsupported);
    }
    if (command.payload.size() > 1 && location(command.payload[1]).partition != 0) return reply(maple::kFileError);
    std::vector<std::uint32_t> words = {maple::kMemoryCard};
    for (std::size_t i = 0; i < std::size(kMediaInfo); i += 2) {
        words.push_back(std::uint32_t{kMediaInfo[i]} | std::uint32_t{kMediaInfo[i + 1]} << 16);
    }
    return reply(maple::kDataTransfer, std::move(words));
}

MapleFrame MapleVmu::read(const MapleFrame& command) {
    if (command.payload.size() < 2) return reply(maple::kFunctionUnsupported);
    const std::uint32_t function = command.payload[0];
    if (function == maple::kClock) return reply(maple::kDataTransfer, {maple::kClock, clock_[0], clock_[1]});
    if (function != maple::kMemoryCard) return reply(maple::kFunctionUnsupported);
    const Location at = location(command.payload[1]);
    if (at.partition != 0 || at.phase != 0 || at.block >= kBlocks) return reply(maple::kFileError);
    std::vector<std::uint32_t> words = {maple::kMemoryCard, command.payload[1]};
    const std::vector<std::uint32_t> block = packBytes(std::span(card_).subspan(at.block * kBlockBytes, kBlockBytes));
    words.insert(words.end(), block.begin(), block.end());
    return reply(maple::kDataTransfer, std::move(words));
}

MapleFrame MapleVmu::write(const MapleFrame& command) {
    if (command.payload.size() < 2) return reply(maple::kFunctionUnsupported);
    const std::uint32_t function = command.payload[0];
    const auto data = std::span(command.payload).subspan(2);
    if (function == maple::kLcd) return showScreen(data);
    if (function == maple::kClock) {
        if (data.size() < clock_.size()) return reply(maple::kFileError);
        std::copy_n(data.begin(), clock_.size(), clock_.begin());
        return reply(maple::kAcknowledge);
    }
    if (function != maple::kMemoryCard) return reply(maple::kFunctionUnsupported);
    const Location at = location(command.payload[1]);
    if (at.partition != 0 || at.phase >= kBlockBytes / kPhaseBytes || at.block >= kBlocks ||
        data.size() != kPhaseBytes / 4) {
        return reply(maple::kFileError);
    }
    const std::vector<std::uint8_t> bytes = unpackWords(data);
    std::copy(bytes.begin(), bytes.end(),
              card_.begin() + static_cast<std::ptrdiff_t>(at.block * kBlockBytes + at.phase * kPhaseBytes));
    unsaved_ = true;
    return reply(maple::kAcknowledge);
}

/// Phase 4 of a block ends its write; the flash then holds it.
MapleFrame MapleVmu::completeWrite(const MapleFrame& command) {
    if (command.payload.size() < 2 || command.payload[0] != maple::kMemoryCard) {
        return reply(maple::kFunctionUnsupported);
    }
    const Location at = location(command.payload[1]);
    if (at.partition != 0 || at.block >= kBlocks) return reply(maple::kFileError);
    return reply(maple::kAcknowledge);
}

/// The screen takes a picture as set condition or as a block write; the
/// clock's set condition sounds its beeper, which the host does not play.
MapleFrame MapleVmu::setCondition(const MapleFrame& command) {
    if (command.payload.empty()) return reply(maple::kFunctionUnsupported);
    if (command.payload[0] == maple::kClock) return reply(maple::kAcknowledge);
    if (command.payload[0] == maple::kLcd && command.payload.size() >= 2) {
        return showScreen(std::span(command.payload).subspan(2));
    }
    return reply(maple::kFunctionUnsupported);
}

MapleFrame MapleVmu::showScreen(std::span<const std::uint32_t> words) {
    if (words.size() != kScreenBytes / 4) return reply(maple::kFileError);
    const std::vector<std::uint8_t> bytes = unpackWords(words);
    std::copy(bytes.begin(), bytes.end(), screen_.begin());
    ++screenUpdates_;
    if (host_.screen) host_.screen(screen_);
    return reply(maple::kAcknowledge);
}

} // namespace dm::dreamcast
