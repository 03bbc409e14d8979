/*
 * Turns SH-4 memory moves and mova into C++ statements written to a stream. emitMove finds the
 * table row unless the caller passes one, and the row's operation decides whether emitMemoryMove
 * runs. There the row's form picks the address text, which load or store wraps in a bus access
 * built by readExpression or writeExpression. The functions share no state besides the stream, so
 * statement order in the generated code is the order of the writes here.
 */
#include "translator/sh4/emitters.hpp"

#include <stdexcept>

namespace dm::translator {

std::string readExpression(unsigned size, std::string_view address) {
    std::string text;
    switch (size) {
    case 1:
        text.append("static_cast<std::uint32_t>(static_cast<std::int8_t>(bus.read8(").append(address).append(")))");
        break;
    case 2:
        text.append("static_cast<std::uint32_t>(static_cast<std::int16_t>(bus.read16(").append(address).append(")))");
        break;
    default:
        text.append("bus.read32(").append(address).append(")");
        break;
    }
    return text;
}

std::string writeExpression(unsigned size, std::string_view address, std::string_view value) {
    std::string text;
    switch (size) {
    case 1:
        text.append("bus.write8(").append(address).append(", static_cast<std::uint8_t>(").append(value).append("))");
        break;
    case 2:
        text.append("bus.write16(").append(address).append(", static_cast<std::uint16_t>(").append(value).append("))");
        break;
    default:
        text.append("bus.write32(").append(address).append(", ").append(value).append(")");
        break;
    }
    return text;
}

std::string generalRegister(unsigned number) {
    return "r[" + std::to_string(number) + "]";
}

namespace {

std::string plusDisp(std::string_view base, unsigned disp) {
    return std::string(base) + " + " + std::to_string(disp) + "u";
}

unsigned accessSize(Operation operation) {
    return operation == Operation::movB ? 1u : operation == Operation::movW ? 2u : 4u;
}

// PC-relative forms that clear the two low bits of the offset first.
std::uint32_t longPcTarget(std::uint32_t offset, unsigned low8) {
    return (offset & ~3u) + low8 * 4u + 4u;
}

void load(std::ostream& os, unsigned destination, unsigned size, std::string_view address) {
    os << "    r[" << destination << "] = " << readExpression(size, address) << ";\n";
}

void store(std::ostream& os, unsigned size, std::string_view address, std::string_view value) {
    os << "    " << writeExpression(size, address, value) << ";\n";
}

void emitMemoryMove(std::ostream& os, const OpcodeEntry& entry, std::uint16_t w, std::uint32_t offset) {
    const Operands ops = splitOperands(w);
    const unsigned size = accessSize(entry.operation);
    // Displacements are unsigned and count operands, not bytes: 0xC5FF is a word move with 0xFF in
    // the low byte, so d8 = 255 * 2 = 510.
    const unsigned d4 = (w & 0xFu) * size;
    const unsigned d8 = (w & 0xFFu) * size;
    switch (entry.form) {
    case OperandForm::atRmRn:
        return load(os, ops.n, size, generalRegister(ops.m));
    case OperandForm::atRmIncRn:
        load(os, ops.n, size, generalRegister(ops.m));
        // With n == m the loaded value must survive, so the increment is left out. Otherwise it
        // follows the load, which needs the old address.
        if (ops.n != ops.m) os << "    r[" << ops.m << "] += " << size << "u;\n";
        return;
    case OperandForm::atR0RmRn:
        return load(os, ops.n, size, generalRegister(ops.m) + " + r[0]");
    case OperandForm::dispRmRn:
        return load(os, ops.n, 4, plusDisp(generalRegister(ops.m), d4));
    case OperandForm::dispRmR0:
        return load(os, 0, size, plusDisp(generalRegister(ops.m), d4));
    case OperandForm::dispGbrR0:
        return load(os, 0, size, plusDisp("s.gbr", d8));
    case OperandForm::wordDispPcRn:
        // The word form adds to the unmasked offset, unlike the long form below.
        return load(os, ops.n, 2, pcExpression(offset + ops.low8 * 2u + 4u));
    case OperandForm::longDispPcRn:
        return load(os, ops.n, 4, pcExpression(longPcTarget(offset, ops.low8)));
    case OperandForm::rmAtRn:
        return store(os, size, generalRegister(ops.n), generalRegister(ops.m));
    // The lowered address is kept in a local until the write is done. With n == m, as in 0x2114,
    // the stored value is therefore the register before the decrement.
    case OperandForm::rmAtDecRn:
        os << "    { const std::uint32_t a = r[" << ops.n << "] - " << size << "u; "
           << writeExpression(size, "a", generalRegister(ops.m)) << "; r[" << ops.n << "] = a; }\n";
        return;
    case OperandForm::rmAtR0Rn:
        return store(os, size, generalRegister(ops.n) + " + r[0]", generalRegister(ops.m));
    case OperandForm::rmDispRn:
        return store(os, 4, plusDisp(generalRegister(ops.n), d4), generalRegister(ops.m));
    // Here the base register sits in the m field although this is a store, and the source is fixed
    // to r[0]: 0x8121 writes to r[2] + 2.
    case OperandForm::r0DispRm:
        return store(os, size, plusDisp(generalRegister(ops.m), d4), "r[0]");
    case OperandForm::r0DispGbr:
        return store(os, size, plusDisp("s.gbr", d8), "r[0]");
    default:
        throw std::runtime_error("unsupported memory addressing mode");
    }
}

} // namespace

bool emitMove(std::ostream& os, std::uint16_t w, std::uint32_t offset) {
    const OpcodeEntry* entry = findOpcode(w);
    // A word without a table row gives false before anything is written.
    return entry && emitMove(os, *entry, w, offset);
}

bool emitMove(std::ostream& os, const OpcodeEntry& entry, std::uint16_t w, std::uint32_t offset) {
    switch (entry.operation) {
    case Operation::movB:
    case Operation::movW:
    case Operation::movL:
        emitMemoryMove(os, entry, w, offset);
        return true;
    // mova yields the address itself, so no bus access is emitted.
    case Operation::mova:
        os << "    r[0] = " << Pc{longPcTarget(offset, w & 0xFFu)} << ";\n";
        return true;
    default:
        return false;
    }
}

} // namespace dm::translator
