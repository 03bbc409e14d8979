/*
 * Turns decoded positions into the C++ text of switch cases. writeCase writes the head that the
 * frame asks for and calls writeCaseBody, which picks an emitter by the row's kind; ordinary
 * instructions end in emitInstruction, which tries a fixed chain of emitters until one writes the
 * word. countPosition is separate from the writing, so a position written in two forms can still
 * be counted once. Bad words in an image become generated code that throws when run, whereas
 * emitInstruction itself throws during translation.
 */
#include "translator/sh4/translate.hpp"

#include "translator/sh4/emitters.hpp"
#include "translator/sh4/line_template.hpp"

#include <stdexcept>

namespace dm::translator {

// T lives in a local of the page function, so it is stored back to the state before the throw. The
// message goes into a string literal unescaped and must hold no quotes or backslashes.
void emitThrowLine(std::ostream& os, std::uint32_t offset, std::string_view message) {
    os << "s.set_t(t); s.pc = " << Pc{offset} << "; throw std::runtime_error(\"" << message << "\");\n";
}

std::size_t pagePositions(Frame frame) { return frame == Frame::specified ? 128u : 256u; }

namespace {

// The simplest forms, which emitInstruction writes before the integer
// emitter is consulted.
const char* simpleText(std::uint16_t w, Operation operation) {
    if ((w & 0xF000u) == 0xE000u) return "$n = static_cast<std::uint32_t>($i);";
    if ((w & 0xF000u) == 0x7000u) return "$n += static_cast<std::uint32_t>($i);";
    if (w == 0x0008u) return "t = false;";
    if (w == 0x0018u) return "t = true;";
    if ((w & 0xF00Fu) == 0x3000u) return "t = $n == $m;";
    switch (operation) {
    case Operation::dt: return "t = --$n == 0;";
    case Operation::movt: return "$n = static_cast<std::uint32_t>(t);";
    // T takes the bit that the shift pushes out, so it must be read before the register changes.
    case Operation::shll: return "t = ($n & 0x80000000u) != 0;\n$n <<= 1;";
    case Operation::shlr: return "t = ($n & 1u) != 0;\n$n >>= 1;";
    case Operation::shll2: return "$n <<= 2;";
    case Operation::shll8: return "$n <<= 8;";
    case Operation::shll16: return "$n <<= 16;";
    case Operation::shlr2: return "$n >>= 2;";
    case Operation::shlr8: return "$n >>= 8;";
    case Operation::shlr16: return "$n >>= 16;";
    default: return nullptr;
    }
}

// Plain register-to-register forms, written last.
const char* registerText(std::uint16_t w) {
    // The mask drops the two register fields: 0x312C and 0x300C both select the addition, with n =
    // 1 and m = 2 in the first.
    switch (w & 0xF00Fu) {
    case 0x2009: return "$n &= $m;";
    case 0x200A: return "$n ^= $m;";
    case 0x200B: return "$n |= $m;";
    case 0x3008: return "$n -= $m;";
    case 0x300C: return "$n += $m;";
    case 0x6003: return "$n = $m;";
    default: return nullptr;
    }
}

// Transfers whose target is known only at run time; countPosition lists them in dynamic.tsv.
bool isRegisterIndirect(Operation operation) {
    switch (operation) {
    case Operation::braf:
    case Operation::bsrf:
    case Operation::jmp:
    case Operation::jsr:
    case Operation::rts:
    case Operation::rte:
        return true;
    default:
        return false;
    }
}

} // namespace

// The entry is dereferenced for a trap without a check, because a null entry belongs to the
// illegal kind alone.
void writeCaseBody(std::ostream& part, const PageRows& rows, std::size_t position, Frame frame) {
    const PositionRow& row = rows.row(position);
    const std::uint32_t offset = static_cast<std::uint32_t>(position * 2u);
    switch (row.kind) {
    case PositionKind::illegal: return emitThrowLine(part, offset, "illegal SH-4 instruction");
    case PositionKind::badSlot: return emitThrowLine(part, offset, "invalid SH-4 delay slot");
    case PositionKind::trap: return emitTrap(part, *row.entry, row.word, offset);
    case PositionKind::transfer: return emitTransfer(TransferContext{part, rows, position, frame});
    case PositionKind::instruction: return emitInstruction(part, row.entry, row.word, offset, false);
    }
}

void writeCase(std::ostream& part, const PageRows& rows, std::size_t position, Frame frame) {
    const std::uint32_t offset = static_cast<std::uint32_t>(position * 2u);
    // The label stands outside the block and uses the image-wide position, so a goto works even
    // where no case is written.
    if (frame == Frame::fast && rows.labelled(position)) part << "at_" << Dec{position} << ":\n";
    if (frame == Frame::specified || rows.entered(position)) {
        // Case numbers restart in each page: position 200 is case 72 in the specified frame and
        // case 200 in the fast one.
        part << "case " << Dec{position % pagePositions(frame)} << ": {\n";
    } else {
        // Not enterable from outside, so the block is reached by falling through or by its label.
        part << "{\n";
    }
    // The test precedes the body, so a stop at this offset leaves the instruction unexecuted, with
    // pc pointing at it.
    if (frame == Frame::specified) {
        part << "if (stop == " << Dec{offset} << "u) { s.pc = " << Pc{offset} << "; s.set_t(t); return; }\n";
    }
    writeCaseBody(part, rows, position, frame);
    part << "}\n";
}

void countPosition(std::ostream& dynamic, const PositionRow& row, std::size_t position, CoverageCounters& counters) {
    switch (row.kind) {
    // Returning here and for bad slots skips the increment at the end, which keeps the three
    // outcomes exclusive.
    case PositionKind::illegal: ++counters.illegal_encodings; return;
    case PositionKind::badSlot: ++counters.invalid_delay_slots; return;
    case PositionKind::transfer:
        if (isRegisterIndirect(row.entry->operation)) {
            ++counters.dynamic_transfer_positions;
            dynamic << Hex{static_cast<std::uint32_t>(position * 2u)} << '\t' << row.entry->mnemonic << '\n';
        }
        break;
    case PositionKind::trap:
    case PositionKind::instruction:
        break;
    }
    ++counters.translated_positions;
}

void translatePosition(std::ostream& part, std::ostream& dynamic, std::span<const std::uint16_t> image,
                       std::size_t position, CoverageCounters& counters) {
    // A page of one position still holds the row after it, if the image has one, so a transfer can
    // see its slot.
    const PageRows rows(image, position, position + 1);
    writeCase(part, rows, position, Frame::specified);
    countPosition(dynamic, rows.row(position), position, counters);
}

void emitInstruction(std::ostream& os, std::uint16_t w, std::uint32_t offset, bool inDelaySlot) {
    emitInstruction(os, findOpcode(w), w, offset, inDelaySlot);
}

// Order matters: each emitter that returns true ends the chain, and registerText is asked only
// after emitAlu has declined.
void emitInstruction(std::ostream& os, const OpcodeEntry* entry, std::uint16_t w, std::uint32_t offset,
                     bool inDelaySlot) {
    if (!entry) throw std::runtime_error("illegal instruction");
    if (inDelaySlot && !allowedInDelaySlot(entry, w)) throw std::runtime_error("instruction is illegal in a delay slot");
    if (entry->operation == Operation::nop) return;
    if (emitMove(os, *entry, w, offset)) return;
    if (emitFpu(os, *entry, w)) return;
    if (const char* text = simpleText(w, entry->operation)) return emitTemplate(os, text, w);
    if (emitAlu(os, *entry, w, offset)) return;
    if (const char* text = registerText(w)) return emitTemplate(os, text, w);
    // Reached when the table accepts the word but none of the emitters or templates covers it.
    throw std::runtime_error("unsupported instruction");
}

} // namespace dm::translator
