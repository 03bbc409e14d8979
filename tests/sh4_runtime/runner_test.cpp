/*
 * Drives the runner with a fake image in place of translated code and checks which blocks it
 * enters, when it stops and when it hands control to a machine. fakeRunBlock logs each entry in
 * calls, so a test can compare the whole path with a list of addresses. Trap handlers and
 * CountingMachine steer that path by changing s.pc or setting s.halted. The last tests leave the
 * runner out and check the exception entry and the SR rules that the interrupt turns depend on.
 */
#include "sh4/runner.hpp"

#include "sh4/exceptions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr::sh4 {
namespace {

// A stand-in for the translated code of a 0x100-byte image: every call
// records where it was entered and moves on by 0x10 bytes; the block at
// offset 0x40 calls the trap handler, as a trapa would.
std::vector<std::uint32_t> calls;

// Returning false means there is no code at s.pc, and such a call is not logged. The limit of
// 0x100 bytes must match the size in RunnerFixture's image. base is the mirror in use, not always
// the image's own base.
bool fakeRunBlock(Sh4State& s, Sh4Bus&, std::uint32_t base, std::uint32_t stopBefore) {
    if (s.pc < base || s.pc - base >= 0x100u || ((s.pc - base) & 1u)) return false;
    calls.push_back(s.pc);
    // The entry is logged before this check, so a call made at the stop address would still show
    // up in calls.
    if (s.pc == stopBefore) return true;
    if (s.pc - base == 0x40u) {
        // The pc is left on the trap block, so the handler has to move it or halt, or the same
        // block would be entered again.
        s.on_trapa(s, 0x17);
        return true;
    }
    s.pc += 0x10;
    return true;
}

struct RunnerFixture : ::testing::Test {
    Sh4State s;
    Sh4Bus bus;
    ImageMapping image{0x8C010000u, 0x100u};
    // calls is shared by all tests in the file and must start empty for each one.
    void SetUp() override { calls.clear(); }
};

TEST_F(RunnerFixture, RunsUntilAHandlerHalts) {
    s.on_trapa = [](Sh4State& st, std::uint32_t number) {
        EXPECT_EQ(number, 0x17u);
        st.halted = true;
        st.pc += 2;
    };
    s.pc = 0x8C010000u;
    run(fakeRunBlock, s, bus, image);
    EXPECT_EQ(calls, (std::vector<std::uint32_t>{0x8C010000u, 0x8C010010u, 0x8C010020u, 0x8C010030u, 0x8C010040u}));
}

TEST_F(RunnerFixture, AnAddressWithoutCodeIsAClearError) {
    s.on_trapa = [](Sh4State& st, std::uint32_t) { st.pc = 0x8C020000u; };
    s.pc = 0x8C010000u;
    try {
        run(fakeRunBlock, s, bus, image);
        FAIL() << "no error";
    } catch (const NoCodeError& e) {
        EXPECT_EQ(e.address(), 0x8C020000u);
        EXPECT_EQ(std::string(e.what()), "no translated SH-4 code at address 0x8C020000");
    }
}

TEST_F(RunnerFixture, MirrorsOfTheImageRunThroughTheirOwnBase) {
    EXPECT_EQ(aliasFor(image, 0x8C010010u), 0x8C010000u);
    EXPECT_EQ(aliasFor(image, 0xAC010010u), 0xAC010000u);
    EXPECT_EQ(aliasFor(image, 0x0C0100F0u), 0x0C010000u);
    // Offset 0x100 equals the image's size, so it is the first address outside. With the base
    // 0x8C010000 the pc lies below base and fakeRunBlock refuses it.
    EXPECT_EQ(aliasFor(image, 0x0C010100u), 0x8C010000u) << "past the image stays with the image base";
    s.on_trapa = [](Sh4State& st, std::uint32_t) { st.halted = true; st.pc += 2; };
    s.pc = 0xAC010020u;
    run(fakeRunBlock, s, bus, image);
    EXPECT_EQ(calls.back(), 0xAC010040u);
}

TEST_F(RunnerFixture, RunUntilStopsBeforeTheGivenAddress) {
    s.pc = 0x8C010000u;
    runUntil(fakeRunBlock, s, bus, image, 0x8C010020u);
    EXPECT_EQ(s.pc, 0x8C010020u);
    // Only the blocks at 0x00 and 0x10 were entered. A third entry would mean that the runner
    // called the block function at the stop address instead of ending by itself.
    EXPECT_EQ(calls.size(), 2u);
}

} // namespace
} // namespace zr::sh4

