/*
 * Drives the block runner with a fake block function in place of translated code and checks how a
 * run ends: by a halt, at a stop address, or with an error where there is no code. The fake
 * advances the PC and logs each entry in a shared list, from which the tests read the path taken.
 */
#include "sh4/runner.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr::sh4 {
namespace {

// A stand-in for the translated code of a 0x100-byte image: every call
// records where it was entered and moves on by 0x10 bytes; the block at
// offset 0x40 calls the trap handler, as a trapa would.
std::vector<std::uint32_t> calls;

bool fakeRunBlock(Sh4State& s, Sh4Bus&, std::uint32_t base, std::uint32_t stopBefore) {
    // False means that there is no code at this PC: it lies outside the image or is odd.
    if (s.pc < base || s.pc - base >= 0x100u || ((s.pc - base) & 1u)) return false;
    calls.push_back(s.pc);
    if (s.pc == stopBefore) return true;
    if (s.pc - base == 0x40u) {
        // The PC still points at the trap here, so the handler has to move it on.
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
    // The list is global and would otherwise keep the entries of the test before.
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
    // The handler sends the PC beyond the image, so the run must end in an error that carries that
    // address.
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
    // The result is the image base as seen from the address's own mirror.
    EXPECT_EQ(aliasFor(image, 0x8C010010u), 0x8C010000u);
    EXPECT_EQ(aliasFor(image, 0xAC010010u), 0xAC010000u);
    EXPECT_EQ(aliasFor(image, 0x0C0100F0u), 0x0C010000u);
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
    // Only offsets 0 and 0x10 were entered; a call at the stop address would have been logged as a
    // third.
    EXPECT_EQ(calls.size(), 2u);
}

} // namespace
} // namespace zr::sh4
