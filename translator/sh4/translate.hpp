#pragma once
// Per-position translation: one switch case per word of the image, in either
// of the two forms that the translator writes.
#include "translator/sh4/opcode_table.hpp"
#include "translator/sh4/page_rows.hpp"
#include "translator/sh4/text_forms.hpp"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

namespace dm::translator {

/// The two forms of a translation share every instruction's text and differ
/// only in the frame around it: pages, case heads and transfers.
enum class Frame : std::uint8_t {
    /// The text that every runtime accepts: pages of 128 positions, a stop
    /// test at the head of every case, every transfer through s.pc and a
    /// return.
    specified,
    /// The kit's form for speed: pages of 256 positions; no stop tests (the
    /// kit runs the specified text where a run must stop exactly); a branch
    /// by a constant displacement to a position of its own page is a goto to
    /// that case's label, and bt and bf fall through when not taken. Only
    /// the positions that the page's rows say are entered have a case; a
    /// block from any other position runs through the kit's
    /// runFromNonEntry, over the specified text.
    fast,
};

/// Positions per page function in a frame.
std::size_t pagePositions(Frame frame);

/// Writes what the case of one position of `rows` does, after its head (its
/// label and, in the specified frame, its stop test).
void writeCaseBody(std::ostream& part, const PageRows& rows, std::size_t position, Frame frame);

/// Writes the case of one position of `rows` in the given frame.
void writeCase(std::ostream& part, const PageRows& rows, std::size_t position, Frame frame);

/// Counts the outcome of one position and, for a register-indirect transfer,
/// writes its dynamic.tsv row. Each position is counted once, whatever
/// forms are written.
void countPosition(std::ostream& dynamic, const PositionRow& row, std::size_t position, CoverageCounters& counters);

/// Writes the specified case of one position and counts its outcome.
void translatePosition(std::ostream& part, std::ostream& dynamic, std::span<const std::uint16_t> image,
                       std::size_t position, CoverageCounters& counters);

/// The statements of the single instruction w at byte offset offset, as an
/// ordinary position or inside the case of the transfer that precedes it.
void emitInstruction(std::ostream& os, std::uint16_t w, std::uint32_t offset, bool inDelaySlot);
/// The same for a word already looked up (entry is null for an illegal one).
void emitInstruction(std::ostream& os, const OpcodeEntry* entry, std::uint16_t w, std::uint32_t offset,
                     bool inDelaySlot);

/// A line that stores T and the failing address, then raises message.
void emitThrowLine(std::ostream& os, std::uint32_t offset, std::string_view message);

} // namespace dm::translator
