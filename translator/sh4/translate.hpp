#pragma once
// Per-position translation: one switch case per word of the image.
#include "translator/sh4/opcode_table.hpp"
#include "translator/sh4/text_forms.hpp"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

namespace dm::translator {

/// Whether the row may stand in a delay slot (w is the slot word itself).
bool allowedInDelaySlot(const OpcodeEntry* entry, std::uint16_t w);

/// The page whose function a position is written into: its positions
/// [first, end) and those of them that a branch of the same page reaches by
/// goto (their cases carry a label). Without a page (the default, empty
/// range) every transfer leaves through a return.
struct PageScope {
    std::size_t first = 0;
    std::size_t end = 0;
    /// By position - first: a branch of the page goes there.
    std::vector<bool> labelled;
    /// The page calls a runtime hook (cache operations, ldtlb, sleep), which
    /// may halt the program: its gotos check s.halted first.
    bool callsHooks = false;

    bool contains(std::size_t position) const { return position >= first && position < end; }
};

/// The positions that the transfer at `position` goes to by a constant
/// displacement: the taken one, and for bt/s and bf/s the one after the
/// slot. Empty for any other word, and for a transfer whose slot is invalid
/// (its case throws).
std::vector<std::size_t> directTargets(std::span<const std::uint16_t> image, std::size_t position);

/// Scans the positions [first, end) of a page for its labels and hooks.
PageScope scanPage(std::span<const std::uint16_t> image, std::size_t first, std::size_t end);

/// Writes the case of one position and counts its outcome.
void translatePosition(std::ostream& part, std::ostream& dynamic, std::span<const std::uint16_t> image,
                       std::size_t position, CoverageCounters& counters, const PageScope& page = PageScope{});

/// The statements of the single instruction w at byte offset offset, as an
/// ordinary position or inside the case of the transfer that precedes it.
void emitInstruction(std::ostream& os, std::uint16_t w, std::uint32_t offset, bool inDelaySlot);

/// A line that stores T and the failing address, then raises message.
void emitThrowLine(std::ostream& os, std::uint32_t offset, std::string_view message);

} // namespace dm::translator
