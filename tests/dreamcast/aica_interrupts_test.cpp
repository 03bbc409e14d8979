// The sound chip's timers and interrupts as KallistiOS's driver uses them
// (sound/arm/aica.c, crt0.s): timer A loaded with 256 - 10 overflows every
// ten samples; SCILV0-2 = 0x18, 0x50, 0x08 make timer A level 2 in the L
// register; the SH-4 side's MCIEB/MCIPD drive the system ASIC's AICA line.
#include "aica_fixture.hpp"

namespace dm::dreamcast {
namespace {

// Timers B and C follow at 4-byte steps, so the tests reach them as kTimerA + 4 * timer. Bits 8
// and up hold the prescale, bits 0-7 the running count.
constexpr std::uint32_t kTimerA = 0x2890;
constexpr std::uint32_t kScieb = 0x289C;
constexpr std::uint32_t kScipd = 0x28A0;
// Write one to clear: each set bit drops that pending bit, and 0x7FF clears all eleven sources.
constexpr std::uint32_t kScire = 0x28A4;
// First of three registers, 4 bytes apart. A source's level is read down them: its bit here is
// worth 1, in the next 2, in the third 4.
constexpr std::uint32_t kScilv0 = 0x28A8;
constexpr std::uint32_t kMcieb = 0x28B4;
constexpr std::uint32_t kMcipd = 0x28B8;
constexpr std::uint32_t kMcire = 0x28BC;
constexpr std::uint32_t kLevel = 0x2D00;

using InterruptsTest = test::AicaFixture;

struct TimerCase {
    const char* name;
    unsigned timer;     ///< 0 A, 1 B, 2 C
    // An exponent: the count moves once every 2^prescale samples.
    std::uint32_t prescale;
    std::uint32_t start;
    unsigned samples;   ///< to the overflow
};

class TimerTest : public test::AicaFixture, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerTest, ATimerOverflowsAfterItsCountTimesItsPrescale) {
    const TimerCase& c = GetParam();
    // Timers A, B and C have pending bits 6, 7 and 8.
    const std::uint32_t bit = 1u << (6 + c.timer);
    write(kScire, 0x7FF);
    write(kMcire, 0x7FF);
    write(kTimerA + 4 * c.timer, (c.prescale << 8) | c.start);
    aica.produce(c.samples - 1);
    EXPECT_EQ(read(kScipd) & bit, 0u) << "too soon";
    // One sample short of the overflow the count stands at 0xFF whatever the prescale: for timer
    // B, 39 samples / 4 is 9 steps, and 246 + 9 = 255.
    EXPECT_EQ(read(kTimerA + 4 * c.timer), (c.prescale << 8) | 0xFFu);
    aica.produce(1);
    EXPECT_EQ(read(kScipd) & bit, bit);
    EXPECT_EQ(read(kMcipd) & bit, bit) << "both sides see it";
    EXPECT_EQ(read(kTimerA + 4 * c.timer) & 0xFFu, 0u) << "it counts on from 0";
}

// Samples are (256 - start) * 2^prescale: 10 * 1, 10 * 4 and 256 * 128 = 32768.
INSTANTIATE_TEST_SUITE_P(Cases, TimerTest,
                         ::testing::Values(TimerCase{"a_every_sample", 0, 0, 256 - 10, 10},
                                           TimerCase{"b_prescale_4", 1, 2, 256 - 10, 40},
                                           TimerCase{"c_prescale_128_from_0", 2, 7, 0, 256 * 128}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InterruptsTest, TheBootLeavesTimerAAsTheArmsFiqAtLevelTwo) {
    // These values are there before the test writes any of them. Only the second level register
    // has bit 6 set (0x50), which gives timer A binary 010, level 2.
    EXPECT_EQ(read(kScieb), 0x40u);
    EXPECT_EQ(read(kScilv0), 0x18u);
    EXPECT_EQ(read(kScilv0 + 4), 0x50u);
    EXPECT_EQ(read(kScilv0 + 8), 0x08u);
    write(kScire, 0x7FF);
    write(kTimerA, 255);
    aica.produce(1);
    EXPECT_EQ(read(kLevel), 2u);
}

TEST_F(InterruptsTest, NarrowWritesKeepTheOtherBitsOfEnablesAndTimers) {
    write(kScieb, 0x7FF);
    aica.write(kScieb + 1, 1, 0x02); // bits 8-15 only
    EXPECT_EQ(read(kScieb), 0x2FFu);
    write(kTimerA, 0x0312);
    aica.write(kTimerA + 1, 1, 0x01); // the prescale alone
    EXPECT_EQ(read(kTimerA), 0x0112u);
}

TEST_F(InterruptsTest, TheSampleIntervalIsPendingEverySample) {
    write(kScire, 0x7FF);
    aica.produce(1);
    EXPECT_EQ(read(kScipd) & 0x400u, 0x400u);
    write(kScire, 0x400);
    EXPECT_EQ(read(kScipd) & 0x400u, 0u);
}

TEST_F(InterruptsTest, OnlyBitFiveOfAPendingRegisterCanBeSetByWriting) {
    write(kScire, 0x7FF);
    write(kMcire, 0x7FF);
    write(kScipd, 0x7FF);
    // No sample is produced after the clears, so neither the timers nor the sample interval can
    // add a bit here.
    EXPECT_EQ(read(kScipd), 0x20u);
    write(kMcipd, 0x7FF);
    EXPECT_EQ(read(kMcipd), 0x20u);
    write(kScire, 0x20);
    write(kMcire, 0x20);
    EXPECT_EQ(read(kScipd), 0u);
    EXPECT_EQ(read(kMcipd), 0u);
}

TEST_F(InterruptsTest, TheLevelRegisterGivesTheLowestEnabledSourcesLevel) {
    write(kScilv0, 0x18);
    write(kScilv0 + 4, 0x50);
    write(kScilv0 + 8, 0x08);
    write(kScire, 0x7FF);
    EXPECT_EQ(read(kLevel), 0u) << "nothing asks";
    write(kScieb, 0x40);
    write(kTimerA, 256 - 1);
    aica.produce(1);
    EXPECT_EQ(read(kLevel), 2u) << "timer A: SCILV1's bit 6 only";
    write(kScieb, 0x48);
    write(kScipd, 0x20); // a source that is not enabled changes nothing
    EXPECT_EQ(read(kLevel), 2u);
    // Timer A is still pending at level 2, but bit 5 is lower and now enabled, so it decides. The
    // result reads the same as nothing pending.
    write(kScieb, 0x60);
    EXPECT_EQ(read(kLevel), 0u) << "the SH-4's interrupt (bit 5) has level 0 here";
    write(kScire, 0x7FF);
    EXPECT_EQ(read(kLevel), 0u);
}

TEST_F(InterruptsTest, TheSh4SideDrivesTheAsicsAicaLine) {
    write(kMcire, 0x7FF);
    write(kMcieb, 0x40);
    EXPECT_EQ(asic.read(kIstext, 4) & 2u, 0u);
    write(kTimerA, 256 - 2);
    aica.produce(2);
    EXPECT_EQ(asic.read(kIstext, 4) & 2u, 2u);
    write(kMcire, 0x40);
    EXPECT_EQ(asic.read(kIstext, 4) & 2u, 0u) << "MCIRE drops it";
    write(kMcipd, 0x20);
    EXPECT_EQ(asic.read(kIstext, 4) & 2u, 0u) << "bit 5 is not enabled";
    // Bit 5 has been pending since the write above, so enabling it is enough to raise the line; no
    // new event is needed.
    write(kMcieb, 0x20);
    EXPECT_EQ(asic.read(kIstext, 4) & 2u, 2u);
}

TEST_F(InterruptsTest, TheClockMakesBatchesOnTheScheduler) {
    scheduler.advanceTo(kCpuHz / 10); // a tenth of a second
    // Whole batches only, so the count may be off from 44100 / 10 by up to one batch.
    EXPECT_NEAR(static_cast<double>(aica.samples()), 4410.0, Aica::kBatch);
    EXPECT_EQ(aica.samples() % Aica::kBatch, 0u);
    EXPECT_EQ(frames(), aica.samples());
}

} // namespace
} // namespace dm::dreamcast
