// The machine's hooks as the CPU's loop calls them, with no translated code:
// each "run" spends the budget the machine armed (as that many blocks
// would) and hands control back through between(). Time is read as
// KallistiOS reads it, from a TMU channel counting at Pck/4 (80 ns).
// Interrupts follow the SH7750: taken when a source's level is above
// SR.IMASK and SR.BL is clear, saving PC and SR in SPC and SSR, setting BL,
// MD and RB, with INTEVT naming the source and execution at VBR + 0x600;
// trapa sets TRA = imm << 2 and EXPEVT 0x160 and goes to VBR + 0x100 with
// SPC at the next instruction.
#include "dreamcast/machine.hpp"

#include "dreamcast/gdrom/disc.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace dm::dreamcast {
namespace {

using zr::sh4::Sh4State;

constexpr std::uint32_t kVbr = 0x8C000000u;
constexpr std::uint32_t kEntry = 0x8C010000u;
constexpr std::uint32_t kTra = 0xFF000020u;
constexpr std::uint32_t kExpevt = 0xFF000024u;
constexpr std::uint32_t kIntevt = 0xFF000028u;
constexpr std::uint32_t kIpra = 0xFFD00004u;
constexpr std::uint32_t kTstr = 0xFFD80004u;
constexpr std::uint32_t kTcor0 = 0xFFD80008u;
constexpr std::uint32_t kTcnt0 = 0xFFD8000Cu;
constexpr std::uint32_t kTcr0 = 0xFFD80010u;
constexpr std::uint32_t kTcor2 = 0xFFD80020u;
constexpr std::uint32_t kTcnt2 = 0xFFD80024u;
constexpr std::uint32_t kTcr2 = 0xFFD80028u;
constexpr std::uint32_t kWtcnt = 0xFFC00008u;
constexpr std::uint32_t kWtcsr = 0xFFC0000Cu;
constexpr std::uint32_t kIstnrm = 0xA05F6900u;
constexpr std::uint32_t kIml2nrm = 0xA05F6910u;
constexpr std::uint16_t kUnie = 0x0020;
constexpr std::uint16_t kUnf = 0x0100;
/// Privileged, IMASK 0, BL clear, bank 0.
constexpr std::uint32_t kOpenSr = 0x40000000u;
/// TMU counts at Pck/4: 80 ns.
constexpr std::uint64_t kNanosecondsPerCount = 4'000'000'000 / kPeripheralHz;
constexpr std::uint64_t kCountsPerSecond = 1'000'000'000 / kNanosecondsPerCount;

class MachineTest : public ::testing::Test {
protected:
    MachineTest()
        : machine(MachineHost{[this](std::uint8_t byte) { serial += static_cast<char>(byte); },
                              [this](const std::string& line) { log.push_back(line); },
                              [this] { return stopAsked; },
                              [this] {
                                  ++vblanks;
                                  return keepGoing;
                              },
                              {}},
                  TimeMode::Deterministic, disc) {
        ip.assign(0x8000, 0);
        std::memcpy(ip.data(), "SEGA SEGAKATANA SEGA ENTERPRISES", 32);
        code = {0x09, 0x00, 0x09, 0x00, 0x0B, 0x00, 0x09, 0x00}; // nop, nop, rts, nop
        machine.boot({ip, code});
    }

    Sh4State& cpu() { return machine.cpu(); }
    zr::sh4::Sh4Bus& bus() { return machine.bus(); }

    /// The CPU runs every block the machine armed, then the machine's turn.
    void turn() {
        cpu().budget = 0;
        machine.between(cpu());
    }
    /// TMU2 as a free-running clock, as KallistiOS's timebase.
    void startClock() {
        bus().write32(kTcor2, 0xFFFFFFFFu);
        bus().write32(kTcnt2, 0xFFFFFFFFu);
        bus().write16(kTcr2, 0);
        bus().write8(kTstr, static_cast<std::uint8_t>(bus().read8(kTstr) | 4u));
    }
    std::uint64_t clockNanoseconds() {
        return static_cast<std::uint64_t>(0xFFFFFFFFu - bus().read32(kTcnt2)) * kNanosecondsPerCount;
    }
    /// TMU0 underflowing after `counts`, asking at IPRA level `level`.
    void armTmu0(std::uint32_t counts, unsigned level, std::uint16_t control = kUnie) {
        bus().write16(kIpra, static_cast<std::uint16_t>(level << 12));
        bus().write32(kTcor0, counts);
        bus().write32(kTcnt0, counts);
        bus().write16(kTcr0, control);
        bus().write8(kTstr, static_cast<std::uint8_t>(bus().read8(kTstr) | 1u));
    }
    bool tmu0Underflowed() { return (bus().read16(kTcr0) & kUnf) != 0; }

