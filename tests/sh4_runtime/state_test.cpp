#include "sh4/image.hpp"

#include <gtest/gtest.h>

namespace zr::sh4 {
namespace {

// ldc Rn,SR and rte cannot run under a user-mode emulator, so the bank and
// T bit rules are checked here against the SH-4 definitions.
TEST(Sh4StateTest, SetSrSwitchesBanksWhenMdAndRbSelectAnotherBank) {
    Sh4State s;
    s.set_sr(0x40000000u); // MD=1, RB=0: bank 0 live
    for (unsigned i = 0; i < 8; ++i) {
        s.r[i] = 0x100 + i;
        s.rbank[i] = 0x200 + i;
    }
    s.r[8] = 0x300;
    s.set_sr(0x60000000u); // RB=1: bank 1 live, bank 0 becomes Rm_BANK
    EXPECT_EQ(s.r[0], 0x200u);
    EXPECT_EQ(s.r[7], 0x207u);
    EXPECT_EQ(s.rbank[0], 0x100u);
    EXPECT_EQ(s.r[8], 0x300u) << "R8 to R15 are not banked";
    s.set_sr(0x60000001u); // same bank, only T changes
    EXPECT_EQ(s.r[0], 0x200u);
    s.set_sr(0x20000000u); // MD=0: user mode always sees bank 0
    EXPECT_EQ(s.r[0], 0x100u);
    EXPECT_EQ(s.rbank[3], 0x203u);
}

TEST(Sh4StateTest, SetSrKeepsTInStepAndDropsBitsTheSh4DoesNotHave) {
    Sh4State s;
    s.set_sr(0xFFFFFFFFu);
    EXPECT_EQ(s.sr, kSrWritable);
    EXPECT_TRUE(s.t());
    s.set_sr(0x700000F0u);
    EXPECT_FALSE(s.t());
    s.set_t(true);
    EXPECT_EQ(s.sr, 0x700000F1u);
    s.set_sr_bit(kSrQ, true);
    s.set_sr_bit(kSrM, true);
    s.set_sr_bit(kSrS, true);
    EXPECT_EQ(s.sr & (kSrQ | kSrM | kSrS), kSrQ | kSrM | kSrS);
    s.set_sr_bit(kSrQ, false);
    EXPECT_EQ(s.sr & kSrQ, 0u);
}

// rte copies SSR into SR; a bank change there works the same way.
TEST(Sh4StateTest, RteStyleRestoreFromSsrSwitchesBackToUserBank) {
    Sh4State s; // reset: MD=1, RB=1
    s.r[0] = 0xAAu;      // bank 1 R0
    s.rbank[0] = 0x55u;  // bank 0 R0
    s.ssr = 0x00000001u; // user mode, T set
    s.set_sr(s.ssr);
    EXPECT_EQ(s.r[0], 0x55u);
    EXPECT_EQ(s.rbank[0], 0xAAu);
    EXPECT_TRUE(s.t());
}

TEST(Sh4StateTest, SetFpscrSwapsFloatingPointBanksOnlyWhenFrChanges) {
    Sh4State s;
    s.set_fpscr(0);
    s.fr[0] = 1;
    s.xf[0] = 2;
    s.set_fpscr(kFpscrPr);
    EXPECT_EQ(s.fr[0], 1u);
    s.set_fpscr(kFpscrPr | kFpscrFr);
    EXPECT_EQ(s.fr[0], 2u);
    EXPECT_EQ(s.xf[0], 1u);
    s.set_fpscr(kFpscrFr | kFpscrSz);
    EXPECT_EQ(s.fr[0], 2u);
    s.set_fpscr(0xFFFFFFFFu & ~kFpscrFr);
    EXPECT_EQ(s.fr[0], 1u);
    EXPECT_EQ(s.fpscr, kFpscrWritable & ~kFpscrFr);
}

} // namespace
} // namespace zr::sh4
