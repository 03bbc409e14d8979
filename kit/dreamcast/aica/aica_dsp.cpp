/*
 * Runs an effects program over one audio sample at a time and serves the register window that
 * loads and inspects it. A write to the program area also finds again where the program ends,
 * which is where run() stops. Inputs for a sample are added up with send() first, run() then takes
 * them through its multiply-accumulate steps, and output() holds the results until the next run().
 * Delayed values stay where they are in TEMP and the ring buffer while dec_ shifts the addresses.
 */
#include "dreamcast/aica/aica_dsp.hpp"

#include <algorithm>
#include <cstring>

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kCoef = 0x3000;
constexpr std::uint32_t kMadrs = 0x3200;
constexpr std::uint32_t kMpro = 0x3400;
constexpr std::uint32_t kMproEnd = 0x3C00;
constexpr std::uint32_t kTemp = 0x4000;
constexpr std::uint32_t kMems = 0x4400;
constexpr std::uint32_t kMixs = 0x4500;
constexpr std::uint32_t kEfreg = 0x4580;
constexpr std::uint32_t kExts = 0x45C0;

// Shifting up and arithmetically back drops whatever lay above the field, so 0x1000 in 13 bits
// gives -4096. `bits` must be 1 to 32.
constexpr std::int32_t signExtend(std::int32_t value, unsigned bits) {
    const auto shift = 32 - bits;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << shift) >> shift;
}
constexpr std::int32_t clamp24(std::int64_t value) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -0x800000, 0x7FFFFF)); }

/// A 24-bit value kept as two words: its low `lowBits` bits, then the 16 above.
std::uint32_t splitRead(std::int32_t value, std::uint32_t half, unsigned lowBits) {
    const auto bits = static_cast<std::uint32_t>(value);
    return half == 0 ? bits & ((1u << lowBits) - 1) : (bits >> lowBits) & 0xFFFFu;
}
// Replaces one half and keeps the other, so a value can arrive in two writes in either order. With
// 8 low bits, writing 0xABCD to the upper half of 0x123456 gives 0xABCD56, sign-extended to a
// negative number.
std::int32_t splitWrite(std::int32_t old, std::uint32_t half, std::uint32_t value, unsigned lowBits) {
    auto bits = static_cast<std::uint32_t>(old);
    const std::uint32_t lowMask = (1u << lowBits) - 1;
    if (half == 0) {
        bits = (bits & ~lowMask) | (value & lowMask);
    } else {
        bits = (bits & lowMask) | ((value & 0xFFFFu) << lowBits);
    }
    return signExtend(static_cast<std::int32_t>(bits), lowBits + 16);
}

/// One step's fields, from its four 16-bit words.
struct Step {
    explicit Step(const std::uint16_t* w)
        : tra(w[0] >> 9 & 0x7F), twt(w[0] >> 8 & 1), twa(w[0] >> 1 & 0x7F), xsel(w[1] >> 15 & 1),
          ysel(w[1] >> 13 & 3), ira(w[1] >> 7 & 0x3F), iwt(w[1] >> 6 & 1), iwa(w[1] >> 1 & 0x1F),
          table(w[2] >> 15 & 1), mwt(w[2] >> 14 & 1), mrd(w[2] >> 13 & 1), ewt(w[2] >> 12 & 1),
          ewa(w[2] >> 8 & 0xF), adrl(w[2] >> 7 & 1), frcl(w[2] >> 6 & 1), shift(w[2] >> 4 & 3), yrl(w[2] >> 3 & 1),
          negb(w[2] >> 2 & 1), zero(w[2] >> 1 & 1), bsel(w[2] & 1), nofl(w[3] >> 15 & 1), masa(w[3] >> 9 & 0x1F),
          adreb(w[3] >> 8 & 1), nxadr(w[3] >> 7 & 1) {}
    unsigned tra, twt, twa, xsel, ysel, ira, iwt, iwa;
    unsigned table, mwt, mrd, ewt, ewa, adrl, frcl, shift, yrl, negb, zero, bsel;
    unsigned nofl, masa, adreb, nxadr;
};

} // namespace

// Below exponent 12 the bit after the sign is known to be its opposite, so it is masked off and
// unpack() puts it back. At 12 nothing is implied: 0x000100 becomes 0x6100 and unpacks to
// 0x000100. Zero packs to 0x6000, not to 0.
std::uint16_t AicaDsp::pack(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value) & 0xFFFFFFu;
    const std::uint32_t sign = bits >> 23 & 1;
    // The exponent counts the leading bits that repeat the sign, up to 12.
    std::uint32_t differ = (bits ^ (bits << 1)) & 0xFFFFFFu;
    unsigned exponent = 0;
    while (exponent < 12 && (differ & 0x800000u) == 0) {
        differ <<= 1;
        ++exponent;
    }
    const std::uint32_t shifted = exponent < 12 ? (bits << exponent) & 0x3FFFFFu : bits << 11;
    const std::uint32_t mantissa = (shifted >> 11) & 0x7FFu;
    return static_cast<std::uint16_t>(sign << 15 | exponent << 11 | mantissa);
}

