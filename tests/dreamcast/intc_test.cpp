// The SH-4's interrupt controller: IPRA to IPRC hold 4-bit priorities
// (IPRA: TMU0, TMU1, TMU2, RTC from bit 15 down; IPRB: WDT, REF, SCI1; IPRC:
// GPIO, DMAC, SCIF, H-UDI), and of the sources asking, the CPU takes the
// one of highest level above SR.IMASK; of equal levels, the one ranked
// first; level 0 is masked whatever IMASK is.
#include "dreamcast/sh4/intc.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dm::dreamcast {
namespace {

// The priority registers sit four bytes apart above the controller's base, and these tests write
// them 16 bits wide.
constexpr std::uint32_t kIpra = Intc::kBase + 0x04;
constexpr std::uint32_t kIprb = Intc::kBase + 0x08;
constexpr std::uint32_t kIprc = Intc::kBase + 0x0C;

// Pairs a register's bus address with the index priority() uses for it, so one test body checks
// both routes to the same bits.
struct PriorityCase {
    std::uint32_t address;
    unsigned reg;
};

class IntcPriorityTest : public ::testing::TestWithParam<PriorityCase> {};

// The written value has four different nonzero nibbles, so a field taken from the wrong position
// shows up, and so does a write that spills into another register, since the other two must still
// read 0.
TEST_P(IntcPriorityTest, EachNibbleIsOneModulesPriority) {
    Intc intc;
    intc.write(GetParam().address, 2, 0x1A2F);
    EXPECT_EQ(intc.priority(GetParam().reg, 3), 0x1u); // bits 15-12
    EXPECT_EQ(intc.priority(GetParam().reg, 2), 0xAu);
    EXPECT_EQ(intc.priority(GetParam().reg, 1), 0x2u);
    EXPECT_EQ(intc.priority(GetParam().reg, 0), 0xFu); // bits 3-0
    EXPECT_EQ(intc.read(GetParam().address, 2), 0x1A2Fu);
    for (unsigned other = 0; other < 3; ++other) {
        if (other == GetParam().reg) continue;
        for (unsigned field = 0; field < 4; ++field) EXPECT_EQ(intc.priority(other, field), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Ipr, IntcPriorityTest,
                         ::testing::Values(PriorityCase{kIpra, 0}, PriorityCase{kIprb, 1}, PriorityCase{kIprc, 2}));

struct Asking {
    std::uint32_t intevt;
    unsigned level;
    bool pending;
};

struct ChoiceCase {
    const char* what;
    std::vector<Asking> sources; ///< in the order added
    unsigned mask;
    // Empty when nothing may interrupt; otherwise the intevt that must win, which has to be unique
    // within the case because the test looks up the expected level by it.
    std::optional<std::uint32_t> taken;
};

class IntcChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(IntcChoiceTest, TakesTheHighestLevelAboveTheMask) {
    const ChoiceCase& c = GetParam();
    Intc intc;
    for (const Asking& a : c.sources) {
        // Each lambda holds its own copy of the row, so level and request stay fixed for the case;
        // the order of these calls is the ranking that settles ties.
        intc.add({a.intevt, [a] { return a.level; }, [a] { return a.pending; }});
    }
    const std::optional<TakenInterrupt> taken = intc.highest(c.mask);
    ASSERT_EQ(taken.has_value(), c.taken.has_value()) << c.what;
    // The assertion above has shown that both sides are empty or both are set, so past this point
    // both can be dereferenced.
    if (!taken) return;
    EXPECT_EQ(taken->intevt, *c.taken) << c.what;
    for (const Asking& a : c.sources) {
        if (a.intevt == *c.taken) {
            EXPECT_EQ(taken->level, a.level) << c.what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, IntcChoiceTest,
    ::testing::Values(
        ChoiceCase{"nothing asks", {{0x400, 8, false}, {0x420, 9, false}}, 0, std::nullopt},
        ChoiceCase{"the higher level, added last", {{0x400, 5, true}, {0x420, 9, true}}, 0, 0x420},
        ChoiceCase{"a higher level that does not ask hides nothing", {{0x400, 12, false}, {0x420, 3, true}}, 0,
                   0x420},
        ChoiceCase{"a level equal to the mask is masked", {{0x400, 6, true}}, 6, std::nullopt},
        ChoiceCase{"one above the mask is taken", {{0x400, 7, true}}, 6, 0x400},
        ChoiceCase{"of equal levels, the first added", {{0x3A0, 9, true}, {0x400, 9, true}, {0x420, 9, true}}, 0,
                   0x3A0},
        ChoiceCase{"of equal levels, the first that asks", {{0x3A0, 9, false}, {0x400, 9, true}, {0x420, 9, true}},
                   0, 0x400},
        ChoiceCase{"level 0 never interrupts", {{0x400, 0, true}}, 0, std::nullopt},
        ChoiceCase{"level 15 passes mask 14", {{0x400, 15, true}, {0x420, 14, true}}, 14, 0x400}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return "Case" + std::to_string(info.index); });

TEST(IntcTest, ALevelReadFromIpraFollowsItsWrites) {
    Intc intc;
    // Both flags are captured by reference, so clearing one later withdraws that request without
    // adding the source again.
    bool tmu0 = true;
    bool tmu2 = true;
    // As the machine ranks them: TMU0 before TMU2, each at its IPRA field.
    intc.add({0x400, [&intc] { return intc.priority(0, 3); }, [&tmu0] { return tmu0; }});
    intc.add({0x440, [&intc] { return intc.priority(0, 1); }, [&tmu2] { return tmu2; }});
    EXPECT_FALSE(intc.highest(0).has_value()) << "both masked at reset (IPRA = 0)";
    // Field 3 becomes 2 and field 1 becomes 4, so the source added second wins on level; mask 3
    // still lets 4 through, and mask 4 stops both because a level must exceed the mask.
    intc.write(kIpra, 2, 0x2040); // TMU0 at 2, TMU2 at 4
    ASSERT_TRUE(intc.highest(0).has_value());
    EXPECT_EQ(intc.highest(0)->intevt, 0x440u);
    EXPECT_EQ(intc.highest(0)->level, 4u);
    EXPECT_EQ(intc.highest(3)->intevt, 0x440u);
    EXPECT_FALSE(intc.highest(4).has_value());
    tmu2 = false;
    EXPECT_EQ(intc.highest(0)->intevt, 0x400u);
    // TMU0's field drops to 0 while TMU2 keeps level 4 but no longer asks, so neither can be
    // taken.
    intc.write(kIpra, 2, 0x0040);
    EXPECT_FALSE(intc.highest(0).has_value());
}

} // namespace
} // namespace dm::dreamcast