    NoDisc disc;
    std::string serial;
    std::vector<std::string> log;
    bool stopAsked = false;
    bool keepGoing = true;
    int vblanks = 0;
    std::vector<std::uint8_t> ip;
    std::vector<std::uint8_t> code;
    Machine machine;
};

TEST_F(MachineTest, BootLeavesTheCpuAtTheProgramsEntry) {
    EXPECT_EQ(machine.pc(), kEntry);
    EXPECT_EQ(cpu().vbr, kVbr);
    EXPECT_EQ(bus().read16(kEntry + 4), 0x000Bu);
    EXPECT_GT(cpu().budget, 0) << "the first run is armed";
    // The DMA controller as the boot ROM leaves it: running, channel 2 set
    // for the graphics chip and idle.
    EXPECT_EQ(bus().read32(0xFFA00040u), 0x00008201u);
    EXPECT_EQ(bus().read32(0xFFA0002Cu), 0x000012C0u);
}

TEST_F(MachineTest, AnAutoRequestTransferRunsOnTheRunningControllerAndAsksForItsInterrupt) {
    bus().write32(0x8C100000u, 0x11223344u);
    bus().write32(0xFFA00010u, 0x0C100000u); // SAR1
    bus().write32(0xFFA00014u, 0x0C200000u); // DAR1
    bus().write32(0xFFA00018u, 1);           // DMATCR1: one unit
    // CHCR1: increment both, auto request, 32-bit units, interrupt, enable.
    bus().write32(0xFFA0001Cu, (1u << 14) | (1u << 12) | (4u << 8) | (3u << 4) | 0x4u | 0x1u);
    EXPECT_EQ(bus().read32(0x8C200000u), 0x11223344u);
    EXPECT_EQ(bus().read32(0xFFA0001Cu) & 0x2u, 0x2u) << "transfer end";
}

TEST_F(MachineTest, VblanksComeAboutSixtyTimesASecond) {
    startClock();
    while (clockNanoseconds() < 1'000'000'000) turn();
    EXPECT_GE(vblanks, 59);
    EXPECT_LE(vblanks, 61);
    EXPECT_EQ(machine.vblanks(), static_cast<std::uint64_t>(vblanks));
    EXPECT_FALSE(cpu().halted);
    EXPECT_EQ(machine.pc(), kEntry) << "nothing asked for an interrupt";
}

struct InterruptCase {
    const char* what;
    std::uint32_t sr;
    unsigned level;
    std::uint16_t control;
    bool taken;
};

class MachineInterruptTest : public MachineTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(MachineInterruptTest, ATimerUnderflowIsTakenWhenItsLevelPassesTheMask) {
    const InterruptCase& c = GetParam();
    cpu().set_sr(c.sr);
    armTmu0(1000, c.level, c.control);
    int turns = 0;
    while (!tmu0Underflowed() && turns < 100'000) {
        turn();
        ++turns;
    }
    ASSERT_TRUE(tmu0Underflowed()) << c.what;
    turn(); // the machine's turn after the underflow at the latest
    if (!c.taken) {
        EXPECT_EQ(cpu().pc, kEntry) << c.what;
        EXPECT_EQ(cpu().sr, c.sr) << c.what;
        return;
    }
    EXPECT_EQ(cpu().pc, kVbr + 0x600) << c.what;
    EXPECT_EQ(cpu().spc, kEntry) << c.what;
    EXPECT_EQ(cpu().ssr, c.sr) << c.what;
    EXPECT_EQ(cpu().sr & (zr::sh4::kSrBl | zr::sh4::kSrMd | zr::sh4::kSrRb),
              zr::sh4::kSrBl | zr::sh4::kSrMd | zr::sh4::kSrRb)
        << c.what;
    EXPECT_EQ(cpu().sr & zr::sh4::kSrImask, c.sr & zr::sh4::kSrImask) << c.what << ": IMASK is left alone";
    EXPECT_EQ(bus().read32(kIntevt), 0x400u) << c.what << ": TMU0's TUNI";
    turn();
    EXPECT_EQ(cpu().pc, kVbr + 0x600) << c.what << ": BL now holds further interrupts";
}

INSTANTIATE_TEST_SUITE_P(
    Sr, MachineInterruptTest,
    ::testing::Values(InterruptCase{"unmasked", kOpenSr, 8, kUnie, true},
                      InterruptCase{"level just above IMASK", kOpenSr | 0x70u, 8, kUnie, true},
                      InterruptCase{"level equal to IMASK", kOpenSr | 0x80u, 8, kUnie, false},
                      InterruptCase{"all masked, as boot leaves it", kOpenSr | 0xF0u, 15, kUnie, false},
                      InterruptCase{"SR.BL set", kOpenSr | zr::sh4::kSrBl, 8, kUnie, false},
                      InterruptCase{"IPRA level 0", kOpenSr, 0, kUnie, false},
                      InterruptCase{"no UNIE", kOpenSr, 8, 0, false}),
    [](const ::testing::TestParamInfo<InterruptCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(MachineTest, TimerPeriodsKeepTheirLengthAcrossTheMachinesTurns) {
    // TMU0 and TMU2 both count at Pck/4: between two underflows of TMU0,
    // TMU2 counts TCOR0 + 1. Each turn ends at the machine's next event, so
    // a reading after the turn in which TMU0 underflowed is late by less
    // than a count.
    startClock();
    armTmu0(999, 0, 0); // no interrupt: the program polls UNF
    std::vector<std::uint64_t> underflowsAt;
    int turns = 0;
    while (underflowsAt.size() < 12 && turns < 1'000'000) {
        turn();
        ++turns;
        if (!tmu0Underflowed()) continue;
        underflowsAt.push_back(clockNanoseconds() / kNanosecondsPerCount);
        bus().write16(kTcr0, 0); // UNF written as 0
    }
    ASSERT_EQ(underflowsAt.size(), 12u);
    for (std::size_t i = 1; i < underflowsAt.size(); ++i) {
        const std::uint64_t period = underflowsAt[i] - underflowsAt[i - 1];
        EXPECT_GE(period, 999u) << "period " << i;
        EXPECT_LE(period, 1001u) << "period " << i;
    }
}

TEST_F(MachineTest, TheSystemAsicsDefaultLevelArrivesAt0x3A0) {
    bus().write32(kIml2nrm, 1u << 3); // vblank-in, on KallistiOS's default IML2
    cpu().set_sr(kOpenSr | 0x10u);
    int turns = 0;
    while (cpu().pc == kEntry && turns < 1'000'000) {
        turn();
        ++turns;
    }
    EXPECT_EQ(cpu().pc, kVbr + 0x600);
    EXPECT_EQ(bus().read32(kIntevt), 0x3A0u);
    EXPECT_NE(bus().read32(kIstnrm) & (1u << 3), 0u);
    EXPECT_EQ(vblanks, 1);
}

TEST_F(MachineTest, TrapaEntersTheGeneralHandler) {
    cpu().set_sr(kOpenSr);
    cpu().pc = 0x8C010102u;
    cpu().on_trapa(cpu(), 0x20);
    EXPECT_EQ(bus().read32(kTra), 0x20u << 2);
    EXPECT_EQ(bus().read32(kExpevt), 0x160u);
    EXPECT_EQ(cpu().pc, kVbr + 0x100);
    EXPECT_EQ(cpu().spc, 0x8C010104u) << "the instruction after the trapa";
    EXPECT_EQ(cpu().ssr, kOpenSr);
    EXPECT_NE(cpu().sr & zr::sh4::kSrBl, 0u);
}

TEST_F(MachineTest, SleepRunsTheClockOnUntilAnInterruptAsks) {
    startClock();
    cpu().set_sr(kOpenSr);
    armTmu0(1'000'000, 8); // 80 ms
    const std::uint64_t before = clockNanoseconds();
    cpu().pc = 0x8C010020u;
    cpu().on_sleep(cpu());
    EXPECT_TRUE(tmu0Underflowed());
    EXPECT_GE(clockNanoseconds() - before, 80'000'000u);
    EXPECT_LT(clockNanoseconds() - before, 81'000'000u) << "and no further than that";
    EXPECT_GE(vblanks, 4) << "the vblanks on the way come as they fall due";
    EXPECT_EQ(cpu().budget, 0) << "the CPU hands over at once";
    EXPECT_EQ(cpu().pc, 0x8C010020u) << "the interrupt is the runner's to take";
    machine.between(cpu());
    EXPECT_EQ(cpu().pc, kVbr + 0x600);
    EXPECT_EQ(bus().read32(kIntevt), 0x400u);
}

TEST_F(MachineTest, AStopRequestHaltsTheCpuAtTheNextTurn) {
    turn();
    EXPECT_FALSE(cpu().halted);
    stopAsked = true;
    turn();
    EXPECT_TRUE(cpu().halted);
    EXPECT_TRUE(machine.stopped());
    EXPECT_FALSE(machine.programEnded());
}

TEST_F(MachineTest, AHostThatTurnsAVblankDownEndsTheRun) {
    keepGoing = false;
    int turns = 0;
    while (!cpu().halted && turns < 1'000'000) {
        turn();
        ++turns;
    }
    EXPECT_TRUE(cpu().halted);
    EXPECT_EQ(vblanks, 1);
    EXPECT_FALSE(machine.stopped());
}

TEST_F(MachineTest, TheWatchdogInWatchdogModeEndsTheProgram) {
    bus().write16(kWtcsr, 0xA540); // watchdog mode, CKS 0, stopped
    bus().write16(kWtcnt, 0x5A00);
    bus().write16(kWtcsr, 0xA5C0); // and started
    int turns = 0;
    while (!cpu().halted && turns < 100'000) {
        turn();
        ++turns;
    }
    EXPECT_TRUE(cpu().halted);
    EXPECT_TRUE(machine.programEnded());
    EXPECT_FALSE(log.empty());
}

TEST_F(MachineTest, OutsideServesTheReturnAddressAsTheProgramsEnd) {
    cpu().pc = kEntry + 4;
    EXPECT_FALSE(machine.outside(cpu())) << "the program's own code";
    EXPECT_FALSE(machine.programEnded());
    cpu().pc = cpu().pr; // rts from the entry
    cpu().r[4] = 7;
    EXPECT_TRUE(machine.outside(cpu()));
    EXPECT_TRUE(cpu().halted);
    EXPECT_TRUE(machine.programEnded());
    ASSERT_TRUE(machine.exitCode().has_value());
    EXPECT_EQ(*machine.exitCode(), 7);
}

TEST_F(MachineTest, OutsideServesTheRomFontVector) {
    cpu().pr = kEntry + 8;
    cpu().pc = bus().read32(0x8C0000B4u);
    cpu().r[1] = 0;
    EXPECT_TRUE(machine.outside(cpu()));
    EXPECT_EQ(cpu().r[0], 0xA0100020u);
    EXPECT_EQ(cpu().pc, kEntry + 8);
    EXPECT_NE(bus().read32(0xA0100020u) | bus().read32(0xA0100024u) | bus().read32(0xA0100040u), 0u)
        << "and the font is on the bus there";
}

TEST_F(MachineTest, SerialBytesReachTheHost) {
    for (char c : std::string("ok\n")) bus().write8(0xFFE8000Cu, static_cast<std::uint8_t>(c));
    EXPECT_EQ(bus().read16(0xFFE80010u), 0x60u);
    EXPECT_EQ(serial, "ok\n");
}

} // namespace
} // namespace dm::dreamcast
