/*
 * Builds the per-tile object lists in video RAM. init() gives each tile a first block in every
 * enabled list and a cursor into it; add() and addArray() write through that cursor, and append()
 * links in a block from a pool shared by all lists when the current one is full. An end mark
 * follows the newest entry, so a list is complete after each call.
 */
#include "dreamcast/pvr/ta_lists.hpp"

#include <cstring>

namespace dm::dreamcast::ta {
namespace {

/// TA_ALLOC_CTRL's block size field per list: none, 8, 16 or 32 words.
constexpr std::uint32_t kBlockWords[] = {0, 8, 16, 32};
constexpr std::uint32_t kDownwardsBit = 1u << 20;

} // namespace

void storeWords32(VideoRam& vram, std::uint32_t address, const std::uint32_t* words, std::uint32_t count) {
    std::uint8_t* bytes = vram.bytes();
    address &= kVramMask & ~3u;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::memcpy(bytes + vram64From32((address + 4 * i) & kVramMask), &words[i], 4);
    }
    // Within one bank the words lie every 8 bytes of the 64-bit path's order.
    const std::uint64_t last = std::uint64_t{address} + 4 * std::uint64_t{count} - 4;
    // A run within one 4 MiB bank is reported as a single range, twice as long as the data because
    // the other bank's words lie between; a run that crosses banks or wraps is reported word by
    // word.
    if (count != 0 && (address >> 22) == (last >> 22)) {
        vram.touch(vram64From32(address) & ~7u, 8 * count);
    } else {
        for (std::uint32_t i = 0; i < count; ++i) vram.touch(vram64From32((address + 4 * i) & kVramMask), 4);
    }
}

void ObjectLists::init(const ListLayout& layout) {
    layout_ = layout;
    width_ = static_cast<int>(layout.tileClip & 0x3Fu) + 1;
    height_ = static_cast<int>((layout.tileClip >> 16) & 0x3Fu) + 1;
    downwards_ = (layout.allocCtrl & kDownwardsBit) != 0;
    next_ = layout.nextOpbInit & kVramMask & ~3u;
    exhausted_ = false;
    const std::uint32_t tiles = static_cast<std::uint32_t>(width_ * height_);
    std::uint32_t start = layout.olBase & kVramMask & ~3u;
    for (unsigned list = 0; list < kListTypes; ++list) {
        blockWords_[list] = kBlockWords[(layout.allocCtrl >> (4 * list)) & 3u];
        listStart_[list] = start;
        // Lists follow each other in number order, and a disabled one takes no room: 20 by 15
        // tiles with 8-word blocks take 300 * 32 = 9600 bytes.
        start += blockWords_[list] * 4 * tiles;
        if (blockWords_[list] == 0) continue;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                Cursor& c = cursor(list, x, y);
                c = Cursor{};
                c.at = firstBlock(list, x, y);
                // One word of each block is held back for the end mark or a link, so an 8-word
                // block takes 7 entries.
                c.left = blockWords_[list] - 1;
                store(c.at, kEndOfList);
            }
        }
    }
}

std::uint32_t ObjectLists::firstBlock(unsigned list, int x, int y) const {
    const auto tile = static_cast<std::uint32_t>(y * width_ + x);
    return (listStart_[list] + tile * blockWords_[list] * 4) & kVramMask;
}

/// Upwards a block must end by TA_OL_LIMIT; downwards it must stay in
/// video RAM.
bool ObjectLists::takeBlock(std::uint32_t bytes, std::uint32_t& block) {
    if (downwards_) {
        // Going down, next_ is the end of the block to be taken; this check keeps the subtraction
        // from wrapping.
        if (next_ < bytes) return false;
        next_ -= bytes;
        block = next_;
        return true;
    }
    const std::uint64_t end = std::uint64_t{next_} + bytes;
    if (end > (layout_.olLimit & kVramMask) || end > kVramSize) return false;
    block = next_;
    next_ += bytes;
    return true;
}

bool ObjectLists::append(unsigned list, Cursor& c, std::uint32_t entry) {
    // One failed allocation stops appends in all lists until init(), even where a tile's block has
    // room left.
    if (exhausted_) {
        outOfBlocks_();
        return false;
    }
    if (c.left == 0) {
        const std::uint32_t bytes = blockWords_[list] * 4;
        std::uint32_t block = 0;
        if (!takeBlock(bytes, block)) {
            exhausted_ = true;
            outOfBlocks_();
            return false;
        }
        // The link overwrites the end mark in the old block's last word.
        store(c.at, linkEntry(block));
        c.at = block;
        c.left = blockWords_[list] - 1;
    }
    store(c.at, entry);
    c.at = (c.at + 4) & kVramMask;
    --c.left;
    store(c.at, kEndOfList);
    return true;
}

void ObjectLists::add(unsigned list, int x, int y, std::uint32_t entry) {
    if (blockWords_[list] == 0) return;
    Cursor& c = cursor(list, x, y);
    // Forgetting the last array keeps drawing order: a later primitive must not join an entry that
    // lies before this one.
    if (append(list, c, entry)) c.arrayEntry = 0;
}

void ObjectLists::addArray(unsigned list, int x, int y, std::uint32_t tag, std::uint32_t tail,
                           std::uint32_t primitiveWords) {
    if (blockWords_[list] == 0) return;
    Cursor& c = cursor(list, x, y);
    const std::uint32_t param = tail & kParamOffsetMask;
    constexpr std::uint32_t kKind = 0xE1E00000u; // tag, shadow and skip
    // Bits 25 to 28 hold the count less one, so an array stops at 16 primitives.
    const std::uint32_t count = ((c.arrayEntry >> 25) & 0xFu) + 1;
    // Joining needs the same tag, shadow and skip, and a block starting exactly where the last one
    // ended; the entry is then rewritten in place and keeps its first address.
    if (c.arrayEntry != 0 && (c.arrayEntry & kKind) == ((tag | tail) & kKind) && c.arrayNext == param && count < 16) {
        c.arrayEntry = arrayEntry(tag, count + 1, c.arrayEntry & 0x01FFFFFFu);
        store(c.arrayAt, c.arrayEntry);
        c.arrayNext = param + primitiveWords;
        return;
    }
    const std::uint32_t entry = arrayEntry(tag, 1, tail);
    if (!append(list, c, entry)) return;
    c.arrayAt = (c.at - 4) & kVramMask; // append leaves the cursor just past it
    c.arrayEntry = entry;
    c.arrayNext = param + primitiveWords;
}

} // namespace dm::dreamcast::ta
