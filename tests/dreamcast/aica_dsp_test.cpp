// The sound chip's effects processor through its registers, as a driver
// programs it: small programs whose outputs are known, run on the chip's own
// channels.
#include "dreamcast/aica/aica_dsp.hpp"

#include "aica_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace dm::dreamcast {
namespace {

/// A step's fields, put into its four 16-bit words.
struct Op {
    unsigned tra = 0, twt = 0, twa = 0, xsel = 0, ysel = 0, ira = 0, iwt = 0, iwa = 0;
    unsigned table = 0, mwt = 0, mrd = 0, ewt = 0, ewa = 0, adrl = 0, frcl = 0, shift = 0, yrl = 0;
    unsigned negb = 0, zero = 0, bsel = 0, nofl = 0, masa = 0, adreb = 0, nxadr = 0;

    std::array<std::uint32_t, 4> words() const {
        return {tra << 9 | twt << 8 | twa << 1, xsel << 15 | ysel << 13 | ira << 7 | iwt << 6 | iwa << 1,
                table << 15 | mwt << 14 | mrd << 13 | ewt << 12 | ewa << 8 | adrl << 7 | frcl << 6 | shift << 4 |
                    yrl << 3 | negb << 2 | zero << 1 | bsel,
                nofl << 15 | masa << 9 | adreb << 8 | nxadr << 7};
    }
};

constexpr std::uint32_t kCoef = 0x3000, kMadrs = 0x3200, kMpro = 0x3400, kTemp = 0x4000, kEfreg = 0x4580;
constexpr std::uint32_t kOne = 0x7FF8; ///< the largest coefficient, 4095/4096, in the top 13 bits
constexpr unsigned kMixs0 = 0x20, kMems0 = 0x00;

class DspTest : public test::AicaFixture {
public:
    void put(unsigned step, const Op& op, std::uint32_t coefficient = 0) {
        const auto w = op.words();
        for (unsigned i = 0; i < 4; ++i) write(kMpro + step * 16 + i * 4, w[i]);
        write(kCoef + step * 4, coefficient);
    }
    /// Channel 0 playing a constant `level` into the effects' input 0 only.
    void sendConstant(std::int16_t level) {
        putPcm16(kSampleAt, std::vector<std::int16_t>(4, level));
        setUpChannel(0, 0, 0, 4, true);
        writeChannel(0, 0x24, 0);          // DISDL 0: nothing straight to the mix
        writeChannel(0, 0x20, 0xF << 4);   // IMXL 15, ISEL 0
        write(0x2000, 0xF00);              // output 0 at full level, centre
        keyOn(0);
    }
    /// Input 0 times one into the accumulator, written out as output 0 at
    /// the next step.
    void passThrough(unsigned from) {
        put(from, Op{.xsel = 1, .ysel = 1, .ira = kMixs0, .zero = 1}, kOne);
        put(from + 1, Op{.ewt = 1, .ewa = 0, .zero = 1});
    }
};

TEST_F(DspTest, WithoutAProgramTheEffectsAreSilent) {
    sendConstant(0x4000);
    aica.produce(8);
    EXPECT_EQ(left(7), 0);
    EXPECT_EQ(right(7), 0);
}

TEST_F(DspTest, APassThroughProgramGivesTheSendBackAtItsOutputsLevelAndPan) {
    sendConstant(0x4000);
    passThrough(0);
    aica.produce(8);
    EXPECT_NEAR(left(7), 0x4000, 8);
    EXPECT_NEAR(right(7), 0x4000, 8);
    EXPECT_NEAR(static_cast<std::int16_t>(read(kEfreg)), 0x4000, 8);
    write(0x2000, 0xD1F); // 6 dB down, hard left
    aica.produce(2);
    EXPECT_NEAR(left(9), 0x2000, 8);
    EXPECT_EQ(right(9), 0);
}

TEST_F(DspTest, TheCdsSidesAreInputsToo) {
    aica.setCdInput([](std::int16_t* stereo, std::size_t frames) {
        for (std::size_t i = 0; i < frames; ++i) {
            stereo[i * 2] = 0x1000;
            stereo[i * 2 + 1] = -0x2000;
        }
    });
    write(0x2000, 0xF00);
    // The right side less the left, in two steps.
    put(0, Op{.xsel = 1, .ysel = 1, .ira = 0x30, .zero = 1}, kOne);       // ACC = left
    put(1, Op{.xsel = 1, .ysel = 1, .ira = 0x31, .negb = 1, .bsel = 1}, kOne); // ACC = right - left
    put(2, Op{.ewt = 1, .ewa = 0, .zero = 1});
    aica.produce(4);
    EXPECT_NEAR(left(3), -0x3000, 8);
}

struct DelayCase {
    const char* name;
    unsigned nofl;     ///< 1: the ring holds plain 16-bit samples, 0: the floating form
    std::uint32_t ring; ///< RBL and RBP
};

class DspDelayTest : public DspTest, public ::testing::WithParamInterface<DelayCase> {};

/// The input goes into the ring buffer at this sample's place and comes out
/// of the place `kDelay` further on: `kDelay` samples later.
TEST_P(DspDelayTest, TheRingBufferDelaysByItsAddressOffset) {
    constexpr std::uint32_t kDelay = 100;
    const DelayCase& c = GetParam();
    write(0x2804, c.ring);
    // In the floating form 0 is 0x6000 (a word of 0 is one half): a ring
    // that was never written is cleared as a driver clears it.
    if (c.nofl == 0) putPcm16(0, std::vector<std::int16_t>(8 * 1024, 0x6000));
    write(kMadrs + 0, 0);
    write(kMadrs + 4, kDelay);
    passThrough(0);                                                        // 0: ACC = input; 1: output 0
    put(1, Op{.mwt = 1, .ewt = 1, .ewa = 0, .zero = 1, .nofl = c.nofl, .masa = 0}); // 1: also the ring at DEC
    put(3, Op{.mrd = 1, .nofl = c.nofl, .masa = 1});                       // 3: read the ring at DEC + delay
    put(4, Op{.iwt = 1, .iwa = 0});                                        // 4: MEMS 0 = what was read
    put(5, Op{.xsel = 1, .ysel = 1, .ira = kMems0, .zero = 1}, kOne);     // 5: ACC = MEMS 0
    put(6, Op{.ewt = 1, .ewa = 1, .zero = 1});                            // 6: output 1
    write(0x2000, 0);      // output 0 silent
    write(0x2004, 0xF00);  // output 1 heard
    sendConstant(0x4000);
    write(0x2000, 0);
    aica.produce(kDelay + 10);
    EXPECT_EQ(left(kDelay - 2), 0) << "too early";
    EXPECT_NEAR(left(kDelay + 5), 0x4000, 0x4000 / 256);
}

INSTANTIATE_TEST_SUITE_P(Cases, DspDelayTest,
                         ::testing::Values(DelayCase{"plain", 1, 0}, DelayCase{"floating", 0, 0},
                                           DelayCase{"ring_of_64k_words_at_1m", 1, 3u << 13 | 0x200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DspTest, TempTurnsWithTheSampleAndReadsBackInTwoHalves) {
    // TEMP 5 written each sample: the write lands one place further down each time.
    put(0, Op{.xsel = 1, .ysel = 1, .ira = kMixs0, .zero = 1}, kOne);
    put(1, Op{.twt = 1, .twa = 5, .zero = 1});
    sendConstant(0x4000);
    aica.produce(3);
    const auto temp = [this](unsigned n) {
        return static_cast<std::int32_t>((read(kTemp + n * 8 + 4) << 8 | (read(kTemp + n * 8) & 0xFF)) << 8) >> 8;
    };
    // The first sample's send is still 0 when the program runs (it plays from the second).
    EXPECT_NEAR(temp(4), 0x400000, 0x400);
    EXPECT_NEAR(temp(3), 0x400000, 0x400);
    EXPECT_EQ(temp(6), 0);
    write(kTemp + 10 * 8, 0x34);
    write(kTemp + 10 * 8 + 4, 0x8012);
    EXPECT_EQ(temp(10), static_cast<std::int32_t>(0xFF801234u));
}

TEST_F(DspTest, CostOfASecondOfAFullProgram) {
    sendConstant(0x1000);
    // 128 steps that each read an input, multiply, keep TEMP and use the
    // ring buffer (on the odd ones), as a reverb does.
    for (unsigned step = 0; step < AicaDsp::kSteps; ++step) {
        put(step, Op{.tra = step & 0x7F, .twt = 1, .twa = (step + 1) & 0x7F, .xsel = step & 1, .ysel = 1,
                     .ira = kMixs0, .mwt = step & 1, .mrd = (step >> 1) & 1, .ewt = 1, .ewa = step & 15,
                     .masa = step & 31},
            kOne / 2);
    }
    aica.produce(44100);
    EXPECT_EQ(frames(), 44100u);
    std::printf("the sound chip: one second of a 128-step effects program and one channel in %.1f ms of the "
                "host's time\n", static_cast<double>(aica.busy().count()) / 1e6);
}

TEST(DspFloatTest, PackAndUnpackKeepTheTopElevenBitsOfTheMantissa) {
    for (const std::int32_t value : {0, 1 << 8, 0x400000, 0x7FFFFF, -0x800000, -1 << 8, 0x123456, -0x123456, 0x000ABC}) {
        const std::int32_t back = AicaDsp::unpack(AicaDsp::pack(value));
        // The error is below the value's leading bit by 11 places.
        const std::int32_t magnitude = value < 0 ? -value : value;
        EXPECT_LE(std::abs(back - value), std::max(magnitude >> 10, 1 << 11)) << value;
    }
    EXPECT_EQ(AicaDsp::pack(0) & 0x7FF, 0);
    EXPECT_EQ(AicaDsp::unpack(AicaDsp::pack(0x400000)), 0x400000);
}

} // namespace
} // namespace dm::dreamcast
