#pragma once
// The ARM7's barrel shifter and condition codes, shared by the data
// processing and the transfer instructions.
#include <array>
#include <cstdint>

namespace dm::dreamcast::arm7 {

inline std::uint32_t rotateRight(std::uint32_t value, unsigned amount) {
    amount &= 31;
    return amount == 0 ? value : (value >> amount) | (value << (32 - amount));
}

/// A shifted operand and the carry the shifter puts out (the C flag stays
/// as it was where the shifter gives none).
struct Shifted {
    std::uint32_t value;
    bool carry;
};

/// The shift in an instruction's bits 6:5 by an immediate amount (bits
/// 11:7): LSR #0 and ASR #0 stand for a shift by 32, ROR #0 for RRX.
inline Shifted shiftByImmediate(std::uint32_t value, unsigned type, unsigned amount, bool carry) {
    switch (type) {
    case 0: // LSL
        if (amount == 0) return {value, carry};
        return {value << amount, ((value >> (32 - amount)) & 1) != 0};
    case 1: // LSR
        if (amount == 0) return {0, (value >> 31) != 0};
        return {value >> amount, ((value >> (amount - 1)) & 1) != 0};
    case 2: // ASR
        if (amount == 0) {
            const bool sign = (value >> 31) != 0;
            return {sign ? 0xFFFFFFFFu : 0u, sign};
        }
        return {static_cast<std::uint32_t>(static_cast<std::int32_t>(value) >> amount),
                ((value >> (amount - 1)) & 1) != 0};
    default: // ROR, RRX
        if (amount == 0) return {(value >> 1) | (carry ? 0x80000000u : 0u), (value & 1) != 0};
        return {rotateRight(value, amount), ((value >> (amount - 1)) & 1) != 0};
    }
}

/// The same shift by a register's bottom byte: 0 leaves the value and the
/// carry; 32 and more shift everything out.
inline Shifted shiftByRegister(std::uint32_t value, unsigned type, unsigned amount, bool carry) {
    if (amount == 0) return {value, carry};
    switch (type) {
    case 0: // LSL
        if (amount < 32) return {value << amount, ((value >> (32 - amount)) & 1) != 0};
        return {0, amount == 32 && (value & 1) != 0};
    case 1: // LSR
        if (amount < 32) return {value >> amount, ((value >> (amount - 1)) & 1) != 0};
        return {0, amount == 32 && (value >> 31) != 0};
    case 2: // ASR
        if (amount < 32)
            return {static_cast<std::uint32_t>(static_cast<std::int32_t>(value) >> amount),
                    ((value >> (amount - 1)) & 1) != 0};
        return {(value >> 31) != 0 ? 0xFFFFFFFFu : 0u, (value >> 31) != 0};
    default: // ROR: a multiple of 32 leaves the value, with bit 31 as carry
        if ((amount & 31) == 0) return {value, (value >> 31) != 0};
        return {rotateRight(value, amount), ((value >> ((amount & 31) - 1)) & 1) != 0};
    }
}

/// For each condition (an instruction's top four bits), a bit for each
/// value of the flags N Z C V (CPSR's top four bits) under which it passes.
constexpr std::array<std::uint16_t, 16> makeConditions() {
    std::array<std::uint16_t, 16> table{};
    for (unsigned cond = 0; cond < 16; ++cond) {
        for (unsigned flags = 0; flags < 16; ++flags) {
            const bool n = (flags & 8) != 0, z = (flags & 4) != 0, c = (flags & 2) != 0, v = (flags & 1) != 0;
            bool pass = false;
            switch (cond) {
            case 0x0: pass = z; break;             // EQ
            case 0x1: pass = !z; break;            // NE
            case 0x2: pass = c; break;             // CS
            case 0x3: pass = !c; break;            // CC
            case 0x4: pass = n; break;             // MI
            case 0x5: pass = !n; break;            // PL
            case 0x6: pass = v; break;             // VS
            case 0x7: pass = !v; break;            // VC
            case 0x8: pass = c && !z; break;       // HI
            case 0x9: pass = !c || z; break;       // LS
            case 0xA: pass = n == v; break;        // GE
            case 0xB: pass = n != v; break;        // LT
            case 0xC: pass = !z && n == v; break;  // GT
            case 0xD: pass = z || n != v; break;   // LE
            case 0xE: pass = true; break;          // AL
            default: pass = false; break;          // NV: never, on ARMv4
            }
            if (pass) table[cond] = static_cast<std::uint16_t>(table[cond] | (1u << flags));
        }
    }
    return table;
}
inline constexpr std::array<std::uint16_t, 16> kConditions = makeConditions();

inline bool conditionPasses(std::uint32_t op, std::uint32_t cpsr) {
    return ((kConditions[op >> 28] >> (cpsr >> 28)) & 1) != 0;
}

} // namespace dm::dreamcast::arm7
