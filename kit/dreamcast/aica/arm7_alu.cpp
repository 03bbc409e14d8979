// The ARM7's data processing, multiplies and status register transfers.
#include "dreamcast/aica/arm7.hpp"
#include "dreamcast/aica/arm7_shifter.hpp"

namespace dm::dreamcast {

namespace {

constexpr std::uint32_t kArm7FlagsNZ = Arm7::kFlagN | Arm7::kFlagZ;
constexpr std::uint32_t kArm7Flags = 0xF0000000u;

std::uint32_t nzOf(std::uint32_t result) {
    return (result & Arm7::kFlagN) | (result == 0 ? Arm7::kFlagZ : 0u);
}

// a + b + carry, with the flags of the addition.
std::uint32_t addWithCarry(std::uint32_t a, std::uint32_t b, std::uint32_t carry, std::uint32_t& flags) {
    const std::uint64_t wide = std::uint64_t{a} + b + carry;
    const auto result = static_cast<std::uint32_t>(wide);
    flags = nzOf(result) | ((wide >> 32) != 0 ? Arm7::kFlagC : 0u) |
            ((~(a ^ b) & (a ^ result) & 0x80000000u) != 0 ? Arm7::kFlagV : 0u);
    return result;
}

} // namespace

unsigned Arm7::dataProcessing(std::uint32_t op) {
    const unsigned opcode = (op >> 21) & 15;
    const bool setFlags = (op & 0x00100000) != 0;
    const unsigned rd = (op >> 12) & 15;
    const bool carryIn = (cpsr_ & kFlagC) != 0;
    unsigned cycles = 1;
    std::uint32_t operand;
    bool shifterCarry = carryIn;
    std::uint32_t rn = r_[(op >> 16) & 15];
    if ((op & 0x02000000) != 0) {
        // An 8-bit immediate rotated right by twice bits 11:8.
        const unsigned rotate = (op >> 7) & 30;
        operand = arm7::rotateRight(op & 0xFF, rotate);
        if (rotate != 0) shifterCarry = (operand >> 31) != 0;
    } else if ((op & 0x10) == 0) {
        const arm7::Shifted s = arm7::shiftByImmediate(r_[op & 15], (op >> 5) & 3, (op >> 7) & 31, carryIn);
        operand = s.value;
        shifterCarry = s.carry;
    } else {
        // A shift by a register takes an extra cycle, during which the PC
        // moves on: r15 reads as the instruction + 12.
        ++cycles;
        const std::uint32_t rm = (op & 15) == 15 ? r_[15] + 4 : r_[op & 15];
        if (((op >> 16) & 15) == 15) rn += 4;
        const unsigned amount = r_[(op >> 8) & 15] & 0xFF;
        const arm7::Shifted s = arm7::shiftByRegister(rm, (op >> 5) & 3, amount, carryIn);
        operand = s.value;
        shifterCarry = s.carry;
    }

    std::uint32_t result = 0;
    std::uint32_t arithmetic = 0; // N Z C V of an arithmetic operation
    bool logical = true;
    bool writes = true;
    switch (opcode) {
    case 0x0: result = rn & operand; break;                                    // AND
    case 0x1: result = rn ^ operand; break;                                    // EOR
    case 0x2: result = addWithCarry(rn, ~operand, 1, arithmetic); logical = false; break;  // SUB
    case 0x3: result = addWithCarry(operand, ~rn, 1, arithmetic); logical = false; break;  // RSB
    case 0x4: result = addWithCarry(rn, operand, 0, arithmetic); logical = false; break;   // ADD
    case 0x5: result = addWithCarry(rn, operand, carryIn, arithmetic); logical = false; break; // ADC
    case 0x6: result = addWithCarry(rn, ~operand, carryIn, arithmetic); logical = false; break; // SBC
    case 0x7: result = addWithCarry(operand, ~rn, carryIn, arithmetic); logical = false; break; // RSC
    case 0x8: result = rn & operand; writes = false; break;                    // TST
    case 0x9: result = rn ^ operand; writes = false; break;                    // TEQ
    case 0xA: addWithCarry(rn, ~operand, 1, arithmetic); logical = false; writes = false; break; // CMP
    case 0xB: addWithCarry(rn, operand, 0, arithmetic); logical = false; writes = false; break;  // CMN
    case 0xC: result = rn | operand; break;                                    // ORR
    case 0xD: result = operand; break;                                         // MOV
    case 0xE: result = rn & ~operand; break;                                   // BIC
    default: result = ~operand; break;                                         // MVN
    }

    if (writes) {
        r_[rd] = result;
        if (rd == 15) {
            pc_ = result & ~3u;
            // With S, writing the PC returns from an exception: the SPSR
            // comes back into the CPSR instead of the flags being set.
            if (setFlags) restoreCpsr();
            return cycles + 2;
        }
    }
    if (setFlags) {
        if (logical) {
            cpsr_ = (cpsr_ & ~(kArm7FlagsNZ | kFlagC)) | nzOf(result) | (shifterCarry ? kFlagC : 0u);
        } else {
            cpsr_ = (cpsr_ & ~kArm7Flags) | arithmetic;
        }
    }
    return cycles;
}

unsigned Arm7::multiply(std::uint32_t op) {
    // MUL rd, rm, rs and MLA rd, rm, rs, rn: rd in bits 19:16, rn in 15:12.
    const unsigned rd = (op >> 16) & 15;
    std::uint32_t result = r_[op & 15] * r_[(op >> 8) & 15];
    unsigned cycles = 2;
    if ((op & 0x00200000) != 0) {
        result += r_[(op >> 12) & 15];
        ++cycles;
    }
    write(rd, result);
    if ((op & 0x00100000) != 0) cpsr_ = (cpsr_ & ~kArm7FlagsNZ) | nzOf(result);
    return cycles;
}

unsigned Arm7::multiplyLong(std::uint32_t op) {
    // UMULL, UMLAL, SMULL, SMLAL: rdHi in bits 19:16, rdLo in 15:12; bit 22
    // signed, bit 21 accumulate.
    const unsigned hi = (op >> 16) & 15;
    const unsigned lo = (op >> 12) & 15;
    const std::uint32_t a = r_[op & 15];
    const std::uint32_t b = r_[(op >> 8) & 15];
    std::uint64_t result;
    if ((op & 0x00400000) != 0) {
        result = static_cast<std::uint64_t>(std::int64_t{static_cast<std::int32_t>(a)} *
                                            std::int64_t{static_cast<std::int32_t>(b)});
    } else {
        result = std::uint64_t{a} * b;
    }
    unsigned cycles = 3;
    if ((op & 0x00200000) != 0) {
        result += (std::uint64_t{r_[hi]} << 32) | r_[lo];
        ++cycles;
    }
    write(lo, static_cast<std::uint32_t>(result));
    write(hi, static_cast<std::uint32_t>(result >> 32));
    if ((op & 0x00100000) != 0) {
        cpsr_ = (cpsr_ & ~kArm7FlagsNZ) | (static_cast<std::uint32_t>(result >> 32) & kFlagN) | (result == 0 ? kFlagZ : 0u);
    }
    return cycles;
}

unsigned Arm7::statusRegister(std::uint32_t op) {
    const bool useSpsr = (op & 0x00400000) != 0;
    if ((op & 0x00200000) == 0) {
        // MRS rd, CPSR or SPSR.
        if ((op & 0x02000000) != 0 || (op & 0x000F0FFF) != 0x000F0000) return undefined();
        write((op >> 12) & 15, useSpsr ? spsr() : cpsr_);
        return 1;
    }
    // MSR: bits 19:16 choose the fields written (control, extension,
    // status, flags, a byte each).
    std::uint32_t value;
    if ((op & 0x02000000) != 0) {
        value = arm7::rotateRight(op & 0xFF, (op >> 7) & 30);
    } else {
        if ((op & 0xFF0) != 0) return undefined();
        value = r_[op & 15];
    }
    std::uint32_t mask = 0;
    if ((op & 0x00010000) != 0) mask |= 0x000000FFu;
    if ((op & 0x00020000) != 0) mask |= 0x0000FF00u;
    if ((op & 0x00040000) != 0) mask |= 0x00FF0000u;
    if ((op & 0x00080000) != 0) mask |= 0xFF000000u;
    if (useSpsr) {
        if (bank_ != 0) spsr_[bank_] = (spsr_[bank_] & ~mask) | (value & mask);
        return 1;
    }
    // User mode may only change the flags.
    if ((cpsr_ & 0x1F) == kModeUser) mask &= 0xFF000000u;
    setCpsr((cpsr_ & ~mask) | (value & mask));
    return 1;
}

} // namespace dm::dreamcast
