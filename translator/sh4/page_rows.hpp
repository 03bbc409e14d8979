#pragma once
// The positions of a page decoded once: each word is looked up in the
// decoding table a single time, and the page scan and both forms of the
// translation read the rows.
#include "translator/sh4/entry_points.hpp"
#include "translator/sh4/opcode_table.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dm::translator {

/// What the case of a position does, by the first rule that applies.
enum class PositionKind : std::uint8_t {
    illegal,      ///< no row of the table accepts the word: the case throws
    trap,         ///< trapa or sleep: control goes to the runtime
    badSlot,      ///< a delayed transfer whose slot may not stand there: the case throws
    transfer,     ///< a branch, jump or return whose slot (if any) is valid
    instruction,  ///< any other instruction: the case falls through
};

/// One decoded position.
struct PositionRow {
    std::uint16_t word = 0;
    /// The row of the decoding table, or null for an illegal encoding.
    const OpcodeEntry* entry = nullptr;
    PositionKind kind = PositionKind::illegal;
    /// The positions that a transfer reaches by a constant displacement: the
    /// taken one first, and for bt/s and bf/s the one after the slot.
    std::uint8_t targetCount = 0;
    std::array<std::size_t, 2> targets{};

    std::span<const std::size_t> directTargets() const { return {targets.data(), targetCount}; }
};

/// Whether the row may stand in a delay slot (w is the slot word itself).
bool allowedInDelaySlot(const OpcodeEntry* entry, std::uint16_t w);

/// The rows of the positions [first, end) of an image and, when it lies in
/// the image, of position end, the slot of a transfer at end - 1.
class PageRows {
public:
    /// With `entries`, the image's entry points, only the page's first
    /// position and those entries are entered (see entered); without, every
    /// position is.
    PageRows(std::span<const std::uint16_t> image, std::size_t first, std::size_t end,
             const EntryPoints* entries = nullptr);

    std::size_t first() const { return first_; }
    std::size_t end() const { return end_; }
    bool contains(std::size_t position) const { return position >= first_ && position < end_; }

    /// The row of a position in [first, end], the last one only when it lies in the image.
    const PositionRow& row(std::size_t position) const { return rows_[position - first_]; }
    /// Whether the position after `position` is in the image (and so has a row).
    bool hasSlot(std::size_t position) const { return position + 1 - first_ < rows_.size(); }

    /// A transfer of the page reaches this position of the page by a constant displacement.
    bool labelled(std::size_t position) const { return contains(position) && labelled_[position - first_]; }
    /// Control may enter the page at this position from outside it, so the
    /// fast form gives it a case.
    bool entered(std::size_t position) const {
        return position == first_ || !entries_ || entries_->contains(position);
    }
    /// An instruction of the page calls a runtime hook (cache operations,
    /// ldtlb, sleep), which may halt the program.
    bool callsHooks() const { return callsHooks_; }

private:
    std::size_t first_;
    std::size_t end_;
    const EntryPoints* entries_;
    std::vector<PositionRow> rows_;
    std::vector<bool> labelled_;
    bool callsHooks_ = false;
};

} // namespace dm::translator