// Rebuilds bits 23 and 22, then an arithmetic shift restores the repeated sign bits. Exponents 12
// to 15 all shift by 11 with bit 22 equal to the sign. A word of 0 has exponent 0 and so gives
// 0x400000.
std::int32_t AicaDsp::unpack(std::uint16_t word) {
    const std::uint32_t sign = word >> 15 & 1;
    unsigned exponent = word >> 11 & 0xF;
    std::uint32_t bits = static_cast<std::uint32_t>(word & 0x7FFu) << 11;
    if (exponent > 11) {
        exponent = 11;
        bits |= sign << 22;
    } else {
        bits |= (sign ^ 1) << 22;
    }
    bits |= sign << 23;
    return signExtend(static_cast<std::int32_t>(bits), 24) >> exponent;
}

void AicaDsp::write(std::uint32_t offset, std::uint32_t value) {
    const auto word = static_cast<std::uint16_t>(value);
    if (offset < kMadrs) {
        coef_[(offset - kCoef) / 4] = word;
    } else if (offset < kMpro) {
        // The range spans 128 words but there are 64 entries: writes past them are dropped, and
        // read() gives 0 there.
        if (offset - kMadrs < madrs_.size() * 4) madrs_[(offset - kMadrs) / 4] = word;
    } else if (offset < kMproEnd) {
        mpro_[(offset - kMpro) / 4] = word;
        findLastStep();
    } else if (offset >= kTemp && offset < kMems) {
        std::int32_t& t = temp_[(offset - kTemp) / 8];
        t = splitWrite(t, (offset >> 2) & 1, value, 8);
    } else if (offset >= kMems && offset < kMixs) {
        if (offset - kMems < mems_.size() * 8) {
            std::int32_t& m = mems_[(offset - kMems) / 8];
            m = splitWrite(m, (offset >> 2) & 1, value, 8);
        }
    }
    // MIXS, EFREG and EXTS are the chip's own: writes leave them.
}

std::uint32_t AicaDsp::read(std::uint32_t offset) const {
    if (offset < kMadrs) return coef_[(offset - kCoef) / 4];
    if (offset < kMpro) return offset - kMadrs < madrs_.size() * 4 ? madrs_[(offset - kMadrs) / 4] : 0;
    if (offset < kMproEnd) return mpro_[(offset - kMpro) / 4];
    if (offset >= kTemp && offset < kMems) return splitRead(temp_[(offset - kTemp) / 8], (offset >> 2) & 1, 8);
    if (offset >= kMems && offset < kMixs) {
        return offset - kMems < mems_.size() * 8 ? splitRead(mems_[(offset - kMems) / 8], (offset >> 2) & 1, 8) : 0;
    }
    if (offset >= kMixs && offset < kEfreg) return splitRead(mixs_[(offset - kMixs) / 8], (offset >> 2) & 1, 4);
    if (offset >= kEfreg && offset < kExts) return static_cast<std::uint32_t>(output((offset - kEfreg) / 4)) & 0xFFFFu;
    if (offset >= kExts && offset < kEnd) return static_cast<std::uint32_t>(exts_[(offset - kExts) / 4]) & 0xFFFFu;
    return 0;
}

void AicaDsp::setRingBuffer(std::uint32_t word) {
    // The length stays a power of two, which lets run() wrap addresses with a mask: a field of 2
    // gives 32K words.
    ringWords_ = (8u * 1024) << (word >> 13 & 3);
    ringStart_ = (word & 0xFFFu) << 10;
}

void AicaDsp::findLastStep() {
    lastStep_ = 0;
    // Searching from the end keeps empty steps between used ones; a program of zeros leaves
    // lastStep_ at 0.
    for (unsigned step = kSteps; step-- > 0;) {
        const std::uint16_t* w = &mpro_[step * 4];
        if ((w[0] | w[1] | w[2] | w[3]) != 0) {
            lastStep_ = step + 1;
            return;
        }
    }
}

