// The SH-4's timer unit against the SH7750's description of it: each
// channel counts TCNT down at Pck/4 to Pck/1024 (TCR.TPSC), underflows one
// tick after 0, reloads from TCOR and sets TCR.UNF, which only a write of 0
// clears; TUNI asks only with TCR.UNIE; TSTR starts and stops a channel
// without touching its count. Time comes from the machine's scheduler.
#include "dreamcast/sh4/tmu.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace dm::dreamcast {
namespace {

// TSTR is accessed as a byte, TCOR and TCNT as 32-bit words and TCR as a 16-bit word, which is why
// the tests pass sizes of 1, 4 or 2.
constexpr std::uint32_t kTstr = Tmu::kBase + 0x04;
constexpr std::uint32_t kTcor0 = Tmu::kBase + 0x08;
constexpr std::uint32_t kTcnt0 = Tmu::kBase + 0x0C;
constexpr std::uint32_t kTcr0 = Tmu::kBase + 0x10;
// Distance between the same register of neighbouring channels: TCNT of channel 1 is at kTcnt0 +
// 0x0C, that is kBase + 0x18.
constexpr std::uint32_t kChannelStride = 0x0C;
constexpr std::uint16_t kUnf = 0x0100;
// Shares no bit with UNF or with the TPSC values 0 to 4, so flag, enable and prescaler can be ORed
// into one TCR value.
constexpr std::uint16_t kUnie = 0x0020;

/// CPU cycles per count at Pck / divider.
constexpr Cycles cyclesPerCount(Cycles divider) { return kCpuHz / kPeripheralHz * divider; }
/// At TPSC = 0 (Pck/4) a count is 80 ns, as KallistiOS's timer.c takes it.
static_assert(cyclesPerCount(4) * 1'000'000'000 / kCpuHz == 80);

class TmuTest : public ::testing::Test {
protected:
    TmuTest() : tmu(scheduler) {}

    std::uint32_t read(std::uint32_t address, unsigned bytes = 4) { return tmu.read(address, bytes); }
    // The value comes before the size here, the other way round from Tmu::write. Both are
    // integers, so swapped arguments would still compile.
    void write(std::uint32_t address, std::uint32_t value, unsigned bytes = 4) { tmu.write(address, bytes, value); }
    std::uint32_t tcnt(unsigned n = 0) { return read(kTcnt0 + n * kChannelStride); }
    std::uint16_t tcr(unsigned n = 0) { return static_cast<std::uint16_t>(read(kTcr0 + n * kChannelStride, 2)); }
    /// Channel n loaded with `constant` and `count` at TCR = `control`, not started.
    void load(unsigned n, std::uint32_t constant, std::uint32_t count, std::uint16_t control) {
        write(kTcor0 + n * kChannelStride, constant);
        write(kTcnt0 + n * kChannelStride, count);
        // The callers leave bit 8 at 0, so besides setting the prescaler this write leaves UNF
        // clear.
        write(kTcr0 + n * kChannelStride, control, 2);
    }
    void advanceBy(Cycles cycles) { scheduler.advanceTo(scheduler.now() + cycles); }

    // Declared before tmu because members are initialised in declaration order and tmu's
    // constructor takes the scheduler.
    Scheduler scheduler;
    Tmu tmu;
};

struct PrescalerCase {
    std::uint16_t tpsc;
    Cycles divider; ///< of the peripheral clock
};

class TmuPrescalerTest : public TmuTest, public ::testing::WithParamInterface<PrescalerCase> {};

TEST_P(TmuPrescalerTest, CountsDownOncePerPrescaledPeripheralClock) {
    const Cycles perCount = cyclesPerCount(GetParam().divider);
    load(0, 0xFFFFFFFFu, 1000, GetParam().tpsc);
    write(kTstr, 1, 1);
    // One cycle short of the tenth count only nine are whole, so 1000 - 9 = 991. Rounding to the
    // nearest count would give 990 here.
    advanceBy(10 * perCount - 1);
    EXPECT_EQ(tcnt(), 991u) << "a count not yet whole";
    advanceBy(1);
    EXPECT_EQ(tcnt(), 990u);
    // Brings the total to 100 counts, so the reads of TCNT above must not have disturbed the
    // running count.
    advanceBy(90 * perCount);
    EXPECT_EQ(tcnt(), 900u);
}

INSTANTIATE_TEST_SUITE_P(Tpsc, TmuPrescalerTest,
                         ::testing::Values(PrescalerCase{0, 4}, PrescalerCase{1, 16}, PrescalerCase{2, 64},
                                           PrescalerCase{3, 256}, PrescalerCase{4, 1024}));

TEST_F(TmuTest, UnderflowsOneCountAfterZeroAndReloadsFromTcor) {
    const Cycles perCount = cyclesPerCount(4);
    // Four counts take TCNT from 4 to 0 and the fifth underflows. TCOR is far from 4, so a reload
    // shows up plainly as 99.
    load(0, 99, 4, 0);
    write(kTstr, 1, 1);
    EXPECT_EQ(scheduler.next(), 5 * perCount) << "the underflow is an event on the clock";
    advanceBy(4 * perCount);
    EXPECT_EQ(tcnt(), 0u);
    EXPECT_EQ(tcr() & kUnf, 0) << "0 is still a count, not an underflow";
    advanceBy(perCount);
    EXPECT_EQ(tcnt(), 99u);
    EXPECT_NE(tcr() & kUnf, 0);
    // The second period starts from TCOR: 99 counts down to 0 and one more to reload, 100 in all.
    advanceBy(99 * perCount);
    EXPECT_EQ(tcnt(), 0u);
    advanceBy(perCount);
    EXPECT_EQ(tcnt(), 99u) << "every period is TCOR + 1 counts";
    advanceBy(perCount);
    EXPECT_EQ(tcnt(), 98u);
}

TEST_F(TmuTest, UnfIsClearedOnlyByWritingItAsZero) {
    // Starting at 0 makes the very first count the underflow, which is the shortest way to a set
    // UNF.
    load(0, 9, 0, kUnie);
    write(kTstr, 1, 1);
    advanceBy(cyclesPerCount(4));
    ASSERT_NE(tcr() & kUnf, 0);
    write(kTcr0, kUnf | kUnie, 2);
    EXPECT_NE(tcr() & kUnf, 0) << "a 1 written leaves the flag";
    EXPECT_EQ(tcr() & kUnie, kUnie);
    write(kTcr0, kUnie, 2);
    EXPECT_EQ(tcr() & kUnf, 0);
    // The flag is already 0 here, so this is the other half of the rule: a written 1 keeps a set
    // flag but cannot raise a clear one.
    write(kTcr0, kUnf | kUnie, 2);
    EXPECT_EQ(tcr() & kUnf, 0) << "nor can the program set it";
    EXPECT_EQ(tcr(), kUnie);
}

struct InterruptCase {
    std::uint16_t control;
    bool underflowed;
    bool pending;
};

// Runs channel 1 rather than 0, so that a request reported for the wrong channel is noticed on its
// neighbours at either side.
class TmuInterruptTest : public TmuTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(TmuInterruptTest, AsksOnlyWithUnfAndUnie) {
    const InterruptCase& c = GetParam();
    load(1, 7, 3, c.control);
    write(kTstr, 2, 1);
    // From a count of 3, three counts stop at 0 with UNF still clear, and the fourth underflows.
    advanceBy((c.underflowed ? 4 : 3) * cyclesPerCount(4));
    EXPECT_EQ(tmu.interruptPending(1), c.pending);
    EXPECT_FALSE(tmu.interruptPending(0));
    EXPECT_FALSE(tmu.interruptPending(2));
}

INSTANTIATE_TEST_SUITE_P(Tcr, TmuInterruptTest,
                         ::testing::Values(InterruptCase{kUnie, true, true}, InterruptCase{0, true, false},
                                           InterruptCase{kUnie, false, false}));

TEST_F(TmuTest, UnieSetAfterTheUnderflowAsksAtOnceAndClearingUnfStopsIt) {
    load(0, 9, 0, 0);
    write(kTstr, 1, 1);
    advanceBy(cyclesPerCount(4));
    EXPECT_FALSE(tmu.interruptPending(0));
    // UNF has to be written as 1 while UNIE is turned on. A plain kUnie would clear the flag in
    // the same write, and there would be nothing left to ask with.
    write(kTcr0, kUnf | kUnie, 2);
    EXPECT_TRUE(tmu.interruptPending(0));
    write(kTcr0, kUnie, 2);
    EXPECT_FALSE(tmu.interruptPending(0));
}

TEST_F(TmuTest, TstrStopsAndStartsAChannelKeepingItsCount) {
    const Cycles perCount = cyclesPerCount(16);
    load(0, 0xFFFFFFFFu, 500, 1);
    write(kTstr, 1, 1);
    EXPECT_EQ(read(kTstr, 1), 1u);
    advanceBy(100 * perCount);
    // Stopping has to fix the count at this moment: 500 - 100 = 400. The 10,000 periods that
    // follow are far more than the 401 counts a running channel would need to underflow.
    write(kTstr, 0, 1);
    EXPECT_EQ(read(kTstr, 1), 0u);
    EXPECT_EQ(tcnt(), 400u);
    advanceBy(10'000 * perCount);
    EXPECT_EQ(tcnt(), 400u) << "a stopped channel holds its count";
    // Channel 0 is the only one started, so once its event is withdrawn the scheduler has nothing
    // queued.
    EXPECT_EQ(scheduler.next(), kNever) << "and has no underflow coming";
    write(kTstr, 1, 1);
    advanceBy(50 * perCount);
    // Counting resumes from 400 at the restart, so 50 counts give 350. The time spent stopped must
    // not be charged to the channel.
    EXPECT_EQ(tcnt(), 350u);
}

TEST_F(TmuTest, AStoppedChannelNeverUnderflows) {
    // The channel is loaded as close to an interrupt as it can be: count 0 and UNIE set, with just
    // the start bit missing.
    load(0, 9, 0, kUnie);
    advanceBy(1'000'000);
    EXPECT_EQ(tcnt(), 0u);
    EXPECT_EQ(tcr() & kUnf, 0);
    EXPECT_FALSE(tmu.interruptPending(0));
}

TEST_F(TmuTest, ChannelsRunOnTheirOwnStartBits) {
    const Cycles perCount = cyclesPerCount(4);
    for (unsigned n = 0; n < Tmu::kChannels; ++n) load(n, 0xFFFFFFFFu, 1000, 0);
    // Bits 0 and 2 start channels 0 and 2. Channel 1 carries the same load, so its unchanged 1000
    // is due to its start bit alone.
    write(kTstr, 0b101, 1);
    EXPECT_EQ(read(kTstr, 1), 0b101u);
    advanceBy(10 * perCount);
    EXPECT_EQ(tcnt(0), 990u);
    EXPECT_EQ(tcnt(1), 1000u);
    EXPECT_EQ(tcnt(2), 990u);
}

TEST_F(TmuTest, ANewTcorTakesEffectAtTheNextUnderflow) {
    const Cycles perCount = cyclesPerCount(4);
    load(0, 99, 9, 0);
    write(kTstr, 1, 1);
    // Halfway through the ten counts that lead from 9 to the underflow, TCNT is at 4 when TCOR
    // changes.
    advanceBy(5 * perCount);
    write(kTcor0, 49);
    EXPECT_EQ(read(kTcor0), 49u);
    EXPECT_EQ(tcnt(), 4u) << "the count runs on";
    advanceBy(5 * perCount);
    // This read tells the constants apart, as the old one would give 99. Fifty counts later both
    // would read 49: the old one on its way down, the new one freshly reloaded.
    EXPECT_EQ(tcnt(), 49u);
    advanceBy(50 * perCount);
    EXPECT_EQ(tcnt(), 49u) << "the next period is the new TCOR + 1";
}

TEST_F(TmuTest, ANewPrescalerCountsOnFromTheCountReached) {
    load(0, 0xFFFFFFFFu, 1000, 0);
    write(kTstr, 1, 1);
    advanceBy(100 * cyclesPerCount(4));
    // The 100 counts already made at Pck/4 must be settled at the old rate before the new one
    // applies, which gives 900 rather than a count recomputed from the start.
    write(kTcr0, 1, 2); // Pck/16
    EXPECT_EQ(tcnt(), 900u);
    advanceBy(100 * cyclesPerCount(16));
    EXPECT_EQ(tcnt(), 800u);
    // From 800 it takes 800 counts to reach 0 and one more to underflow.
    EXPECT_EQ(scheduler.next(), scheduler.now() + 801 * cyclesPerCount(16)) << "the underflow moves to the new rate";
}

TEST_F(TmuTest, WritingTcnt0WhileRunningCountsFromTheNewValue) {
    const Cycles perCount = cyclesPerCount(4);
    load(0, 0xFFFFFFFFu, 1000, 0);
    write(kTstr, 1, 1);
    advanceBy(10 * perCount);
    // Replaces a count of 990. The underflow event must move too, from 991 counts away to 3.
    write(kTcnt0, 2);
    advanceBy(2 * perCount);
    EXPECT_EQ(tcnt(), 0u);
    EXPECT_EQ(tcr() & kUnf, 0);
    advanceBy(perCount);
    EXPECT_NE(tcr() & kUnf, 0);
    EXPECT_EQ(tcnt(), 0xFFFFFFFFu);
}

TEST(TmuCatchUpTest, AnUnderflowFiredOnTheWayToTheCpusTimeReloadsAtItsOwnTime) {
    // As in the machine: the CPU's work has reached `cpuTime`, and the clock
    // is brought there either by the machine's turn (advanceTo) or by a
    // register read (current(), through the catch-up source).
    Scheduler scheduler;
    // No TCR write follows, so this test relies on a new Tmu counting at Pck/4.
    Tmu tmu(scheduler);
    const Cycles perCount = cyclesPerCount(4);
    Cycles cpuTime = 0;
    // cpuTime is captured by reference, so each catch-up goes to its latest value. It must be
    // raised before advanceTo is called for the underflow to fire while the CPU is already ahead
    // of it.
    scheduler.setCatchUp([&] { scheduler.advanceTo(cpuTime); });
    tmu.write(kTcor0, 4, 999);
    tmu.write(kTcnt0, 4, 999);
    tmu.write(kTstr, 1, 1);
    cpuTime = 1500 * perCount; // the underflow falls at 1000 counts
    scheduler.advanceTo(cpuTime);
    EXPECT_NE(tmu.read(kTcr0, 2) & kUnf, 0u);
    // The reload to 999 belongs at 1000 counts, and 999 - 500 = 499. Timed from cpuTime instead,
    // at 1500 counts, the reload would leave 999 here and put the next underflow at 2500.
    EXPECT_EQ(tmu.read(kTcnt0, 4), 499u) << "500 counts since the reload at the underflow";
    EXPECT_EQ(scheduler.next(), 2000 * perCount) << "the next underflow one period after the first";
}

} // namespace
} // namespace dm::dreamcast
