/*
 * Decodes a page's words into rows, then classifies each position and resolves its constant branch
 * destinations. The constructor does this in two passes: the first fills the word and table entry
 * of each row, the second derives kind, targets and labels. The split matters because a delayed
 * transfer is judged together with the word after it, so that row must already be decoded.
 */
#include "translator/sh4/page_rows.hpp"

#include <algorithm>

namespace dm::translator {

bool allowedInDelaySlot(const OpcodeEntry* entry, std::uint16_t w) {
    if (!entry || entry->delayed || entry->form == OperandForm::branch8) return false;
    if (entry->operation == Operation::trapa || entry->operation == Operation::mova) return false;
    if (entry->form == OperandForm::wordDispPcRn || entry->form == OperandForm::longDispPcRn) return false;
    // The mask drops the register nibble, so one comparison covers all sixteen registers: 0x4F0E
    // and 0x400E both give 0x400E.
    const unsigned shape = w & 0xF0FFu;
    return shape != 0x400E && shape != 0x4007;  // ldc Rn,SR and ldc.l @Rn+,SR
}

namespace {

bool callsHook(Operation operation) {
    switch (operation) {
    case Operation::pref:
    case Operation::ocbi:
    case Operation::ocbp:
    case Operation::ocbwb:
    case Operation::ldtlb:
    case Operation::sleep:
        return true;
    default:
        return false;
    }
}

PositionKind kindOf(const PositionRow& row, const PositionRow* slot) {
    const OpcodeEntry* entry = row.entry;
    if (!entry) return PositionKind::illegal;
    if (entry->operation == Operation::trapa || entry->operation == Operation::sleep) return PositionKind::trap;
    if (!entry->delayed && entry->form != OperandForm::branch8) return PositionKind::instruction;
    // A null slot means the image ends at the transfer, which counts as an invalid slot.
    if (entry->delayed && !(slot && allowedInDelaySlot(slot->entry, slot->word))) return PositionKind::badSlot;
    return PositionKind::transfer;
}

// The constant destinations of a transfer at `position`; displacements count
// words from the position after the slot (pc + 4).
void findTargets(PositionRow& row, std::size_t position) {
    const Operands ops = splitOperands(row.word);
    // A negative displacement wraps in the unsigned sum and comes out right: position 4 with -4
    // gives 2. A destination before the image wraps to a huge position, which contains() then
    // rejects.
    const auto at = [&](int displacement) { return position + 2u + static_cast<std::size_t>(displacement); };
    switch (row.entry->operation) {
    case Operation::bt:
    case Operation::bf:
        row.targets = {at(ops.imm8), 0};
        row.targetCount = 1;
        return;
    case Operation::btS:
    case Operation::bfS:
        row.targets = {at(ops.imm8), position + 2u};
        row.targetCount = 2;
        return;
    case Operation::bra:
    case Operation::bsr:
        row.targets = {at(ops.disp12), 0};
        row.targetCount = 1;
        return;
    default:
        return;
    }
}

} // namespace

PageRows::PageRows(std::span<const std::uint16_t> image, std::size_t first, std::size_t end,
                   const EntryPoints* entries)
    : first_(first), end_(end), entries_(entries), labelled_(end - first, false) {
    // One row past the page holds the slot of a transfer at end - 1. Its kind keeps the default,
    // since the second pass stops at end.
    const std::size_t rowsEnd = std::min(end + 1, image.size());
    rows_.resize(rowsEnd - first);
    for (std::size_t position = first; position < rowsEnd; ++position) {
        PositionRow& row = rows_[position - first];
        row.word = image[position];
        row.entry = findOpcode(row.word);
    }
    for (std::size_t position = first; position < end; ++position) {
        PositionRow& row = rows_[position - first];
        row.kind = kindOf(row, hasSlot(position) ? &rows_[position + 1 - first] : nullptr);
        if (row.entry && callsHook(row.entry->operation)) callsHooks_ = true;
        // A transfer with a bad slot stops here too, so it has no targets and labels nothing.
        if (row.kind != PositionKind::transfer) continue;
        findTargets(row, position);
        for (const std::size_t target : row.directTargets()) {
            if (contains(target)) labelled_[target - first] = true;
        }
    }
}

} // namespace dm::translator
