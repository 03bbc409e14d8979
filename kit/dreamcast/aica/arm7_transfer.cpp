// The ARM7's loads and stores: single words and bytes, halfwords and signed
// bytes, multiple registers, and the swap.
#include "dreamcast/aica/arm7.hpp"
#include "dreamcast/aica/arm7_shifter.hpp"

#include <bit>

namespace dm::dreamcast {

unsigned Arm7::singleTransfer(std::uint32_t op) {
    // Bits: 25 register offset, 24 pre-index, 23 up, 22 byte, 21 write-back
    // (with post-index: the T variant), 20 load.
    const unsigned rn = (op >> 16) & 15;
    const unsigned rd = (op >> 12) & 15;
    std::uint32_t offset;
    if ((op & 0x02000000) == 0) {
        offset = op & 0xFFF;
    } else {
        offset = arm7::shiftByImmediate(r_[op & 15], (op >> 5) & 3, (op >> 7) & 31, (cpsr_ & kFlagC) != 0).value;
    }
    const std::uint32_t base = r_[rn];
    const std::uint32_t moved = (op & 0x00800000) != 0 ? base + offset : base - offset;
    const bool pre = (op & 0x01000000) != 0;
    const std::uint32_t address = pre ? moved : base;
    // Post-indexing always writes the base back; the PC as base is never
    // written back.
    const bool writeBack = (!pre || (op & 0x00200000) != 0) && rn != 15;

    if ((op & 0x00100000) != 0) {
        std::uint32_t value;
        if ((op & 0x00400000) != 0) {
            value = load8(address);
        } else {
            // A word from an unaligned address comes rotated, its addressed
            // byte in the bottom.
            value = arm7::rotateRight(load32(address), (address & 3) * 8);
        }
        if (writeBack) r_[rn] = moved;
        write(rd, value); // loaded after the write-back: rd == rn keeps the value
        return rd == 15 ? 5 : 3;
    }
    // A stored PC is the instruction + 12.
    const std::uint32_t value = rd == 15 ? r_[15] + 4 : r_[rd];
    if ((op & 0x00400000) != 0) {
        store8(address, static_cast<std::uint8_t>(value));
    } else {
        store32(address, value);
    }
    if (writeBack) r_[rn] = moved;
    return 2;
}

unsigned Arm7::halfwordTransfer(std::uint32_t op) {
    // LDRH, STRH, LDRSB, LDRSH: bits 6:5 the kind (1 H, 2 SB, 3 SH), bit 22
    // an immediate offset split over bits 11:8 and 3:0.
    const unsigned kind = (op >> 5) & 3;
    const bool load = (op & 0x00100000) != 0;
    if (!load && kind != 1) return undefined(); // the doubleword forms came after ARMv4
    const unsigned rn = (op >> 16) & 15;
    const unsigned rd = (op >> 12) & 15;
    const std::uint32_t offset = (op & 0x00400000) != 0 ? ((op >> 4) & 0xF0) | (op & 0xF) : r_[op & 15];
    const std::uint32_t base = r_[rn];
    const std::uint32_t moved = (op & 0x00800000) != 0 ? base + offset : base - offset;
    const bool pre = (op & 0x01000000) != 0;
    const std::uint32_t address = pre ? moved : base;
    const bool writeBack = (!pre || (op & 0x00200000) != 0) && rn != 15;

    if (load) {
        std::uint32_t value;
        if (kind == 2 || (kind == 3 && (address & 1) != 0)) {
            // LDRSB, and LDRSH from an odd address, which the ARM7 reads as
            // a signed byte.
            value = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(load8(address))));
        } else if (kind == 3) {
            value = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(load16(address))));
        } else {
            // LDRH from an odd address: the halfword rotated by a byte.
            value = arm7::rotateRight(load16(address), (address & 1) * 8);
        }
        if (writeBack) r_[rn] = moved;
        write(rd, value);
        return rd == 15 ? 5 : 3;
    }
    const std::uint32_t value = rd == 15 ? r_[15] + 4 : r_[rd];
    store16(address, static_cast<std::uint16_t>(value));
    if (writeBack) r_[rn] = moved;
    return 2;
}

unsigned Arm7::blockTransfer(std::uint32_t op) {
    // LDM and STM: bits 24 pre, 23 up, 22 S, 21 write-back, 20 load; the
    // lowest register always goes to the lowest address.
    const unsigned rn = (op >> 16) & 15;
    const std::uint32_t list = op & 0xFFFF;
    if (list == 0) return 1; // this core's choice: nothing moves
    const bool load = (op & 0x00100000) != 0;
    const bool up = (op & 0x00800000) != 0;
    const bool pre = (op & 0x01000000) != 0;
    const bool userBank = (op & 0x00400000) != 0 && !(load && (list & 0x8000) != 0);
    const bool writeBack = (op & 0x00200000) != 0 && rn != 15;
    const auto count = static_cast<std::uint32_t>(std::popcount(list));
    const std::uint32_t base = r_[rn];
    const std::uint32_t last = up ? base + 4 * count : base - 4 * count;
    std::uint32_t address = up ? base : last;
    if (pre == up) address += 4; // IB, DA

    if (load) {
        if (writeBack) r_[rn] = last;
        for (unsigned n = 0; n < 16; ++n) {
            if ((list & (1u << n)) == 0) continue;
            const std::uint32_t value = load32(address);
            address += 4;
            if (userBank) {
                setUserReg(n, value);
            } else {
                write(n, value);
            }
        }
        if ((list & 0x8000) != 0) {
            // LDM with S and the PC in the list returns from an exception.
            if ((op & 0x00400000) != 0) restoreCpsr();
            return count + 4;
        }
        return count + 2;
    }
    bool first = true;
    for (unsigned n = 0; n < 16; ++n) {
        if ((list & (1u << n)) == 0) continue;
        std::uint32_t value = userBank ? userReg(n) : r_[n];
        if (n == 15) value = r_[15] + 4;
        store32(address, value);
        address += 4;
        // The base is written back after the first register went out: a
        // base lower in the list than that one is stored as written back.
        if (first && writeBack) r_[rn] = last;
        first = false;
    }
    return count + 1;
}

unsigned Arm7::swap(std::uint32_t op) {
    // SWP and SWPB rd, rm, [rn]: the load and the store without anything
    // between them.
    const std::uint32_t address = r_[(op >> 16) & 15];
    const std::uint32_t source = r_[op & 15];
    std::uint32_t value;
    if ((op & 0x00400000) != 0) {
        value = load8(address);
        store8(address, static_cast<std::uint8_t>(source));
    } else {
        value = arm7::rotateRight(load32(address), (address & 3) * 8);
        store32(address, source);
    }
    write((op >> 12) & 15, value);
    return 4;
}

} // namespace dm::dreamcast
