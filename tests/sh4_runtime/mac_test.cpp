/*
 * Checks the SH-4 multiply-accumulate operations, which read two signed operands from memory
 * through address registers and add the product to MACH and MACL. The table tests write the
 * operands to the bus, preset the accumulator and the S bit, make one call, and compare both the
 * sum and the advanced addresses. S selects saturation, whose width differs between the long and
 * the word form.
 */
#include "sh4/mac.hpp"

#include <gtest/gtest.h>

namespace zr::sh4 {
namespace {

struct MacFixture : ::testing::Test {
    Sh4State s;
    Sh4Bus bus;
    void SetUp() override {
        s.set_sr(0);
        s.r[1] = 0x0C001000u;
        s.r[2] = 0x0C002000u;
    }
    void accumulator(std::uint32_t mach, std::uint32_t macl) {
        s.mach = mach;
        s.macl = macl;
    }
};

struct MacLongCase {
    bool saturate;
    std::uint32_t mach, macl, a, b;
    std::uint32_t wantMach, wantMacl;
};

TEST_F(MacFixture, MacLongAccumulatesSixtyFourBitsAndSaturatesAtFortyEightUnderS) {
    // Operands are signed: 0xFFFFFFFF times 2 is -2. Without S the sum wraps at 64 bits. With S it
    // is held between -2^47 and 2^47 - 1, so 0x7FFFFFFFFFF0 + 0x10000 stops at 0x7FFFFFFFFFFF.
    const MacLongCase cases[] = {
        {false, 0, 5, 3, 4, 0, 17},
        {false, 0, 0xFFFFFFFFu, 1, 1, 1, 0},
        {false, 0, 0, 0xFFFFFFFFu, 2, 0xFFFFFFFFu, 0xFFFFFFFEu},
        {false, 0x7FFFFFFFu, 0xFFFFFFFFu, 1, 1, 0x80000000u, 0},
        {true, 0, 10, 0xFFFFFFFDu, 2, 0, 4},
        {true, 0x00007FFFu, 0xFFFFFFF0u, 0x100, 0x100, 0x00007FFFu, 0xFFFFFFFFu},
        {true, 0xFFFF8000u, 0x00000010u, 0xFFFFFF00u, 0x100, 0xFFFF8000u, 0},
        {true, 0, 0, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x00007FFFu, 0xFFFFFFFFu},
    };
    for (const MacLongCase& c : cases) {
        // The call before has advanced R1 and R2, so they are reset for each row. S must be set
        // after this, because SetUp clears SR.
        SetUp();
        s.set_sr_bit(kSrS, c.saturate);
        accumulator(c.mach, c.macl);
        bus.write32(s.r[1], c.a);
        bus.write32(s.r[2], c.b);
        macLong(s, bus, 1, 2);
        EXPECT_EQ(s.mach, c.wantMach) << c.a << " * " << c.b;
        EXPECT_EQ(s.macl, c.wantMacl) << c.a << " * " << c.b;
        EXPECT_EQ(s.r[1], 0x0C001004u);
        EXPECT_EQ(s.r[2], 0x0C002004u);
    }
}

struct MacWordCase {
    bool saturate;
    std::uint32_t mach, macl;
    std::uint16_t a, b;
    std::uint32_t wantMach, wantMacl;
};

TEST_F(MacFixture, MacWordSaturatesMaclAloneUnderSAndCarriesIntoMachOtherwise) {
    // With S only MACL counts: 0x7FFFFFF0 + 0x10000 is held at 0x7FFFFFFF, and -1 + 6 gives 5 with
    // no carry into MACH. Without S a carry does reach MACH, as in 0xFFFFFFFF + 1.
    const MacWordCase cases[] = {
        {false, 0, 100, 0xFFFF, 3, 0, 97},
        {false, 0, 0xFFFFFFFFu, 1, 1, 1, 0},
        {false, 0, 0, 0x8000, 0x7FFF, 0xFFFFFFFFu, 0xC0008000u},
        {true, 0x1234u, 0x7FFFFFF0u, 0x100, 0x100, 0x1234u, 0x7FFFFFFFu},
        {true, 0x1234u, 0x80000010u, 0xFF00, 0x100, 0x1234u, 0x80000000u},
        {true, 0, 0xFFFFFFFFu, 2, 3, 0, 5},
    };
    for (const MacWordCase& c : cases) {
        SetUp();
        s.set_sr_bit(kSrS, c.saturate);
        accumulator(c.mach, c.macl);
        bus.write16(s.r[1], c.a);
        bus.write16(s.r[2], c.b);
        macWord(s, bus, 1, 2);
        EXPECT_EQ(s.mach, c.wantMach) << c.a << " * " << c.b;
        EXPECT_EQ(s.macl, c.wantMacl) << c.a << " * " << c.b;
        EXPECT_EQ(s.r[1], 0x0C001002u);
        EXPECT_EQ(s.r[2], 0x0C002002u);
    }
}

TEST_F(MacFixture, SameRegisterReadsTwoConsecutiveOperands) {
    bus.write32(0x0C001000u, 3);
    bus.write32(0x0C001004u, 5);
    accumulator(0, 0);
    // The first read must advance R1 before the second one, giving 3 * 5 and not 3 * 3; R1 ends
    // eight bytes on.
    macLong(s, bus, 1, 1);
    EXPECT_EQ(s.macl, 15u);
    EXPECT_EQ(s.r[1], 0x0C001008u);
    bus.write16(0x0C001008u, 7);
    bus.write16(0x0C00100Au, 9);
    // The sum continues from the 15 left in MACL: 15 + 7 * 9 = 78.
    macWord(s, bus, 1, 1);
    EXPECT_EQ(s.macl, 78u);
    EXPECT_EQ(s.r[1], 0x0C00100Cu);
}

} // namespace
} // namespace zr::sh4
