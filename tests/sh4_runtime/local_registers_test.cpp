#include "sh4/local_registers.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

namespace zr::sh4 {
namespace {

// Both forms keep the same contract at the page function's edges; only a
// copy leaves s.r behind until the scope ends.
template <typename Registers>
class LocalRegistersTest : public ::testing::Test {};
using Forms = ::testing::Types<RegisterCopy, RegisterView>;
TYPED_TEST_SUITE(LocalRegistersTest, Forms);

TYPED_TEST(LocalRegistersTest, CopiesInAndBackOutWhenTheScopeEnds) {
    constexpr bool copies = std::is_same_v<TypeParam, RegisterCopy>;
    Sh4State s;
    s.r[3] = 7;
    {
        TypeParam local(s);
        EXPECT_EQ(local.r[3], 7u);
        local.r[3] = 8;
        local.r[15] = 9;
        EXPECT_EQ(s.r[3], copies ? 7u : 8u);
    }
    EXPECT_EQ(s.r[3], 8u);
    EXPECT_EQ(s.r[15], 9u);
}

TYPED_TEST(LocalRegistersTest, AnExceptionStillStoresTheRegisters) {
    Sh4State s;
    EXPECT_THROW(
        {
            TypeParam local(s);
            local.r[1] = 42;
            throw std::runtime_error("bus error");
        },
        std::runtime_error);
    EXPECT_EQ(s.r[1], 42u);
}

// A hook sees the page's values in s.r (a bank switch among them) and its
// changes come back; a hook that throws keeps what it left in s.r.
TYPED_TEST(LocalRegistersTest, LentRegistersBelongToTheStateUntilReclaimed) {
    Sh4State s;
    s.set_sr(0x40000000u);  // MD=1, RB=0
    s.rbank[0] = 0x200;
    {
        TypeParam local(s);
        local.r[0] = 0x100;
        local.lend();
        EXPECT_EQ(s.r[0], 0x100u);
        s.set_sr(0x60000000u);  // RB=1: the banks swap in s.r
        local.reclaim();
        EXPECT_EQ(local.r[0], 0x200u);
        local.r[1] = 5;
    }
    EXPECT_EQ(s.r[0], 0x200u);
    EXPECT_EQ(s.rbank[0], 0x100u);
    EXPECT_EQ(s.r[1], 5u);
    EXPECT_THROW(
        {
            TypeParam local(s);
            local.r[2] = 1;
            local.lend();
            s.r[2] = 2;  // what the hook wrote before it threw
            throw std::runtime_error("hook failed");
        },
        std::runtime_error);
    EXPECT_EQ(s.r[2], 2u);
}

} // namespace
} // namespace zr::sh4
