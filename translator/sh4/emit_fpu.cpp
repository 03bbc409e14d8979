/*
 * Writes the C++ text for floating-point instructions and for moves between general and system
 * registers. Arithmetic is not spelled out here: the text calls runtime functions with s and the
 * register fields, so it is the same whatever mode the FPU is in. emitFpu tries the two name
 * lookups first, then the operations with their own call shape, and ends with the system register
 * moves. A false result means that nothing was written.
 */
#include "translator/sh4/emitters.hpp"

#include <stdexcept>

namespace dm::translator {

namespace {

constexpr std::string_view kFpu = "zr::sh4::fpu::";

// Name of the runtime function for the one-field operations, or nullptr.
const char* singleFieldFunction(Operation operation) {
    switch (operation) {
    case Operation::fabs: return "abs";
    case Operation::fneg: return "neg";
    case Operation::fsqrt: return "sqrt";
    case Operation::fsrra: return "srra";
    case Operation::fldi0: return "ldi0";
    case Operation::fldi1: return "ldi1";
    case Operation::flds: return "lds";
    case Operation::fsts: return "sts";
    case Operation::float_: return "float_from_fpul";
    case Operation::ftrc: return "trc";
    case Operation::fcnvsd: return "cnvsd";
    case Operation::fcnvds: return "cnvds";
    case Operation::fsca: return "sca";
    case Operation::fipr: return "ipr";
    case Operation::ftrv: return "trv";
    default: return nullptr;
    }
}

// Names a value of the runtime's Arith enumeration, not a function, since all four operations
// share one call. nullptr sends emitFpu on to its next case.
const char* arithmeticName(Operation operation) {
    switch (operation) {
    case Operation::fadd: return "add";
    case Operation::fsub: return "sub";
    case Operation::fmul: return "mul";
    case Operation::fdiv: return "div";
    default: return nullptr;
    }
}

// fmov and fmov.s: the form is told by the low four bits.
void emitFmov(std::ostream& os, std::uint16_t w, const Operands& ops) {
    const char* name = nullptr;
    // Only the register-to-register form touches no memory, so it alone drops the bus argument.
    bool withBus = true;
    // For example, 0xF12C ends in C and gives mov_rr(s, 1, 2), while 0xF128 ends in 8 and gives
    // mov_load(s, bus, 1, 2).
    switch (w & 0xFu) {
    case 0xC: name = "mov_rr"; withBus = false; break;
    case 0x8: name = "mov_load"; break;
    case 0x9: name = "mov_load_post"; break;
    case 0x6: name = "mov_load_idx"; break;
    case 0xA: name = "mov_store"; break;
    case 0xB: name = "mov_store_pre"; break;
    case 0x7: name = "mov_store_idx"; break;
    default: throw std::runtime_error("unsupported fmov form");
    }
    os << "    " << kFpu << name << (withBus ? "(s, bus, " : "(s, ") << ops.n << ", " << ops.m << ");\n";
}

// Maps the register number in the opcode's m field to a member of s. The numbers have gaps, and
// those without a register throw.
std::string_view systemRegister(unsigned m) {
    switch (m) {
    case 0: return "mach";
    case 1: return "macl";
    case 2: return "pr";
    case 5: return "fpul";
    case 6: return "fpscr";
    default: throw std::runtime_error("unsupported system register");
    }
}

// FPSCR is written through the runtime so that it sees mode changes.
std::string systemRegisterAssignment(std::string_view name, std::string_view value) {
    if (name == "fpscr") return "s.set_fpscr(" + std::string(value) + ")";
    return "s." + std::string(name) + " = " + std::string(value);
}

// In all four moves ops.n is the general register and ops.m selects the system register, whichever
// way the value travels.
bool emitSystemRegisterMove(std::ostream& os, Operation operation, const Operands& ops) {
    switch (operation) {
    case Operation::lds:
        os << "    " << systemRegisterAssignment(systemRegister(ops.m), generalRegister(ops.n)) << ";\n";
        return true;
    case Operation::sts:
        // Reading needs no special case for fpscr; only writes go through a function.
        os << "    r[" << ops.n << "] = s." << systemRegister(ops.m) << ";\n";
        return true;
    case Operation::ldsL:
        // The load takes place before the increment, so it uses the old address. The value waits
        // in v until the register has moved on.
        os << "    { const std::uint32_t v = bus.read32(r[" << ops.n << "]); r[" << ops.n << "] += 4; "
           << systemRegisterAssignment(systemRegister(ops.m), "v") << "; }\n";
        return true;
    case Operation::stsL:
        // The decrement comes first here, so the value is written at the lowered address.
        os << "    { const std::uint32_t v = s." << systemRegister(ops.m) << "; r[" << ops.n << "] -= 4; bus.write32(r["
           << ops.n << "], v); }\n";
        return true;
    default:
        return false;
    }
}

} // namespace

// For callers that have only the word; an unknown word gives false.
bool emitFpu(std::ostream& os, std::uint16_t w) {
    const OpcodeEntry* entry = findOpcode(w);
    return entry && emitFpu(os, *entry, w);
}

// The entry must belong to w, because the operation is taken from one and the operands from the
// other.
bool emitFpu(std::ostream& os, const OpcodeEntry& entry, std::uint16_t w) {
    const Operands ops = splitOperands(w);
    const Operation operation = entry.operation;
    if (const char* name = singleFieldFunction(operation)) {
        // Passes the n field undivided. In fipr this field holds both vector numbers, so the
        // runtime function has to split it.
        os << "    " << kFpu << name << "(s, " << ops.n << ");\n";
        return true;
    }
    if (const char* name = arithmeticName(operation)) {
        os << "    " << kFpu << "arith(s, " << kFpu << "Arith::" << name << ", " << ops.n << ", " << ops.m << ");\n";
        return true;
    }
    switch (operation) {
    case Operation::fcmpEq:
    case Operation::fcmpGt:
        // The result goes into the local t and not into s, like the T bit of the integer
        // instructions.
        os << "    t = " << kFpu << (operation == Operation::fcmpEq ? "cmp_eq(s, " : "cmp_gt(s, ") << ops.n << ", "
           << ops.m << ");\n";
        return true;
    case Operation::fmac:
        os << "    " << kFpu << "mac(s, " << ops.n << ", " << ops.m << ");\n";
        return true;
    case Operation::frchg:
        os << "    " << kFpu << "rchg(s);\n";
        return true;
    case Operation::fschg:
        os << "    " << kFpu << "schg(s);\n";
        return true;
    case Operation::fmov:
    case Operation::fmovS:
        emitFmov(os, w, ops);
        return true;
    default:
        // Reached by each operation not handled above; anything but lds, sts and their memory
        // forms gives false.
        return emitSystemRegisterMove(os, operation, ops);
    }
}

} // namespace dm::translator
