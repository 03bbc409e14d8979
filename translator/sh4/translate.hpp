#pragma once
// Per-position translation: one switch case per word of the image.
#include "translator/sh4/opcode_table.hpp"
#include "translator/sh4/text_forms.hpp"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

namespace dm::translator {

/// Whether the row may stand in a delay slot (w is the slot word itself).
bool allowedInDelaySlot(const OpcodeEntry* entry, std::uint16_t w);

/// Writes the case of one position and counts its outcome.
void translatePosition(std::ostream& part, std::ostream& dynamic, std::span<const std::uint16_t> image,
                       std::size_t position, CoverageCounters& counters);

/// The statements of the single instruction w at byte offset offset, as an
/// ordinary position or inside the case of the transfer that precedes it.
void emitInstruction(std::ostream& os, std::uint16_t w, std::uint32_t offset, bool inDelaySlot);

/// A line that stores T and the failing address, then raises message.
void emitThrowLine(std::ostream& os, std::uint32_t offset, std::string_view message);

} // namespace dm::translator
