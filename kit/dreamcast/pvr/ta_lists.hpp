#pragma once
// The tile accelerator's object lists in video RAM (formats in
// ta_parameters.hpp): one list per tile for each list type that
// TA_ALLOC_CTRL gives blocks, first blocks laid out from TA_OL_BASE, more
// taken from TA_NEXT_OPB as a tile's list grows, every list kept closed by
// an end-of-list entry after its last entry.
#include "dreamcast/pvr/ta_parameters.hpp"
#include "dreamcast/pvr/video_ram.hpp"

#include <array>
#include <cstdint>
#include <functional>

namespace dm::dreamcast::ta {

/// Stores `count` words on video RAM's 32-bit path from `address` on and
/// counts the pages they fall in as written.
void storeWords32(VideoRam& vram, std::uint32_t address, const std::uint32_t* words, std::uint32_t count);

/// A rectangle of tiles, bounds included.
struct TileRect {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0 || y1 < y0; }
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

/// The registers the lists are laid out by, as TA_LIST_INIT latches them.
struct ListLayout {
    std::uint32_t olBase = 0;
    std::uint32_t olLimit = 0;
    std::uint32_t nextOpbInit = 0;
    std::uint32_t allocCtrl = 0;
    std::uint32_t tileClip = 0;
};

class ObjectLists {
public:
    static constexpr int kMostTilesX = 64;
    static constexpr int kMostTilesY = 64; // a render into a texture may be as tall as wide

    /// `outOfBlocks` runs for each entry dropped once the blocks have run
    /// out: from then on until the next init the TA adds no entries to any
    /// tile's list (each stays closed by its end entry).
    ObjectLists(VideoRam& vram, std::function<void()> outOfBlocks)
        : vram_(vram), outOfBlocks_(std::move(outOfBlocks)) {}

    /// A new list set: the first blocks, each holding an end of list.
    void init(const ListLayout& layout);

    int width() const { return width_; }
    int height() const { return height_; }
    /// Words in one of `list`'s blocks, 0 when the list has none.
    std::uint32_t blockWords(unsigned list) const { return blockWords_[list]; }
    /// The address the next extra block is taken from (TA_NEXT_OPB).
    std::uint32_t nextBlock() const { return next_; }
    /// Where tile (x, y)'s list `list` starts.
    std::uint32_t firstBlock(unsigned list, int x, int y) const;

    /// Appends a strip (or an object list set's own) entry.
    void add(unsigned list, int x, int y, std::uint32_t entry);
    /// Appends one triangle or quad of `primitiveWords` words at
    /// `paramWord` (a word offset): it joins the tile's last array entry
    /// when that one is of the same kind and ends just before it.
    void addArray(unsigned list, int x, int y, std::uint32_t tag, std::uint32_t tail, std::uint32_t primitiveWords);

private:
    struct Cursor {
        std::uint32_t at = 0;   ///< where the next entry goes (the end entry is there)
        std::uint32_t left = 0; ///< entries that fit before the block's link word
        std::uint32_t arrayAt = 0;
        std::uint32_t arrayEntry = 0; ///< the tile's last entry if it is an array's, else 0
        std::uint32_t arrayNext = 0;  ///< the parameter word that would extend it
    };
    Cursor& cursor(unsigned list, int x, int y) { return cursors_[list][y * kMostTilesX + x]; }
    bool append(unsigned list, Cursor& c, std::uint32_t entry);
    bool takeBlock(std::uint32_t bytes, std::uint32_t& block);
    void store(std::uint32_t address, std::uint32_t value) { storeWords32(vram_, address, &value, 1); }

    VideoRam& vram_;
    std::function<void()> outOfBlocks_;
    ListLayout layout_;
    int width_ = 0;
    int height_ = 0;
    std::array<std::uint32_t, kListTypes> blockWords_{};
    std::array<std::uint32_t, kListTypes> listStart_{};
    std::uint32_t next_ = 0;
    bool downwards_ = false;
    /// The block pool ran out: no list takes an entry until the next init.
    bool exhausted_ = false;
    std::array<std::array<Cursor, kMostTilesX * kMostTilesY>, kListTypes> cursors_{};
};

} // namespace dm::dreamcast::ta
