#pragma once
// The sound chip on its own, as the machine wires it: its scheduler, the
// system ASIC that takes its interrupt line, and what it plays kept here.
#include "dreamcast/aica/aica.hpp"
#include "dreamcast/holly/system_asic.hpp"
#include "dreamcast/scheduler.hpp"
#include "dreamcast/sh4/dmac.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace dm::dreamcast::test {

class AicaFixture : public ::testing::Test {
public:
    static constexpr std::uint32_t kSampleAt = 0x1000; ///< where the fixtures' samples go in sound RAM
    static constexpr std::uint32_t kMvol = 0x2800;
    static constexpr std::uint32_t kMslc = 0x280C;
    static constexpr std::uint32_t kEgReadback = 0x2810;
    static constexpr std::uint32_t kCaReadback = 0x2814;
    static constexpr std::uint32_t kArmReset = 0x2C00;
    static constexpr std::uint32_t kIstext = 0x104;

    AicaFixture()
        : dmac(bus), asic(dmac), aica(scheduler, asic, [this](const std::string& line) { log.push_back(line); }) {
        aica.setOutput([this](const std::int16_t* stereo, std::size_t frames) {
            out.insert(out.end(), stereo, stereo + frames * 2);
        });
        write(kMvol, 0xF);
    }

    std::uint32_t read(std::uint32_t offset) { return aica.read(offset, 4); }
    void write(std::uint32_t offset, std::uint32_t value) { aica.write(offset, 4, value); }
    void writeChannel(unsigned n, std::uint32_t reg, std::uint32_t value) { write(n * 0x80 + reg, value); }

    void putRam(std::uint32_t at, const void* bytes, std::size_t size) {
        std::memcpy(aica.soundRamBytes() + at, bytes, size);
    }
    void putPcm16(std::uint32_t at, const std::vector<std::int16_t>& samples) {
        putRam(at, samples.data(), samples.size() * 2);
    }

    /// Channel n set to play kSampleAt in `format` (PCMS) from sample 0 to
    /// `loopEnd`, looping from `loopStart` if `loop`, at the pitch's base
    /// rate, full level in the middle, the envelope at its fastest.
    void setUpChannel(unsigned n, unsigned format, std::uint32_t loopStart, std::uint32_t loopEnd, bool loop) {
        writeChannel(n, 0x00, (format << 7) | (loop ? 0x200u : 0u) | (kSampleAt >> 16));
        writeChannel(n, 0x04, kSampleAt & 0xFFFFu);
        writeChannel(n, 0x08, loopStart);
        writeChannel(n, 0x0C, loopEnd);
        writeChannel(n, 0x10, 0x1F);              // AR fastest, D1R and D2R hold
        writeChannel(n, 0x14, (0xFu << 10) | 0x1F); // KRS off, DL 0, RR fastest
        writeChannel(n, 0x18, 0);                 // OCT 0, FNS 0: one sample a sample
        writeChannel(n, 0x24, 0xF00);             // DISDL 0xF, DIPAN centre
        writeChannel(n, 0x28, 0);                 // TL 0
    }
    void keyOn(unsigned n) { writeChannel(n, 0x00, read(n * 0x80) | 0xC000u); }
    void keyOff(unsigned n) { writeChannel(n, 0x00, (read(n * 0x80) & ~0x4000u) | 0x8000u); }

    std::int16_t left(std::size_t frame) const { return out[frame * 2]; }
    std::int16_t right(std::size_t frame) const { return out[frame * 2 + 1]; }
    std::size_t frames() const { return out.size() / 2; }

    zr::sh4::Sh4Bus bus;
    Dmac dmac;
    SystemAsic asic;
    Scheduler scheduler;
    std::vector<std::string> log;
    Aica aica;
    std::vector<std::int16_t> out;
};

} // namespace dm::dreamcast::test
