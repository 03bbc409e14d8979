// The sound chip's channels as KallistiOS's driver (sound/arm/aica.c) and the
// chip's register sheet set them: a sample in sound RAM, keyed on with
// KYONEX, read at the pitch OCT and FNS give, through the envelope and the
// levels (TL, DISDL, DIPAN, MVOL) into the 44.1 kHz stereo mix.
#include "aica_fixture.hpp"

#include <cmath>
#include <cstdio>

namespace dm::dreamcast {
namespace {

using ChannelTest = test::AicaFixture;

/// A square wave: `half` samples at +level, then `half` at -level.
std::vector<std::int16_t> square(unsigned half, std::int16_t level) {
    std::vector<std::int16_t> wave(half * 2, level);
    for (unsigned i = half; i < half * 2; ++i) wave[i] = static_cast<std::int16_t>(-level);
    return wave;
}

/// Rising zero crossings of the left side.
unsigned risingEdges(const test::AicaFixture& f) {
    unsigned edges = 0;
    for (std::size_t i = 1; i < f.frames(); ++i) {
        if (f.left(i - 1) < 0 && f.left(i) >= 0) ++edges;
    }
    return edges;
}

TEST_F(ChannelTest, ALoopingPcm16SquareWavePlaysSampleForSampleOnBothSides) {
    putPcm16(kSampleAt, square(8, 0x4000));
    setUpChannel(0, 0, 0, 16, true);
    keyOn(0);
    aica.produce(64);
    ASSERT_EQ(frames(), 64u);
    for (std::size_t i = 0; i < 64; ++i) {
        const std::int16_t expected = (i % 16) < 8 ? 0x4000 : -0x4000;
        ASSERT_EQ(left(i), expected) << "sample " << i;
        ASSERT_EQ(right(i), expected) << "sample " << i;
    }
}

TEST_F(ChannelTest, NothingPlaysUntilKeyOnAndMvolZeroSilencesTheMix) {
    putPcm16(kSampleAt, square(8, 0x4000));
    setUpChannel(0, 0, 0, 16, true);
    aica.produce(16);
    keyOn(0);
    write(kMvol, 0);
    aica.produce(16);
    for (std::int16_t s : out) ASSERT_EQ(s, 0);
}

struct PitchCase {
    const char* name;
    std::uint32_t octave; ///< the OCT field, 4 bits
    std::uint32_t fns;
    double period;        ///< output samples per cycle of a 16-sample wave
};

class PitchTest : public test::AicaFixture, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(PitchTest, OctAndFnsScaleThePeriod) {
    const PitchCase& c = GetParam();
    putPcm16(kSampleAt, square(8, 0x4000));
    setUpChannel(0, 0, 0, 16, true);
    writeChannel(0, 0x18, (c.octave << 11) | c.fns);
    keyOn(0);
    constexpr std::size_t kFrames = 4800;
    aica.produce(kFrames);
    const double expected = kFrames / c.period;
    EXPECT_NEAR(risingEdges(*this), expected, 1.0 + expected * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Cases, PitchTest,
                         ::testing::Values(PitchCase{"base", 0, 0, 16}, PitchCase{"octave_up", 1, 0, 8},
                                           PitchCase{"two_octaves_up", 2, 0, 4},
                                           PitchCase{"octave_down", 0xF, 0, 32},
                                           PitchCase{"fifth_up", 0, 512, 16 / 1.5},
                                           PitchCase{"octave_down_plus_a_quarter", 0xF, 256, 32 / 1.25}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelTest, AOneShotSampleEndsAtItsLoopEndAndSetsTheLoopFlag) {
    putPcm16(kSampleAt, {100, 200, 300, 400, 500, 600});
    setUpChannel(3, 0, 0, 4, false);
    keyOn(3);
    aica.produce(8);
    EXPECT_EQ(left(0), 100);
    EXPECT_EQ(left(3), 400);
    EXPECT_EQ(left(4), 0) << "sample 4 is past the loop end";
    EXPECT_FALSE(aica.channel(3).active());
    write(kMslc, 3u << 8);
    EXPECT_EQ(read(kEgReadback) & 0x8000u, 0x8000u);
    EXPECT_EQ(read(kEgReadback) & 0x8000u, 0u) << "the flag clears when read";
}

TEST_F(ChannelTest, ALoopGoesBackToTheLoopStartAndCaFollowsThePosition) {
    putPcm16(kSampleAt, {10, 20, 30, 40, 50, 60});
    setUpChannel(5, 0, 2, 5, true);
    keyOn(5);
    aica.produce(11);
    const std::vector<std::int16_t> expected = {10, 20, 30, 40, 50, 30, 40, 50, 30, 40, 50};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(left(i), expected[i]) << "sample " << i;
    write(kMslc, 5u << 8);
    EXPECT_EQ(read(kCaReadback), 2u) << "the next sample is 30, at position 2";
}

TEST_F(ChannelTest, BetweenTwoSamplesTheOutputIsWeighedByThePosition) {
    putPcm16(kSampleAt, {0, 1000, 3000, -1000});
    setUpChannel(0, 0, 0, 4, true);
    writeChannel(0, 0x18, 0xFu << 11); // an octave down: two outputs a sample
    keyOn(0);
    aica.produce(10);
    const std::vector<std::int16_t> expected = {0, 500, 1000, 2000, 3000, 1000, -1000, -500, 0, 500};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(left(i), expected[i]) << "output " << i;
}

TEST_F(ChannelTest, Pcm8IsSignedBytesScaledToSixteenBits) {
    const std::uint8_t bytes[] = {0x10, 0xF0, 0x7F, 0x80};
    putRam(kSampleAt, bytes, sizeof bytes);
    setUpChannel(0, 1, 0, 4, false);
    keyOn(0);
    aica.produce(4);
    EXPECT_EQ(left(0), 0x1000);
    EXPECT_EQ(left(1), -0x1000);
    EXPECT_EQ(left(2), 0x7F00);
    EXPECT_EQ(left(3), -0x8000);
}

// Yamaha's ADPCM from value 0, step 127, low nibble first: 7 adds 15/8 of
// the step (238) and grows the step by 614/256 (to 304); 7 again adds 570;
// 0xF takes 1366 away; 0 adds 1/8 of the step (218).
TEST_F(ChannelTest, AdpcmDecodesNibblesLowFirstThroughTheStepTable) {
    const std::uint8_t bytes[] = {0x77, 0x0F};
    putRam(kSampleAt, bytes, sizeof bytes);
    setUpChannel(0, 2, 0, 4, false);
    keyOn(0);
    aica.produce(4);
    EXPECT_EQ(left(0), 238);
    EXPECT_EQ(left(1), 808);
    EXPECT_EQ(left(2), -558);
    EXPECT_EQ(left(3), -340);
}

TEST_F(ChannelTest, AdpcmLoopsBackToTheDecoderStateOfItsLoopStart) {
    const std::uint8_t bytes[] = {0x77, 0x0F};
    putRam(kSampleAt, bytes, sizeof bytes);
    setUpChannel(0, 2, 1, 4, true);
    keyOn(0);
    aica.produce(7);
    const std::vector<std::int16_t> expected = {238, 808, -558, -340, 808, -558, -340};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(left(i), expected[i]) << "sample " << i;
}

TEST_F(ChannelTest, TheAdpcmLongStreamDecodesOnThroughItsLoop) {
    const std::uint8_t bytes[] = {0x77, 0x0F};
    putRam(kSampleAt, bytes, sizeof bytes);
    setUpChannel(0, 3, 1, 4, true);
    keyOn(0);
    aica.produce(6);
    // 238, 808, -558, -340, then samples 1 (7) and 2 (0xF) from where the
    // decoder is: step 1570 after the 0, so 7 adds 2943 and grows the step
    // to 3765, whose 15/8 (7059) 0xF takes away.
    const std::vector<std::int16_t> expected = {238, 808, -558, -340, 2603, -4456};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(left(i), expected[i]) << "sample " << i;
}

struct LevelCase {
    const char* name;
    std::uint32_t pan;   ///< DIPAN
    std::uint32_t send;  ///< DISDL
    std::uint32_t total; ///< TL
    std::uint32_t master;///< MVOL
    double left, right;  ///< of full level
};

class LevelTest : public test::AicaFixture, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelTest, PanSendTotalAndMasterLevelsScaleEachSide) {
    const LevelCase& c = GetParam();
    putPcm16(kSampleAt, std::vector<std::int16_t>(4, 0x4000));
    setUpChannel(0, 0, 0, 4, true);
    writeChannel(0, 0x24, (c.send << 8) | c.pan);
    writeChannel(0, 0x28, c.total << 8);
    write(kMvol, c.master);
    keyOn(0);
    aica.produce(8);
    EXPECT_NEAR(left(7), 0x4000 * c.left, 0x4000 * 0.01 + 1);
    EXPECT_NEAR(right(7), 0x4000 * c.right, 0x4000 * 0.01 + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelTest,
    ::testing::Values(LevelCase{"centre", 0x00, 0xF, 0, 0xF, 1, 1},
                      LevelCase{"left_down_12_db", 0x04, 0xF, 0, 0xF, 0.25, 1},
                      LevelCase{"right_down_12_db", 0x14, 0xF, 0, 0xF, 1, 0.25},
                      LevelCase{"hard_right", 0x0F, 0xF, 0, 0xF, 0, 1},
                      LevelCase{"hard_left", 0x1F, 0xF, 0, 0xF, 1, 0},
                      LevelCase{"send_6_db_down", 0x00, 0xD, 0, 0xF, 0.5, 0.5},
                      LevelCase{"send_off", 0x00, 0x0, 0, 0xF, 0, 0},
                      LevelCase{"total_level_6_db_down", 0x00, 0xF, 0x10, 0xF, 0.5, 0.5},
                      LevelCase{"total_level_48_db_down", 0x00, 0xF, 0x80, 0xF, 1.0 / 256, 1.0 / 256},
                      LevelCase{"master_6_db_down", 0x00, 0xF, 0, 0xD, 0.5, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

struct CdLevelCase {
    const char* name;
    std::uint32_t leftInput, rightInput; ///< EXTS 0 and 1: EFSDL << 8 | EFPAN
    double left, right;                  ///< of the CD's left sample (the right one is 0)
};

class CdInputTest : public test::AicaFixture, public ::testing::WithParamInterface<CdLevelCase> {};

/// The CD's left side carries 0x4000 and its right side nothing, so what
/// comes out shows where the left input went.
TEST_P(CdInputTest, TheCdsSidesAreMixedAtTheirInputsLevelAndPan) {
    const CdLevelCase& c = GetParam();
    aica.setCdInput([](std::int16_t* stereo, std::size_t frames) {
        for (std::size_t i = 0; i < frames; ++i) {
            stereo[i * 2] = 0x4000;
            stereo[i * 2 + 1] = 0;
        }
    });
    write(0x2040, c.leftInput);
    write(0x2044, c.rightInput);
    aica.produce(4);
    EXPECT_NEAR(left(3), 0x4000 * c.left, 0x4000 * 0.01 + 1);
    EXPECT_NEAR(right(3), 0x4000 * c.right, 0x4000 * 0.01 + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CdInputTest,
    ::testing::Values(CdLevelCase{"off_until_set", 0, 0, 0, 0}, CdLevelCase{"centre", 0xF00, 0xF00, 1, 1},
                      CdLevelCase{"left_only", 0xF1F, 0xF0F, 1, 0},
                      // KallistiOS's start-up pans: EFPAN 0x0F and 0x1F.
                      CdLevelCase{"kos_default", 0xF0F, 0xF1F, 0, 1},
                      CdLevelCase{"level_6_db_down", 0xD00, 0xF00, 0.5, 0.5},
                      CdLevelCase{"only_the_right_input_on", 0x000, 0xF00, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelTest, ChannelsAddUpAndTheMixClips) {
    putPcm16(kSampleAt, std::vector<std::int16_t>(4, 0x6000));
    setUpChannel(0, 0, 0, 4, true);
    setUpChannel(1, 0, 0, 4, true);
    writeChannel(1, 0x00, read(0x80) | 0x4000u); // KYONB alone: waits for a KYONEX
    aica.produce(1);
    EXPECT_FALSE(aica.channel(1).active());
    out.clear();
    keyOn(0); // KYONEX starts every channel whose KYONB is set
    aica.produce(2);
    EXPECT_EQ(left(1), 32767);
    EXPECT_TRUE(aica.channel(1).active());
}

// The envelope's whole range takes Yamaha's time for the rate: at KRS 0xF
// the effective rate is twice the register's; rate 32 (register 0x10)
// attacks in 47 ms and decays the whole range in 690 ms.
struct EnvelopeCase {
    const char* name;
    std::uint32_t rates;   ///< the word at 0x10: AR, D1R, D2R
    std::uint32_t release; ///< the word at 0x14's low bits: RR and DL
    bool keyOffFirst;      ///< key off once the attack is over
    unsigned stateAfter;   ///< SGC once `samples` have passed
    double samples;
};

class EnvelopeTest : public test::AicaFixture, public ::testing::WithParamInterface<EnvelopeCase> {};

TEST_P(EnvelopeTest, EachStateTakesTheTimeOfItsRate) {
    const EnvelopeCase& c = GetParam();
    putPcm16(kSampleAt, std::vector<std::int16_t>(4, 0x4000));
    setUpChannel(0, 0, 0, 4, true);
    writeChannel(0, 0x10, c.rates);
    writeChannel(0, 0x14, (0xFu << 10) | c.release);
    keyOn(0);
    aica.produce(1);
    if (c.keyOffFirst) keyOff(0);
    write(kMslc, 0);
    const auto state = [this] { return (read(kEgReadback) >> 13) & 3u; };
    const unsigned before = state();
    const auto early = static_cast<std::size_t>(c.samples * 0.98);
    aica.produce(early);
    EXPECT_EQ(state(), before) << "changed too soon";
    aica.produce(static_cast<std::size_t>(c.samples * 1.02) - early);
    if (c.stateAfter == 4) {
        EXPECT_FALSE(aica.channel(0).active()) << "release reached silence: the channel stops";
    } else {
        EXPECT_EQ(state(), c.stateAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnvelopeTest,
    ::testing::Values(
        // Attack at rate 32 (47 ms) to full level, then decay 1.
        // (DL 0x1F and D1R 0 keep it there.)
        EnvelopeCase{"attack", 0x10, 0x1F | (0x1Fu << 5), false, 1, 47 * 44.1},
        // Decay 1 at rate 32 down to DL 0x10 (0x200 of 0x3FF), then decay 2.
        EnvelopeCase{"decay_1", 0x1F | (0x10u << 6), 0x1F | (0x10u << 5), false, 2, 690 * 44.1 * 0x200 / 0x3FF},
        // Release at rate 32 from full level to silence: the channel stops.
        EnvelopeCase{"release", 0x1F, 0x10, true, 4, 690 * 44.1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelTest, WithLpslnkTheAttackLastsUntilTheLoopStart) {
    putPcm16(kSampleAt, std::vector<std::int16_t>(200, 0x4000));
    setUpChannel(0, 0, 100, 200, true);
    writeChannel(0, 0x10, 0x1F | (0x1Fu << 6)); // AR and D1R fastest
    writeChannel(0, 0x14, (1u << 14) | (0xFu << 10) | (0x1Fu << 5) | 0x1F); // LPSLNK, DL 0x1F
    keyOn(0);
    aica.produce(99);
    EXPECT_EQ(aica.channel(0).envelopeState(), EnvelopeState::Attack);
    EXPECT_EQ(left(98), 0x4000) << "at full level while it waits";
    aica.produce(2);
    EXPECT_NE(aica.channel(0).envelopeState(), EnvelopeState::Attack);
}

TEST_F(ChannelTest, KeyRateScalingSpeedsTheEnvelopeWithThePitch) {
    EXPECT_EQ(effectiveRate(0x10, 0xF, 3, 0), 32u) << "KRS 0xF: no scaling";
    EXPECT_EQ(effectiveRate(0x10, 0, 0, 0), 32u);
    EXPECT_EQ(effectiveRate(0x10, 2, 1, 0x200), 32u + 6 + 1);
    EXPECT_EQ(effectiveRate(0x10, 0, -4, 0), 24u);
    EXPECT_EQ(effectiveRate(0x1F, 0xE, 7, 0x3FF), 63u) << "at most 63";
    EXPECT_EQ(effectiveRate(0, 0xE, 7, 0), 0u) << "rate 0 holds whatever the pitch";
}

TEST_F(ChannelTest, KeyOffReleasesOnlyTheChannelsWhoseKyonbIsClear) {
    putPcm16(kSampleAt, std::vector<std::int16_t>(4, 0x4000));
    setUpChannel(0, 0, 0, 4, true);
    setUpChannel(1, 0, 0, 4, true);
    keyOn(0);
    aica.produce(1);
    keyOff(1);
    aica.produce(1);
    EXPECT_TRUE(aica.channel(0).active());
    EXPECT_NE(aica.channel(0).envelopeState(), EnvelopeState::Release);
    EXPECT_FALSE(aica.channel(1).active()) << "released at the fastest rate";
}

TEST_F(ChannelTest, AnEndedOneShotWaitsForItsOwnKeyOffBeforeItPlaysAgain) {
    putPcm16(kSampleAt, {100, 200, 300, 400});
    setUpChannel(0, 0, 0, 4, false);
    setUpChannel(1, 0, 0, 4, true);
    keyOn(0);
    aica.produce(8);
    ASSERT_FALSE(aica.channel(0).active());
    keyOn(1); // KYONEX again, channel 0's KYONB still set
    EXPECT_FALSE(aica.channel(0).active()) << "no new edge on channel 0";
    keyOff(0);
    keyOn(0);
    EXPECT_TRUE(aica.channel(0).active());
}

TEST_F(ChannelTest, AnAmplitudeLfoTurnsTheLevelDownByItsDepth) {
    putPcm16(kSampleAt, std::vector<std::int16_t>(4, 0x4000));
    setUpChannel(0, 0, 0, 4, true);
    // Square wave, 24 dB deep, at 172 Hz: half the time 24 dB down.
    writeChannel(0, 0x1C, (31u << 10) | (1u << 3) | 7u);
    keyOn(0);
    aica.produce(4410);
    int full = 0, down = 0;
    for (std::size_t i = 0; i < frames(); ++i) {
        if (std::abs(left(i) - 0x4000) <= 0x40) ++full;
        if (std::abs(left(i) - 0x4000 / 16) <= 0x10) ++down;
    }
    EXPECT_NEAR(full, 2205, 100);
    EXPECT_NEAR(down, 2205, 100);
}

TEST_F(ChannelTest, APitchLfoSwingsThePitchAboutTheNote) {
    putPcm16(kSampleAt, square(8, 0x4000));
    setUpChannel(0, 0, 0, 16, true);
    // Triangle, 230 cents deep, slow: the wave's rate now above, now below.
    writeChannel(0, 0x1C, (20u << 10) | (2u << 8) | (7u << 5));
    keyOn(0);
    aica.produce(44100);
    // 6.15 Hz: in windows of 1000 samples the wave's rate comes near the
    // swing's top and bottom (14% either way), and on average it is the note.
    unsigned most = 0, least = 1000, all = 0;
    for (std::size_t start = 1; start + 1000 <= frames(); start += 1000) {
        unsigned edges = 0;
        for (std::size_t i = start; i < start + 1000; ++i) {
            if (left(i - 1) < 0 && left(i) >= 0) ++edges;
        }
        most = std::max(most, edges);
        least = std::min(least, edges);
        all += edges;
    }
    EXPECT_GE(most, 68u);
    EXPECT_LE(least, 57u);
    EXPECT_NEAR(all, 44000 / 16, 44000 / 16 * 0.03);
}

// Not a timed check: the host's cost of the chip at its busiest, printed.
TEST_F(ChannelTest, CostOfASecondOfAllChannelsAndTheArm) {
    putPcm16(kSampleAt, square(64, 0x100));
    for (unsigned n = 0; n < Aica::kChannels; ++n) {
        setUpChannel(n, 0, 0, 128, true);
        writeChannel(n, 0x18, (1u << 11) | (n * 16)); // each its own pitch
        writeChannel(n, 0x1C, (20u << 10) | (2u << 8) | (3u << 5) | (2u << 3) | 3u); // both LFOs
        writeChannel(n, 0x00, read(n * 0x80) | 0x4000u);
    }
    keyOn(0);
    const std::uint32_t loop[] = {0xE2800001 /* add r0, r0, #1 */, 0xEAFFFFFD /* b 0 */};
    putRam(0, loop, sizeof loop);
    write(kArmReset, 0);
    aica.produce(44100);
    for (unsigned n = 0; n < Aica::kChannels; ++n) ASSERT_TRUE(aica.channel(n).active()) << n;
    EXPECT_EQ(frames(), 44100u);
    EXPECT_GT(aica.arm().reg(0), 44100u) << "the ARM7 ran all along";
    std::printf("the sound chip: one second of 64 channels and the ARM7 in %.1f ms of the host's time\n",
                static_cast<double>(aica.busy().count()) / 1e6);
}

} // namespace
} // namespace dm::dreamcast
