#include "translator/sh4/emitters.hpp"
#include "translator/sh4/translate.hpp"
#include "translator/sh4/text_forms.hpp"

#include <stdexcept>

namespace dm::translator {

// The generated call is skipped when no handler is installed. Otherwise it stores the pc and T
// first, so that the handler sees current state, and reloads t afterwards, because the handler may
// have changed it. args must be empty or start with a comma.
void emitHandlerCall(std::ostream& os, std::string_view handler, std::uint32_t offset, std::string_view args) {
    os << "    if (s." << handler << ") { s.pc = " << Pc{offset} << "; s.set_t(t); s." << handler << "(s" << args
       << "); t = s.t(); }\n";
}

// Picks the register from the opcode word; lowBits is the low digit that the calling operation
// expects (2 for stc, 3 for stcL, 14 for ldc, 7 for ldcL). An empty result means that there is no
// such register.
std::string controlRegisterName(std::uint16_t w, unsigned lowBits) {
    const unsigned shape = w & 0xF0FFu;
    // The encodings of sgr and dbr do not follow the low-digit pattern, so they are matched before
    // lowBits is checked.
    if (shape == 0x003A || shape == 0x4032) return "s.sgr";
    if (shape == 0x00FA || shape == 0x40F2 || shape == 0x40F6 || shape == 0x40FA) return "s.dbr";
    if ((w & 0xFu) != lowBits) return "";
    const unsigned m = (w >> 4) & 0xFu;
    // Bit 7 selects the banked registers. For w = 0x0192, m is 9 and the name is s.rbank[1].
    if (w & 0x80u) return "s.rbank[" + std::to_string(m & 7u) + "]";
    switch (m) {
    // Not a usable expression: the bare name is the mark by which readControl and writeControl
    // recognise SR.
    case 0: return "sr";
    case 1: return "s.gbr";
    case 2: return "s.vbr";
    case 3: return "s.ssr";
    case 4: return "s.spc";
    default: return "";
    }
}

namespace {

std::string controlRegisterOrFail(std::uint16_t w, unsigned lowBits) {
    std::string name = controlRegisterName(w, lowBits);
    if (name.empty()) throw std::runtime_error("unsupported control register");
    return name;
}

// Reading SR stores the live T first; writing SR reloads T from it.
std::string readControl(const std::string& name) {
    // The comma expression lets the store of T and the read of SR fit wherever a plain register
    // name would.
    return name == "sr" ? "(s.set_t(t), s.sr)" : name;
}

std::string writeControl(const std::string& name, std::string_view value) {
    if (name == "sr") return "s.set_sr(" + std::string(value) + "); t = s.t();";
    return name + " = " + std::string(value) + ";";
}

} // namespace

// Looks the word up itself, for callers without an entry; an unknown word gives false.
bool emitControlRegisterMove(std::ostream& os, std::uint16_t w) {
    const OpcodeEntry* entry = findOpcode(w);
    return entry && emitControlRegisterMove(os, *entry, w);
}

// Returns false without writing anything for operations other than the four moves, so callers can
// use it as a last attempt. An unknown register throws instead.
bool emitControlRegisterMove(std::ostream& os, const OpcodeEntry& entry, std::uint16_t w) {
    const std::string rn = generalRegister((w >> 8) & 0xFu);
    switch (entry.operation) {
    case Operation::stc:
        os << "    " << rn << " = " << readControl(controlRegisterOrFail(w, 2)) << ";\n";
        return true;
    // The register is lowered before the write, so the value lands at the new address.
    case Operation::stcL:
        os << "    { const std::uint32_t v = " << readControl(controlRegisterOrFail(w, 3)) << "; " << rn
           << " -= 4; bus.write32(" << rn << ", v); }\n";
        return true;
    case Operation::ldc:
        os << "    " << writeControl(controlRegisterOrFail(w, 14), rn) << "\n";
        return true;
    case Operation::ldcL:
        // The load uses the old address; the register moves on by 4 only afterwards.
        os << "    { const std::uint32_t v = bus.read32(" << rn << "); " << rn << " += 4; "
           << writeControl(controlRegisterOrFail(w, 7), "v") << " }\n";
        return true;
    default:
        return false;
    }
}

namespace {

// The destination text of a transfer at offset o.
void writeDestination(std::ostream& os, Operation operation, std::uint16_t w, std::uint32_t o) {
    const Operands ops = splitOperands(w);
    // Displacements count words from the instruction's offset plus 4: o = 0x10 with imm8 = 3 gives
    // 0x10 + 4 + 6 = 0x1A. The unsigned sum wraps modulo 2^32.
    const std::uint32_t short_ = o + 4u + 2u * static_cast<std::uint32_t>(ops.imm8);
    const auto conditional = [&](const char* condition, std::uint32_t notTaken) {
        os << condition << Pc{short_} << " : " << Pc{notTaken};
    };
    switch (operation) {
    case Operation::bt: return conditional("t ? ", o + 2u);
    case Operation::bf: return conditional("!t ? ", o + 2u);
    // The forms with a slot go on at o + 4 when not taken, since the slot at o + 2 has already
    // run.
    case Operation::btS: return conditional("t ? ", o + 4u);
    case Operation::bfS: return conditional("!t ? ", o + 4u);
    case Operation::bra:
    case Operation::bsr:
        os << Pc{o + 4u + 2u * static_cast<std::uint32_t>(ops.disp12)};
        return;
    case Operation::braf:
    case Operation::bsrf:
        os << Pc{o + 4u} << " + r[" << Dec{ops.n} << "]";
        return;
    case Operation::jmp:
    case Operation::jsr:
        os << "r[" << Dec{ops.n} << "]";
        return;
    case Operation::rts: os << "s.pr"; return;
    case Operation::rte: os << "s.spc"; return;
    default: throw std::runtime_error("unknown transfer at offset " + hexLiteral(o));
    }
}

// The slot is the next position. The caller must have checked that it exists, which emitTransfer
// does for delayed transfers.
void writeSlot(const TransferContext& context, std::uint32_t o) {
    const PositionRow& slot = context.rows.row(context.position + 1);
    emitInstruction(context.part, slot.entry, slot.word, o + 2u, true);
}

// The transfer sequence of the specified text: the destination is read
// first, then PR and SR are set, then the slot runs, and the page function
// returns to the runtime with the destination in s.pc.
void emitLeavingTransfer(const TransferContext& context, const OpcodeEntry& entry) {
    std::ostream& os = context.part;
    const std::uint32_t o = static_cast<std::uint32_t>(context.position * 2u);
    const Operation operation = entry.operation;
    // Kept in a local because the slot may overwrite the register, PR or SPC that the destination
    // comes from.
    os << "const std::uint32_t target = ";
    writeDestination(os, operation, context.rows.row(context.position).word, o);
    os << ";\n";
    if (operation == Operation::bsr || operation == Operation::bsrf || operation == Operation::jsr) {
        os << "s.pr = " << Pc{o + 4u} << ";\n";
    }
    // SR is restored before the slot is written, so the slot runs under the restored status.
    if (operation == Operation::rte) os << "s.set_sr(s.ssr); t = s.t();\n";
    if (entry.delayed) writeSlot(context, o);
    os << "s.pc = target; s.set_t(t); return;\n";
}

void writeLeave(std::ostream& os, std::uint32_t offset) {
    os << "s.pc = " << Pc{offset} << "; s.set_t(t); return;\n";
}

// Goes on to the position at byte offset `offset` from the branch at `from`:
// by goto to its label in the same page, or by leaving the page function. A
// page that calls a hook checks first whether the hook halted the program;
// a jump back (a loop) takes one from the budget and leaves when it is
// spent, so that the machine gets its turn (and its interrupts) in a loop
// that never leaves the page.
void writeJump(std::ostream& os, const PageRows& rows, std::uint32_t offset, std::uint32_t from) {
    const std::size_t position = offset / 2u;
    if (!rows.labelled(position)) return writeLeave(os, offset);
    const bool back = offset <= from;
    if (rows.callsHooks() || back) {
        os << "if (" << (rows.callsHooks() ? "s.halted" : "") << (rows.callsHooks() && back ? " || " : "")
           << (back ? "--s.budget <= 0" : "") << ") { ";
        writeLeave(os, offset);
        os << "}\n";
    }
    os << "goto at_" << Dec{position} << ";\n";
}

// bt, bf, bt/s, bf/s, bra, bsr in the fast frame: the destinations are
// constants of the page scan.
void emitDirectBranch(const TransferContext& context, const OpcodeEntry& entry) {
    std::ostream& os = context.part;
    const PositionRow& row = context.rows.row(context.position);
    const std::uint32_t o = static_cast<std::uint32_t>(context.position * 2u);
    const Operation operation = entry.operation;
    const bool conditional = operation != Operation::bra && operation != Operation::bsr;
    const std::uint32_t taken = static_cast<std::uint32_t>(row.targets[0] * 2u);
    const char* condition = operation == Operation::bt || operation == Operation::btS ? "t" : "!t";
    if (!entry.delayed) {
        os << "if (" << condition << ") {\n";
        writeJump(os, context.rows, taken, o);
        os << "}\n";
        return;  // not taken: the next case
    }
    if (conditional) os << "const bool taken = " << condition << ";\n";
    if (operation == Operation::bsr) os << "s.pr = " << Pc{o + 4u} << ";\n";
    writeSlot(context, o);
    if (!conditional) return writeJump(os, context.rows, taken, o);
    os << "if (taken) {\n";
    writeJump(os, context.rows, taken, o);
    os << "}\n";
    writeJump(os, context.rows, o + 4u, o);
}

} // namespace

// Entry point for branches, calls and returns. It throws for a word without an entry and for a
// delayed transfer whose slot lies beyond the image, before any text is written.
void emitTransfer(const TransferContext& context) {
    const PositionRow& row = context.rows.row(context.position);
    if (!row.entry) throw std::runtime_error("illegal instruction");
    const OpcodeEntry& entry = *row.entry;
    if (entry.delayed && !context.rows.hasSlot(context.position)) {
        throw std::runtime_error("delay slot outside the image");
    }
    if (context.frame == Frame::fast && row.targetCount != 0) return emitDirectBranch(context, entry);
    emitLeavingTransfer(context, entry);
}

// Unlike the optional handlers, a missing trap handler makes the generated code throw. The local t
// is not reloaded afterwards, since the page function returns at once.
void emitTrap(std::ostream& os, const OpcodeEntry& entry, std::uint16_t w, std::uint32_t offset) {
    const bool trapa = entry.operation == Operation::trapa;
    const char* handler = trapa ? "on_trapa" : "on_sleep";
    os << "s.set_t(t); s.pc = " << Pc{offset} << ";\n";
    os << "if (!s." << handler << ") throw std::runtime_error(\"missing SH-4 " << handler << " handler\");\n";
    os << "s." << handler << "(s";
    if (trapa) os << ", " << Hex{w & 0xFFu};
    os << ");\n";
    if (trapa) {
        // The handler must move s.pc; an unchanged value would run the same trap again.
        os << "if (s.pc == " << Pc{offset} << ") throw std::runtime_error(\"trap handler supplied no destination\");\n";
    } else {
        // An unchanged pc means that the handler chose no destination, so execution resumes at the
        // next instruction.
        os << "if (s.pc == " << Pc{offset} << ") s.pc += 2;\n";
    }
    os << "return;\n";
}

} // namespace dm::translator
