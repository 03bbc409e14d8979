/*
 * Checks the video beam arithmetic that turns sync generator registers into times in CPU cycles.
 * Registers come from a KosDisplay set to a mode, or from the power-on values, and videoTiming
 * decodes them once into a VideoTiming. The other functions work from that: fieldStart and the
 * next... searches give a cycle, beamAt turns a cycle back into field, line and pixel, and
 * spgStatus packs a beam position into the status word. Most tests go round this loop, asking for
 * a time and then checking where the beam stands at it.
 */
#include "dreamcast/pvr/spg.hpp"

#include "kos_video_mode.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace dm::dreamcast {
namespace {

using test::Cable;
using test::KosDisplay;
using test::KosPixels;

// Ten bits count to 1023, enough for VGA's last line, 524. The flags start at bit 10, so a line
// number and flags can be joined with OR without touching each other.
constexpr std::uint32_t kLineBits = 0x3FFu;
constexpr std::uint32_t kFieldBit = 1u << 10;
constexpr std::uint32_t kBlankBit = 1u << 11;
constexpr std::uint32_t kHsyncBit = 1u << 12;
constexpr std::uint32_t kVsyncBit = 1u << 13;

// Runs the whole mode set on a display of its own and returns the registers by value, so no case
// sees what another mode left behind.
SpgRegisters kosTiming(test::KosMode mode, Cable cable) {
    KosDisplay display;
    display.setMode(mode, cable, KosPixels::Rgb565);
    return display.spg();
}

struct TimingCase {
    std::string name;
    SpgRegisters registers;
    std::uint64_t pixelHz;
    unsigned lineClocks;
    // Interlaced modes alternate two lengths, 263 and 262 lines for NTSC; in the other modes here
    // both are equal.
    unsigned firstFieldLines, secondFieldLines;
    unsigned vblankIn, vblankOut;
    // For interlaced modes this is the mean over a long and a short field, hence 262.5 lines in
    // the NTSC case.
    double fieldHz;
};

class VideoTimingTest : public ::testing::TestWithParam<TimingCase> {};

TEST_P(VideoTimingTest, GivesTheModesLinesAndRate) {
    const TimingCase& c = GetParam();
    const VideoTiming t = videoTiming(c.registers);
    EXPECT_EQ(t.pixelHz, c.pixelHz);
    EXPECT_EQ(t.lineClocks, c.lineClocks);
    EXPECT_EQ(t.fieldLines(0), c.firstFieldLines);
    EXPECT_EQ(t.fieldLines(1), c.secondFieldLines);
    EXPECT_EQ(t.vblankInLine, c.vblankIn);
    EXPECT_EQ(t.vblankOutLine, c.vblankOut);
    EXPECT_NEAR(t.fieldHz(), c.fieldHz, c.fieldHz * 1e-5);
    // Two fields in cycles agree with the rate, whichever field is longer.
    const double pair = static_cast<double>(fieldStart(t, 2) - fieldStart(t, 0));
    // An interlaced pair has 263 + 262 = 525 lines, twice the mean of 262.5, so one formula serves
    // every mode. The slack of one cycle covers the rounding of field starts to whole cycles.
    EXPECT_NEAR(pair, 2.0 * static_cast<double>(kCpuHz) / c.fieldHz, 1.0);
}

// The expected rate is the pixel clock divided by clocks per line times lines per field: 27e6 /
// (858 * 525) is about 59.94 Hz, and PAL gives 13.5e6 / (864 * 312.5) = 50 exactly. The name field
// becomes part of the test's name, so it must be unique and hold only characters GoogleTest
// accepts there.
INSTANTIATE_TEST_SUITE_P(
    Modes, VideoTimingTest,
    ::testing::Values(
        TimingCase{"PowerOn", SpgRegisters::powerOn(), 13'500'000, 858, 263, 263, 260, 21, 13.5e6 / (858.0 * 263)},
        TimingCase{"KosVga640x480", kosTiming(test::kKos640x480Vga, Cable::Vga), 27'000'000, 858, 525, 525, 520, 21,
                   27e6 / (858.0 * 525)},
        TimingCase{"KosVga320x240", kosTiming(test::kKos320x240Vga, Cable::Vga), 27'000'000, 858, 525, 525, 520, 21,
                   27e6 / (858.0 * 525)},
        TimingCase{"KosNtscInterlaced", kosTiming(test::kKos640x480NtscIl, Cable::Composite), 13'500'000, 858, 263,
                   262, 260, 21, 13.5e6 / (858.0 * 262.5)},
        TimingCase{"KosNtsc240p", kosTiming(test::kKos320x240Ntsc, Cable::Composite), 13'500'000, 858, 263, 263, 260,
                   21, 13.5e6 / (858.0 * 263)},
        TimingCase{"KosPalInterlaced", kosTiming(test::kKos640x480PalIl, Cable::Composite), 13'500'000, 864, 313, 312,
                   260, 21, 50.0}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return info.param.name; });

TEST(SpgTest, KosVgaAndNtscModesRunAtSixtyHertz) {
    for (const SpgRegisters& r : {kosTiming(test::kKos640x480Vga, Cable::Vga),
                                  kosTiming(test::kKos640x480NtscIl, Cable::Composite)}) {
        const double hz = videoTiming(r).fieldHz();
        // Both modes give about 59.94 Hz, which is 0.0999 % below 60, so the limit of 0.1 % is
        // only just met.
        EXPECT_LT(std::abs(hz - 60.0) / 60.0, 0.001) << hz;
    }
}

TEST(SpgTest, TimesDoNotDriftOverHours) {
    // A VGA line is 6355.5... cycles; a million frames later the field still
    // starts where the pixel clock count puts it.
    const VideoTiming t = videoTiming(kosTiming(test::kKos640x480Vga, Cable::Vga));
    constexpr std::uint64_t kFields = 1'000'000;
    const std::uint64_t clocks = kFields * 525 * 858;
    // One pixel clock at 27 MHz lasts 200/27 CPU cycles. Adding 26 before the division rounds up,
    // so a field starts at the first whole cycle not before its first pixel. The product is about
    // 9e13 and fits in 64 bits.
    EXPECT_EQ(fieldStart(t, kFields), (clocks * 200 + 26) / 27);
    const BeamPosition beam = beamAt(t, fieldStart(t, kFields));
    EXPECT_EQ(beam.field, kFields);
    EXPECT_EQ(beam.line, 0u);
    EXPECT_EQ(beam.pixel, 0u);
}

TEST(SpgTest, VblankEventsFallOnTheirLinesOncePerField) {
    const VideoTiming t = videoTiming(kosTiming(test::kKos640x480NtscIl, Cable::Composite));
    const Cycles in0 = nextVblankIn(t, 0);
    const BeamPosition at = beamAt(t, in0);
    EXPECT_EQ(at.field, 0u);
    EXPECT_EQ(at.line, 260u);
    EXPECT_EQ(at.pixel, 0u);
    EXPECT_EQ(beamAt(t, in0 - 1).line, 259u);
    // The search looks strictly after the time given: passing an event's own time yields the
    // following one, so a caller can step from event to event.
    const Cycles in1 = nextVblankIn(t, in0);
    EXPECT_EQ(beamAt(t, in1).field, 1u);
    // The first field is the long one; each time rounds on its own, so
    // differences agree to a cycle.
    EXPECT_NEAR(static_cast<double>(in1 - in0), static_cast<double>(fieldStart(t, 1) - fieldStart(t, 0)), 1.0);
    // Field 0 has 263 lines and field 1 has 262.
    EXPECT_GT(fieldStart(t, 1) - fieldStart(t, 0), fieldStart(t, 2) - fieldStart(t, 1));
    const Cycles out1 = nextVblankOut(t, in0);
    EXPECT_EQ(beamAt(t, out1).field, 1u);
    EXPECT_EQ(beamAt(t, out1).line, 21u);
    EXPECT_LT(out1, in1);
}

TEST(SpgTest, ALineOnlyTheLongFieldHasComesEveryOtherField) {
    const VideoTiming t = videoTiming(kosTiming(test::kKos640x480NtscIl, Cable::Composite));
    const Cycles first = nextBeamAt(t, 0, 262, 0);
    const Cycles second = nextBeamAt(t, first, 262, 0);
    EXPECT_EQ(beamAt(t, first).field, 0u);
    EXPECT_EQ(beamAt(t, second).field, 2u);
    EXPECT_EQ(nextBeamAt(t, 0, 263, 0), kNever);
    EXPECT_EQ(nextBeamAt(t, 0, 10, 858), kNever);
}

struct StatusCase {
    std::string name;
    std::uint64_t field;
    unsigned line, pixel;
    std::uint32_t expected; ///< beyond the line number
};

class SpgStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(SpgStatusTest, ReadsTheBeamAtThatTime) {
    // KOS's NTSC interlaced mode: lines active from 36, pixels from 126 to
    // 837, the reset sync widths (63 clocks, 3 lines).
    const StatusCase& c = GetParam();
    const VideoTiming t = videoTiming(kosTiming(test::kKos640x480NtscIl, Cable::Composite));
    const Cycles at = fieldStart(t, c.field) + static_cast<Cycles>(std::ceil((c.line * 858.0 + c.pixel) * 400 / 27));
    const BeamPosition beam = beamAt(t, at);
    // These two check the conversion above, so a wrong time is not mistaken for a wrong status
    // word.
    ASSERT_EQ(beam.line, c.line);
    ASSERT_EQ(beam.pixel, c.pixel);
    EXPECT_EQ(spgStatus(t, beam), c.line | c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Beam, SpgStatusTest,
    ::testing::Values(StatusCase{"FieldStart", 0, 0, 0, kBlankBit | kHsyncBit | kVsyncBit},
                      StatusCase{"VerticalSyncEnds", 0, 3, 100, kBlankBit},
                      StatusCase{"MidPicture", 0, 100, 400, 0},
                      StatusCase{"HorizontalSync", 0, 100, 10, kHsyncBit | kBlankBit},
                      StatusCase{"RightBorderBlank", 0, 100, 840, kBlankBit},
                      StatusCase{"SecondField", 1, 100, 400, kFieldBit},
                      StatusCase{"SecondFieldLastLine", 1, 261, 400, kFieldBit},
                      StatusCase{"ThirdFieldIsTheFirstAgain", 2, 262, 400, 0}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

struct WaitCase {
    std::string name;
    test::KosMode mode;
    Cable cable;
    std::uint64_t field; ///< where the wait ends, from field 3's line 0
    unsigned line;
};

class KosWaitForVblank : public ::testing::TestWithParam<WaitCase> {};

TEST_P(KosWaitForVblank, EndsWhereTheLowNineBitsOfTheLineWrapToZero) {
    // vid_waitvbl: wait while SPG_STATUS & 0x1FF reads 0, then while it does
    // not. Those nine bits cannot count VGA's 525 lines, so there it ends
    // at line 512, inside the vertical blank, and not at the field's start.
    const WaitCase& c = GetParam();
    const VideoTiming t = videoTiming(kosTiming(c.mode, c.cable));
    constexpr Cycles kPoll = 37; // one uncached register read, roughly
    Cycles now = fieldStart(t, 3) + 1000;
    while ((spgStatus(t, beamAt(t, now)) & 0x1FFu) == 0) now += kPoll;
    while ((spgStatus(t, beamAt(t, now)) & 0x1FFu) != 0) now += kPoll;
    const Cycles expected = fieldStart(t, c.field) + (c.line == 0 ? 0 : nextBeamAt(t, 0, c.line, 0));
    EXPECT_GE(now, expected);
    EXPECT_LT(now, expected + kPoll);
    EXPECT_EQ(spgStatus(t, beamAt(t, now)) & kLineBits, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, KosWaitForVblank,
    ::testing::Values(WaitCase{"Vga", test::kKos640x480Vga, Cable::Vga, 3, 512},
                      WaitCase{"NtscInterlaced", test::kKos640x480NtscIl, Cable::Composite, 4, 0}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

struct HblankCase {
    std::string name;
    // Packed as the interrupt's pixel from bit 16, the mode in bits 12 and 13, and the line or
    // line step in the low bits.
    std::uint32_t hblankInt;
    unsigned firstLine, secondLine; ///< of the next two interrupts after line 10
};

class HblankInterruptTest : public ::testing::TestWithParam<HblankCase> {};

TEST_P(HblankInterruptTest, FiresAtItsPixelOnTheLinesItsModeNames) {
    const HblankCase& c = GetParam();
    SpgRegisters r = kosTiming(test::kKos640x480Vga, Cable::Vga);
    r.hblankInt = c.hblankInt;
    const VideoTiming t = videoTiming(r);
    const Cycles after = nextBeamAt(t, 0, 10, 0);
    const Cycles first = nextHblankInterrupt(t, after);
    const Cycles second = nextHblankInterrupt(t, first);
    EXPECT_EQ(beamAt(t, first).line, c.firstLine);
    EXPECT_EQ(beamAt(t, first).pixel, t.hblankInterrupt.pixel);
    EXPECT_EQ(beamAt(t, second).line, c.secondLine);
}

INSTANTIATE_TEST_SUITE_P(Modes, HblankInterruptTest,
                         ::testing::Values(HblankCase{"OneLine", (797u << 16) | 300u, 300, 300},
                                           HblankCase{"EveryFourthLine", (797u << 16) | (1u << 12) | 4u, 12, 16},
                                           HblankCase{"EveryLine", (640u << 16) | (2u << 12), 10, 11}),
                         [](const ::testing::TestParamInfo<HblankCase>& info) { return info.param.name; });

TEST(SpgTest, TheUndefinedHblankModeRaisesNothing) {
    SpgRegisters r = SpgRegisters::powerOn();
    // Both mode bits set make mode 3.
    r.hblankInt = 3u << 12;
    EXPECT_EQ(nextHblankInterrupt(videoTiming(r), 0), kNever);
}

} // namespace
} // namespace dm::dreamcast