void AicaDsp::run(std::int16_t cdLeft, std::int16_t cdRight, std::uint8_t* ram, std::uint32_t ramWords) {
    exts_ = {cdLeft, cdRight};
    efreg_.fill(0);
    std::int32_t acc = 0;      // 26 bits
    std::int32_t memory = 0;   // what the last memory read gave
    std::int32_t frc = 0;      // 13 bits
    std::int32_t yLatch = 0;   // 24 bits
    std::uint32_t adrs = 0;    // 12 bits
    for (unsigned n = 0; n < lastStep_; ++n) {
        const Step s(&mpro_[n * 4]);
        std::int32_t inputs = 0;
        if (s.ira < 0x20) {
            inputs = mems_[s.ira];
        } else if (s.ira < 0x30) {
            inputs = mixs_[s.ira - 0x20] << 4;
        } else if (s.ira < 0x32) {
            inputs = exts_[s.ira - 0x30] << 8;
        }
        inputs = signExtend(inputs, 24);
        // `memory` holds an earlier step's read, since this step's own access comes further down.
        // `inputs` was fetched before the MEMS write, so a step reading the entry it writes needs
        // the new value handed over.
        if (s.iwt) {
            mems_[s.iwa] = memory;
            if (s.ira == s.iwa) inputs = memory;
        }
        // A value written at address 5 is found at address 6 one sample later, because dec_ has
        // gone down by one.
        const std::int32_t tempIn = signExtend(temp_[(s.tra + dec_) & 0x7F], 24);
        std::int32_t b = s.zero ? 0 : s.bsel ? acc : tempIn;
        if (!s.zero && s.negb) b = -b;
        const std::int32_t x = s.xsel ? inputs : tempIn;
        std::int32_t y = 0;
        // The factor is later taken as signed 13 bits with 12 fraction bits: a COEF word of 0x8000
        // becomes 0x1000, which is -4096 and multiplies by -1.
        switch (s.ysel) {
        case 0: y = frc; break;
        case 1: y = coef_[n] >> 3; break;
        case 2: y = (yLatch >> 11) & 0x1FFF; break;
        default: y = (yLatch >> 4) & 0x0FFF; break;
        }
        // Latched after y was chosen, so this step still multiplies by the old latch.
        if (s.yrl) yLatch = inputs;
        std::int32_t shifted = 0;
        // This uses the accumulator as the previous step left it. With acc at 0x900000, modes 0
        // and 1 saturate to 0x7FFFFF, mode 2 wraps the doubled value to 0x200000 and mode 3 wraps
        // to -0x700000.
        switch (s.shift) {
        case 0: shifted = clamp24(acc); break;
        case 1: shifted = clamp24(std::int64_t{acc} * 2); break;
        case 2: shifted = signExtend(acc * 2, 24); break;
        default: shifted = signExtend(acc, 24); break;
        }
        // The accumulator is 26 bits wide: a sum past them wraps.
        const std::int64_t sum = ((std::int64_t{x} * signExtend(y, 13)) >> 12) + b;
        acc = signExtend(static_cast<std::int32_t>(sum & 0x3FFFFFF), 26);
        if (s.twt) temp_[(s.twa + dec_) & 0x7F] = shifted;
        if (s.frcl) frc = s.shift == 3 ? shifted & 0xFFF : (shifted >> 11) & 0x1FFF;
        // The ring buffer (or, through TABLE, a table anywhere in the first
        // 64K words past its start), read and written on odd steps only.
        if ((s.mrd || s.mwt) && (n & 1) != 0) {
            std::uint32_t address = madrs_[s.masa];
            if (!s.table) address += dec_;
            if (s.adreb) address += adrs & 0xFFF;
            if (s.nxadr) ++address;
            // Wrapping before the start is added keeps the offset within the buffer: with 8K
            // words, MADRS 0 and dec_ one below zero, it is 0x1FFF.
            address &= s.table ? 0xFFFFu : ringWords_ - 1;
            address = (address + ringStart_) & (ramWords - 1);
            std::uint8_t* at = ram + std::size_t{address} * 2;
            // With both bits set, the old word is read before it is replaced.
            if (s.mrd) {
                const auto word = static_cast<std::uint16_t>(at[0] | at[1] << 8);
                memory = s.nofl ? signExtend(word << 8, 24) : unpack(word);
            }
            if (s.mwt) {
                const auto word = s.nofl ? static_cast<std::uint16_t>(shifted >> 8) : pack(shifted);
                at[0] = static_cast<std::uint8_t>(word);
                at[1] = static_cast<std::uint8_t>(word >> 8);
            }
        }
        if (s.adrl) adrs = s.shift == 3 ? (static_cast<std::uint32_t>(shifted) >> 12) & 0xFFF
                                        : static_cast<std::uint32_t>(inputs >> 16) & 0xFFFF;
        if (s.ewt) efreg_[s.ewa] += shifted >> 8;
    }
    // The turn waits until the steps are done, so that they all share one dec_.
    --dec_;
    mixs_.fill(0);
}

} // namespace dm::dreamcast
