#include "translator/sh4/translate.hpp"

#include "translator/sh4/emitters.hpp"
#include "translator/sh4/line_template.hpp"
#include "translator/sh4/output_writer.hpp"

#include <stdexcept>

namespace dm::translator {

bool allowedInDelaySlot(const OpcodeEntry* entry, std::uint16_t w) {
    if (!entry || entry->delayed || entry->form == OperandForm::branch8) return false;
    if (entry->operation == Operation::trapa || entry->operation == Operation::mova) return false;
    if (entry->form == OperandForm::wordDispPcRn || entry->form == OperandForm::longDispPcRn) return false;
    const unsigned shape = w & 0xF0FFu;
    return shape != 0x400E && shape != 0x4007;  // ldc Rn,SR and ldc.l @Rn+,SR
}

void emitThrowLine(std::ostream& os, std::uint32_t offset, std::string_view message) {
    os << "s.set_t(t); s.pc = " << Pc{offset} << "; throw std::runtime_error(\"" << message << "\");\n";
}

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

bool slotIsValid(std::span<const std::uint16_t> image, std::size_t position) {
    const std::size_t slot = position + 1;
    return slot < image.size() && allowedInDelaySlot(findOpcode(image[slot]), image[slot]);
}

void writeCaseBody(std::ostream& part, std::ostream& dynamic, std::span<const std::uint16_t> image,
                   std::size_t position, CoverageCounters& counters, const PageScope& page) {
    const std::uint16_t w = image[position];
    const std::uint32_t offset = static_cast<std::uint32_t>(position * 2u);
    const OpcodeEntry* entry = findOpcode(w);
    if (!entry) {
        ++counters.illegal_encodings;
        emitThrowLine(part, offset, "illegal SH-4 instruction");
        return;
    }
    if (entry->operation == Operation::trapa || entry->operation == Operation::sleep) {
        emitTrap(part, *entry, w, offset);
        ++counters.translated_positions;
        return;
    }
    if (entry->delayed || entry->form == OperandForm::branch8) {
        if (entry->delayed && !slotIsValid(image, position)) {
            ++counters.invalid_delay_slots;
            emitThrowLine(part, offset, "invalid SH-4 delay slot");
            return;
        }
        emitTransfer(TransferContext{part, dynamic, image, position, counters, page}, *entry);
        ++counters.translated_positions;
        return;
    }
    emitInstruction(part, w, offset, false);
    ++counters.translated_positions;
}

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

} // namespace

std::vector<std::size_t> directTargets(std::span<const std::uint16_t> image, std::size_t position) {
    const std::uint16_t w = image[position];
    const OpcodeEntry* entry = findOpcode(w);
    if (!entry) return {};
    const Operands ops = splitOperands(w);
    // Displacements count words from the position after the slot (pc + 4).
    const auto at = [&](int displacement) { return position + 2u + static_cast<std::size_t>(displacement); };
    switch (entry->operation) {
    case Operation::bt:
    case Operation::bf:
        return {at(ops.imm8)};
    case Operation::btS:
    case Operation::bfS:
        if (!slotIsValid(image, position)) return {};
        return {at(ops.imm8), position + 2u};
    case Operation::bra:
    case Operation::bsr:
        if (!slotIsValid(image, position)) return {};
        return {at(ops.disp12)};
    default:
        return {};
    }
}

PageScope scanPage(std::span<const std::uint16_t> image, std::size_t first, std::size_t end) {
    PageScope page{first, end, std::vector<bool>(end - first, false), false};
    for (std::size_t position = first; position < end; ++position) {
        const OpcodeEntry* entry = findOpcode(image[position]);
        if (entry && callsHook(entry->operation)) page.callsHooks = true;
        for (const std::size_t target : directTargets(image, position)) {
            if (page.contains(target)) page.labelled[target - first] = true;
        }
    }
    return page;
}

void translatePosition(std::ostream& part, std::ostream& dynamic, std::span<const std::uint16_t> image,
                       std::size_t position, CoverageCounters& counters, const PageScope& page) {
    const std::uint32_t offset = static_cast<std::uint32_t>(position * 2u);
    if (page.contains(position) && page.labelled[position - page.first]) part << "at_" << Dec{position} << ":\n";
    part << "case " << Dec{position % kPagePositions} << ": {\n";
    part << "if (stop == " << Dec{offset} << "u) { s.pc = " << Pc{offset} << "; s.set_t(t); return; }\n";
    writeCaseBody(part, dynamic, image, position, counters, page);
    part << "}\n";
}

void emitInstruction(std::ostream& os, std::uint16_t w, std::uint32_t offset, bool inDelaySlot) {
    const OpcodeEntry* entry = findOpcode(w);
    if (!entry) throw std::runtime_error("illegal instruction");
    if (inDelaySlot && !allowedInDelaySlot(entry, w)) throw std::runtime_error("instruction is illegal in a delay slot");
    if (entry->operation == Operation::nop) return;
    if (emitMove(os, *entry, w, offset)) return;
    if (emitFpu(os, *entry, w)) return;
    if (const char* text = simpleText(w, entry->operation)) return emitTemplate(os, text, w);
    if (emitAlu(os, *entry, w, offset)) return;
    if (const char* text = registerText(w)) return emitTemplate(os, text, w);
    throw std::runtime_error("unsupported instruction");
}

} // namespace dm::translator
