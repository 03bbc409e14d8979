// The sound chip in the machine, as a program reaches it: its registers at
// 0x00700000 and sound RAM at 0x00800000 (through the P2 mirror KallistiOS
// uses), the ARM7 released through ARMRST, G2 DMA at 0x005F7800 ending with
// ISTNRM bit 15, its interrupt on ISTEXT bit 1, and the host taking 44.1 kHz
// stereo batch by batch as the machine's clock runs.
#include "dreamcast/machine.hpp"

#include "dreamcast/gdrom/disc.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kRegisters = 0xA0700000u;
constexpr std::uint32_t kSoundRam = 0xA0800000u;
constexpr std::uint32_t kArmReset = kRegisters + 0x2C00;
constexpr std::uint32_t kMcieb = kRegisters + 0x28B4;
constexpr std::uint32_t kMcire = kRegisters + 0x28BC;
constexpr std::uint32_t kIstnrm = 0xA05F6900u;
constexpr std::uint32_t kIstext = 0xA05F6904u;
constexpr std::uint32_t kG2 = 0xA05F7800u;
constexpr std::uint32_t kTstr = 0xFFD80004u;
constexpr std::uint32_t kTcor2 = 0xFFD80020u;
constexpr std::uint32_t kTcnt2 = 0xFFD80024u;
constexpr std::uint32_t kTcr2 = 0xFFD80028u;

class AicaMachineTest : public ::testing::Test {
protected:
    AicaMachineTest()
        : machine(
              [this] {
                  MachineHost host;
                  host.serial = [](std::uint8_t) {};
                  host.log = [this](const std::string& line) { log.push_back(line); };
                  host.stopRequested = [] { return false; };
                  host.vblank = [] { return true; };
                  host.audio = [this](const std::int16_t* stereo, std::size_t frames) {
                      sound.insert(sound.end(), stereo, stereo + frames * 2);
                      ++batches;
                  };
                  return host;
              }(),
              TimeMode::Deterministic, disc) {
        std::vector<std::uint8_t> ip(0x8000, 0);
        std::memcpy(ip.data(), "SEGA SEGAKATANA SEGA ENTERPRISES", 32);
        const std::vector<std::uint8_t> code = {0x09, 0x00, 0x09, 0x00, 0x0B, 0x00, 0x09, 0x00}; // nop, nop, rts, nop
        machine.boot({ip, code});
        // TMU2 as a free-running clock at Pck/4.
        bus().write32(kTcor2, 0xFFFFFFFFu);
        bus().write32(kTcnt2, 0xFFFFFFFFu);
        bus().write16(kTcr2, 0);
        bus().write8(kTstr, static_cast<std::uint8_t>(bus().read8(kTstr) | 4u));
    }

    zr::sh4::Sh4Bus& bus() { return machine.bus(); }
    /// The CPU runs every block the machine armed until `ms` have passed.
    void runFor(unsigned ms) {
        const std::uint64_t counts = std::uint64_t{ms} * (kPeripheralHz / 4) / 1000;
        const std::uint32_t start = bus().read32(kTcnt2);
        while (start - bus().read32(kTcnt2) < counts) {
            machine.cpu().budget = 0;
            machine.between(machine.cpu());
        }
    }

    NoDisc disc;
    std::vector<std::string> log;
    std::vector<std::int16_t> sound;
    unsigned batches = 0;
    Machine machine;
};

TEST_F(AicaMachineTest, TheHostGetsEverySampleInBatchesAsTheClockRuns) {
    runFor(100);
    EXPECT_NEAR(static_cast<double>(sound.size()) / 2, 4410.0, 64.0);
    EXPECT_EQ(sound.size() / 2, machine.soundSamples());
    EXPECT_GT(batches, 100u) << "small batches, not one at the end";
}

TEST_F(AicaMachineTest, AnArmProgramWrittenBySh4RunsOnceResetIsReleased) {
    const std::uint32_t program[] = {0xE3A03042 /* mov r3, #0x42 */, 0xE3A04CFF /* mov r4, #0xFF00 */,
                                     0xE5843000 /* str r3, [r4] */, 0xEAFFFFFE /* b . */};
    for (std::uint32_t i = 0; i < 4; ++i) bus().write32(kSoundRam + i * 4, program[i]);
    EXPECT_EQ(bus().read32(kArmReset) & 1u, 1u) << "held in reset from the start";
    runFor(2);
    EXPECT_EQ(bus().read32(kSoundRam + 0xFF00), 0u);
    bus().write32(kArmReset, 0);
    runFor(2);
    EXPECT_EQ(bus().read32(kSoundRam + 0xFF00), 0x42u);
    EXPECT_EQ(bus().read32(kSoundRam + 0x00600000u + 0xFF00), 0x42u) << "sound RAM repeats every 2 MiB";
    EXPECT_TRUE(log.empty());
}

TEST_F(AicaMachineTest, G2DmaFillsSoundRamAndRaisesItsEvent) {
    constexpr std::uint32_t kFrom = 0x8C100000u;
    for (std::uint32_t i = 0; i < 64; i += 4) bus().write32(kFrom + i, 0xC0DE0000u + i);
    bus().write32(kIstnrm, 1u << 15);
    bus().write32(kG2 + 0x00, 0x00800200u);
    bus().write32(kG2 + 0x04, kFrom & 0x1FFFFFFFu);
    bus().write32(kG2 + 0x08, 64u | 0x80000000u);
    bus().write32(kG2 + 0x0C, 0);
    bus().write32(kG2 + 0x10, 0);
    bus().write32(kG2 + 0x14, 1);
    bus().write32(kG2 + 0x18, 1);
    runFor(1);
    for (std::uint32_t i = 0; i < 64; i += 4) EXPECT_EQ(bus().read32(kSoundRam + 0x200 + i), 0xC0DE0000u + i);
    EXPECT_EQ(bus().read32(kIstnrm) & (1u << 15), 1u << 15);
    EXPECT_EQ(bus().read32(kG2 + 0x18), 0u);
}

TEST_F(AicaMachineTest, TheChipsInterruptIsTheAsicsExternalLineOne) {
    bus().write32(kMcire, 0x7FF);
    bus().write32(kRegisters + 0x2890, 256 - 10); // timer A, ten samples
    bus().write32(kMcieb, 0x40);
    runFor(2);
    EXPECT_EQ(bus().read32(kIstext) & 2u, 2u);
    bus().write32(kMcire, 0x40);
    EXPECT_EQ(bus().read32(kIstext) & 2u, 0u);
}

} // namespace
} // namespace dm::dreamcast
