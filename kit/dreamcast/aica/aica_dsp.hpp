#pragma once
// The sound chip's effects processor: a program of up to 128 steps, run
// once a sample, that takes the channels' effect sends (MIXS, 16 inputs),
// the CD's two sides (EXTS) and its own registers (TEMP, a ring of 128 that
// turns by one each sample; MEMS, 32) and a ring buffer in sound RAM, and
// leaves 16 outputs (EFREG) that the mix takes at their own levels and pans.
// Its values are 24-bit fractions (a 16-bit sample shifted up by 8), its
// coefficients 13-bit, multiplied in 12 fraction bits.
//
// The registers as the SH-4 and the ARM7 see them (offsets in the chip's
// block): COEF 0x3000 (128, 13 bits in the top of 16), MADRS 0x3200 (64),
// MPRO 0x3400 (128 steps of four 16-bit words), TEMP 0x4000 (128) and MEMS
// 0x4400 (32), each value as its low 8 bits and then its high 16 bits, MIXS
// 0x4500 (16, its low 4 bits and high 16), EFREG 0x4580 (16) and EXTS 0x45C0
// (2), every 16-bit value in the low half of a word.
#include <algorithm>
#include <array>
#include <cstdint>

namespace dm::dreamcast {

class AicaDsp {
public:
    static constexpr std::uint32_t kFirst = 0x3000;
    static constexpr std::uint32_t kEnd = 0x45C8;
    static constexpr unsigned kSteps = 128;
    static constexpr unsigned kInputs = 16;
    static constexpr unsigned kOutputs = 16;

    static bool handles(std::uint32_t offset) { return offset >= kFirst && offset < kEnd; }

    void write(std::uint32_t offset, std::uint32_t value);
    std::uint32_t read(std::uint32_t offset) const;
    /// RBL and RBP (the common block's word at 0x2804): the ring buffer's
    /// length (8K to 64K words) and where it starts (in 1K words).
    void setRingBuffer(std::uint32_t word);

    /// Whether there is a program to run: without one the chip's effects are
    /// silent, and neither send() nor run() need be called.
    bool programmed() const { return lastStep_ != 0; }

    /// A channel's effect send, a 16-bit sample, added into input `input`.
    void send(unsigned input, std::int32_t sample) { mixs_[input & 15] += sample << 4; }
    /// One sample: the program's steps over this sample's inputs and the CD's
    /// sides; the outputs are then output(), and the inputs start again from 0.
    /// `ram` is sound RAM (`ramWords` 16-bit words, a power of two).
    void run(std::int16_t cdLeft, std::int16_t cdRight, std::uint8_t* ram, std::uint32_t ramWords);
    /// Output n as a 16-bit sample (its sum held within 16 bits).
    std::int32_t output(unsigned n) const { return std::clamp(efreg_[n], -32768, 32767); }

    /// The memory's 16-bit floating form of a 24-bit value, and back.
    static std::uint16_t pack(std::int32_t value);
    static std::int32_t unpack(std::uint16_t word);

private:
    void findLastStep();

    std::array<std::uint16_t, kSteps> coef_{};
    std::array<std::uint16_t, 64> madrs_{};
    std::array<std::uint16_t, kSteps * 4> mpro_{};
    std::array<std::int32_t, 128> temp_{};
    std::array<std::int32_t, 32> mems_{};
    std::array<std::int32_t, kInputs> mixs_{};
    std::array<std::int32_t, kOutputs> efreg_{};
    std::array<std::int32_t, 2> exts_{};
    unsigned lastStep_ = 0;     ///< one past the last step with a bit set
    std::uint32_t dec_ = 0;     ///< the rings' turn, one less each sample
    std::uint32_t ringWords_ = 8 * 1024;
    std::uint32_t ringStart_ = 0; ///< in words
};

} // namespace dm::dreamcast