namespace zr::sh4 {
namespace {

/// A machine that counts its turns, sends the CPU to an interrupt handler at
/// its second turn, and serves one address outside the image.
class CountingMachine : public MachineHooks {
public:
    void between(Sh4State& s) override {
        ++turns;
        // The current pc is passed as the place to resume, since no block has begun there yet.
        if (turns == 2) enterHandler(s, s.pc, kInterruptVector);
        if (turns == 4) s.halted = true;
        // This has to follow enterHandler, which can set the budget to 0 when it changes SR.
        s.budget = 2;
    }
    bool outside(Sh4State& s) override {
        if (s.pc != 0x8C0000B0u) return false;
        ++served;
        s.pc = 0x8C010080u;
        return true;
    }
    bool fault(Sh4State& s, const BusError& error) override {
        ++faults;
        // Only the fault at 0x8C0000F1 is handled, by moving the pc past the failing block;
        // returning false for another address leaves the error to the runner's caller.
        if (error.address() != 0x8C0000F1u) return false;
        s.pc = 0x8C010080u;
        return true;
    }
    int turns = 0;
    int served = 0;
    int faults = 0;
};

TEST_F(RunnerFixture, TheMachineGetsItsTurnsWhenTheBudgetIsSpentAndMayRedirectTheCpu) {
    CountingMachine machine;
    // The handler address is vbr plus the vector, so this places the interrupt handler at the
    // image's first block.
    s.vbr = 0x8C010000u - kInterruptVector;
    s.pc = 0x8C010020u;
    // With nothing left to spend, the machine gets turn 1 before the first block. Blocks 0x20 and
    // 0x30 use up its budget of 2, turn 2 enters the handler at 0x00, turn 3 follows 0x10, and
    // turn 4 halts after 0x30.
    s.budget = 0;
    // The stand-in runs one block per call; count them as the page loops do.
    run(
        [](Sh4State& st, Sh4Bus& b, std::uint32_t base, std::uint32_t stop) {
            const bool ran = fakeRunBlock(st, b, base, stop);
            if (ran) --st.budget;
            return ran;
        },
        s, bus, image, &machine);
    EXPECT_EQ(machine.turns, 4);
    EXPECT_EQ(calls, (std::vector<std::uint32_t>{0x8C010020u, 0x8C010030u, 0x8C010000u, 0x8C010010u, 0x8C010020u,
                                                 0x8C010030u}));
    EXPECT_EQ(s.spc, 0x8C010040u) << "the interrupt came between blocks, where the next block would have begun";
}

TEST_F(RunnerFixture, AnAddressWithoutCodeGoesToTheMachineFirst) {
    CountingMachine machine;
    s.on_trapa = [](Sh4State& st, std::uint32_t) { st.pc = 0x8C0000B0u; };
    s.pc = 0x8C010030u;
    // The machine sends 0x8C0000B0 to offset 0x80, and the blocks then run on to the image's end.
    // It refuses 0x8C010100, so the run ends with the error.
    EXPECT_THROW(run(fakeRunBlock, s, bus, image, &machine), NoCodeError);
    EXPECT_EQ(machine.served, 1);
    EXPECT_EQ(calls, (std::vector<std::uint32_t>{0x8C010030u, 0x8C010040u, 0x8C010080u, 0x8C010090u, 0x8C0100A0u,
                                                 0x8C0100B0u, 0x8C0100C0u, 0x8C0100D0u, 0x8C0100E0u, 0x8C0100F0u}));
}

TEST_F(RunnerFixture, AFaultInABlockGoesToTheMachineWhichMayHandleIt) {
    CountingMachine machine;
    s.pc = 0x8C010070u;
    bool faulted = false;
    s.on_trapa = [](Sh4State& st, std::uint32_t) { st.pc = 0x8C0000B0u; };
    auto faulting = [](Sh4State& st, Sh4Bus& b, std::uint32_t base, std::uint32_t stop) {
        // Raised before fakeRunBlock is called, so neither faulting block appears in calls; only
        // 0x80, where the machine resumes, does.
        if (st.pc == 0x8C010070u) BusError::raise(0x8C0000F1u, 2, false);
        if (st.pc == 0x8C010090u) BusError::raise(0x8C0000F3u, 4, true);
        return fakeRunBlock(st, b, base, stop);
    };
    try {
        run(faulting, s, bus, image, &machine);
    } catch (const BusError& e) {
        faulted = true;
        EXPECT_EQ(e.address(), 0x8C0000F3u) << "the one the machine refused ends the run";
    }
    EXPECT_TRUE(faulted);
    EXPECT_EQ(machine.faults, 2);
    EXPECT_EQ(calls, (std::vector<std::uint32_t>{0x8C010080u}));
}

TEST(ExceptionEntryTest, SavesPcSrAndR15AndSwitchesToBankOne) {
    Sh4State s;
    s.set_sr(0x400000F1u); // privileged, bank 0, IMASK 15, T
    s.r[0] = 0x11u;
    s.rbank[0] = 0x22u;
    s.r[15] = 0x8CFFFF00u;
    s.vbr = 0x8C00F000u;
    s.budget = 100;
    enterHandler(s, 0x8C012346u, kGeneralVector);
    EXPECT_EQ(s.spc, 0x8C012346u);
    EXPECT_EQ(s.ssr, 0x400000F1u);
    EXPECT_EQ(s.sgr, 0x8CFFFF00u);
    // The entry sets RB (0x20000000) and BL (0x10000000) on top of MD and leaves the low bits
    // alone, so 0x400000F1 becomes 0x700000F1 while SSR keeps the old value.
    EXPECT_EQ(s.sr, 0x700000F1u);
    EXPECT_EQ(s.r[0], 0x22u) << "bank 1 is selected";
    EXPECT_EQ(s.pc, 0x8C00F100u);
    EXPECT_EQ(s.budget, 0) << "SR.BL changed, so the runner looks at interrupts again";
    s.set_sr(s.ssr); // as rte does
    EXPECT_EQ(s.r[0], 0x11u);
}

TEST(ExceptionEntryTest, OnlyChangesOfImaskOrBlEmptyTheBudget) {
    Sh4State s;
    s.set_sr(0x400000F0u);
    s.budget = 100;
    // Only T changes here, which cannot let an interrupt in. The next write lowers IMASK from 15
    // to 0, so a waiting interrupt may now be due.
    s.set_sr(0x400000F1u);
    EXPECT_EQ(s.budget, 100);
    s.set_sr(0x40000001u);
    EXPECT_EQ(s.budget, 0);
    EXPECT_EQ(interruptMask(s), 0u);
    EXPECT_FALSE(interruptsBlocked(s));
}

} // namespace
} // namespace zr::sh4
