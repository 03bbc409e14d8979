// The SH-4's watchdog timer as the SH7750 describes it and KallistiOS's
// wdt.c drives it: WTCNT and WTCSR take only 16-bit writes whose high byte
// is the key (0x5A, 0xA5); the 8-bit counter counts up while WTCSR.TME is
// set; its overflow sets IOVF and asks ITI in interval mode, and resets the
// console in watchdog mode. KallistiOS rates a whole period (256 counts) at
// CKS = 0 as 41 us and doubles it with each CKS step.
#include "dreamcast/sh4/cpg.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace dm::dreamcast {
namespace {

// Exercises Cpg through its registers, with a Scheduler as the CPU clock. The fixture writes a
// keyed mode and count, moves the clock by a chosen number of cycles, then looks at the registers,
// intervalPending() and the number of resets its callback has counted. The timing tests stop one
// cycle before an overflow and look again one cycle later, so they pin the exact cycle and not
// just the event.
constexpr std::uint32_t kWtcnt = Cpg::kBase + 0x08;
constexpr std::uint32_t kWtcsr = Cpg::kBase + 0x0C;
constexpr std::uint16_t kCountKey = 0x5A00;
constexpr std::uint16_t kControlKey = 0xA500;
constexpr std::uint8_t kTme = 0x80;
constexpr std::uint8_t kWatchdogMode = 0x40;
constexpr std::uint8_t kWovf = 0x10;
constexpr std::uint8_t kIovf = 0x08;

/// CPU cycles in one overflow period at CKS = 0 (256 counts of 32 cycles).
constexpr Cycles kPeriodAtCks0 = 256 * 32;

class CpgTest : public ::testing::Test {
protected:
    // cpg is built on scheduler and its callback counts in resets, so both are declared before it:
    // members are built in that order and destroyed in reverse.
    CpgTest() : cpg(scheduler, [this] { ++resets; }) {}

    std::uint8_t count() { return static_cast<std::uint8_t>(cpg.read(kWtcnt, 1)); }
    std::uint8_t control() { return static_cast<std::uint8_t>(cpg.read(kWtcsr, 1)); }
    void setCount(std::uint8_t value) { cpg.write(kWtcnt, 2, kCountKey | value); }
    void setControl(std::uint8_t value) { cpg.write(kWtcsr, 2, kControlKey | value); }
    /// As wdt.c starts it: stopped and configured, the count, then TME.
    void start(std::uint8_t mode, std::uint8_t initial = 0) {
        // This write leaves TME clear, so the count goes in while nothing runs and the period
        // starts at the last write.
        setControl(mode);
        setCount(initial);
        setControl(static_cast<std::uint8_t>(mode | kTme));
    }
    void advanceBy(Cycles cycles) { scheduler.advanceTo(scheduler.now() + cycles); }

    Scheduler scheduler;
    int resets = 0;
    Cpg cpg;
};

struct KeyedWrite {
    const char* what;
    // The register the write is aimed at; the other one must keep its value.
    bool counter; ///< WTCNT, else WTCSR
    std::uint32_t address;
    unsigned bytes;
    std::uint32_t value;
    bool takes;
};

class CpgKeyTest : public CpgTest, public ::testing::WithParamInterface<KeyedWrite> {};

TEST_P(CpgKeyTest, RegistersTakeOnlyAKeyedWordWrite) {
    const KeyedWrite& w = GetParam();
    // Seed values that none of the writes carries in its low byte (0x42, 0x03, 0x5A), so a refused
    // write can be told from a taken one. 0x05 has TME clear, so the count of 0x11 stands still.
    setControl(0x05);
    setCount(0x11);
    cpg.write(w.address, w.bytes, w.value);
    const std::uint8_t expected = static_cast<std::uint8_t>(w.value);
    if (w.counter) {
        EXPECT_EQ(count(), w.takes ? expected : 0x11) << w.what;
        EXPECT_EQ(control(), 0x05) << w.what;
    } else {
        EXPECT_EQ(control(), w.takes ? expected : 0x05) << w.what;
        EXPECT_EQ(count(), 0x11) << w.what;
    }
}

// The longword cases carry the right key in their low half and are still refused: the width counts
// as well as the key. Tests are named by index because `what` holds spaces and apostrophes, which
// test names may not.
INSTANTIATE_TEST_SUITE_P(
    Writes, CpgKeyTest,
    ::testing::Values(KeyedWrite{"WTCNT keyed", true, kWtcnt, 2, 0x5A42, true},
                      KeyedWrite{"WTCNT with WTCSR's key", true, kWtcnt, 2, 0xA542, false},
                      KeyedWrite{"WTCNT without a key", true, kWtcnt, 2, 0x0042, false},
                      KeyedWrite{"WTCSR keyed", false, kWtcsr, 2, 0xA503, true},
                      KeyedWrite{"WTCSR with WTCNT's key", false, kWtcsr, 2, 0x5A03, false},
                      KeyedWrite{"WTCNT by longword", true, kWtcnt, 4, 0x00005A42, false},
                      KeyedWrite{"WTCSR by longword", false, kWtcsr, 4, 0x0000A503, false},
                      KeyedWrite{"the key alone, by byte, into WTCNT's high byte", true, kWtcnt + 1, 1, 0x5A, false}),
    [](const ::testing::TestParamInfo<KeyedWrite>& info) { return "Case" + std::to_string(info.index); });

TEST_F(CpgTest, AStoppedCounterHoldsItsCount) {
    setControl(0);
    setCount(0x80);
    advanceBy(100 * kPeriodAtCks0);
    EXPECT_EQ(count(), 0x80);
    EXPECT_EQ(control() & (kIovf | kWovf), 0);
    // A stopped timer must leave no overflow event queued.
    EXPECT_EQ(scheduler.next(), kNever);
}

TEST_F(CpgTest, IntervalModeOverflowSetsIovfAndAsks) {
    start(0);
    // 4096 cycles at 32 a count make 128. The next 4095 bring the total to 8191, still inside
    // count 255, and cycle 8192 is the wrap.
    advanceBy(kPeriodAtCks0 / 2);
    EXPECT_EQ(count(), 128);
    advanceBy(kPeriodAtCks0 / 2 - 1);
    EXPECT_EQ(count(), 255);
    EXPECT_FALSE(cpg.intervalPending());
    advanceBy(1);
    EXPECT_NE(control() & kIovf, 0);
    EXPECT_EQ(control() & kWovf, 0);
    EXPECT_TRUE(cpg.intervalPending());
    EXPECT_EQ(count(), 0) << "the counter wraps and runs on";
    EXPECT_EQ(resets, 0);
}

TEST_F(CpgTest, IovfStaysUntilWrittenAsZeroAsWdtIsrDoes) {
    start(0);
    advanceBy(kPeriodAtCks0);
    ASSERT_TRUE(cpg.intervalPending());
    // Writing the register back as it was read does not clear the request; only a 0 in the flag's
    // place does.
    setControl(control()); // the flag written back as 1
    EXPECT_TRUE(cpg.intervalPending());
    setControl(static_cast<std::uint8_t>(control() & ~kIovf));
    EXPECT_FALSE(cpg.intervalPending());
    EXPECT_NE(control() & kTme, 0) << "the timer keeps running";
    advanceBy(kPeriodAtCks0);
    EXPECT_TRUE(cpg.intervalPending()) << "a second period, from the overflow on";
}

TEST_F(CpgTest, AnInitialCountShortensTheFirstPeriod) {
    // From 0xF0 (240) there are 16 counts left, or 512 cycles.
    start(0, 0xF0);
    advanceBy(16 * 32 - 1);
    EXPECT_FALSE(cpg.intervalPending());
    advanceBy(1);
    EXPECT_TRUE(cpg.intervalPending());
}

/// KallistiOS's WDT_CLK_DIV table, in nanoseconds.
struct PeriodCase {
    std::uint8_t cks;
    std::uint64_t kosNanoseconds;
};

class CpgPeriodTest : public CpgTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(CpgPeriodTest, AWholePeriodTakesWhatKallistiOsRatesIt) {
    const PeriodCase& c = GetParam();
    // CKS 3, for example, gives 8192 << 3 = 65536 cycles. The cycle count is first tied to real
    // time, then the timer itself is held to that count to the cycle.
    const Cycles period = kPeriodAtCks0 << c.cks;
    // Within 1% of KallistiOS's rounded figure.
    const std::uint64_t nanoseconds = period * 1'000'000'000 / kCpuHz;
    EXPECT_NEAR(static_cast<double>(nanoseconds), static_cast<double>(c.kosNanoseconds), c.kosNanoseconds / 100.0);
    start(c.cks);
    advanceBy(period - 1);
    EXPECT_FALSE(cpg.intervalPending());
    advanceBy(1);
    EXPECT_TRUE(cpg.intervalPending());
}

INSTANTIATE_TEST_SUITE_P(Cks, CpgPeriodTest,
                         ::testing::Values(PeriodCase{0, 41'000}, PeriodCase{1, 82'000}, PeriodCase{2, 164'000},
                                           PeriodCase{3, 328'000}, PeriodCase{4, 656'000},
                                           PeriodCase{5, 1'310'000}, PeriodCase{6, 2'620'000},
                                           PeriodCase{7, 5'250'000}));

TEST_F(CpgTest, WatchdogModeOverflowResetsTheConsole) {
    start(kWatchdogMode);
    advanceBy(kPeriodAtCks0 - 1);
    EXPECT_EQ(resets, 0);
    advanceBy(1);
    EXPECT_EQ(resets, 1);
    EXPECT_NE(control() & kWovf, 0);
    EXPECT_EQ(control() & kIovf, 0);
    EXPECT_FALSE(cpg.intervalPending()) << "watchdog mode asks no ITI";
}

TEST_F(CpgTest, PettingTheWatchdogPutsTheResetOff) {
    start(kWatchdogMode);
    // At cycle 8092 the overflow is 100 cycles off and the current count is 28 cycles old. The
    // write below drops both: the clock passes the old deadline without a reset, and the new one
    // falls a full 8192 cycles after the write.
    advanceBy(kPeriodAtCks0 - 100);
    setCount(0); // wdt_pet
    advanceBy(kPeriodAtCks0 - 1);
    EXPECT_EQ(resets, 0);
    advanceBy(1);
    EXPECT_EQ(resets, 1);
}

TEST_F(CpgTest, StoppingTheTimerAsWdtDisableDoesCancelsTheOverflow) {
    start(kWatchdogMode);
    advanceBy(kPeriodAtCks0 / 2);
    // Clearing TME has to withdraw the overflow already due; the ten periods below would show a
    // reset left behind.
    setControl(static_cast<std::uint8_t>(control() & ~kTme));
    setCount(0);
    advanceBy(10 * kPeriodAtCks0);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(count(), 0);
}

} // namespace
} // namespace dm::dreamcast
