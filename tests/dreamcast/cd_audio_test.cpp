// The drive's audio output on a GD-ROM held in memory (track 1 data at
// 150, track 2 audio at 600, track 3 data at 45150): which samples come out
// of a play, its repeats, its end, and the pause in between.
#include "dreamcast/gdrom/cd_audio.hpp"

#include "gdrom_test_disc.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace dm::dreamcast {
namespace {

using test::MemoryDisc;
constexpr std::size_t kSector = CdAudio::kSamplesPerSector;

/// Audio sectors 600.. each hold their own number in the left samples and
/// its negative in the right.
MemoryDisc numberedDisc() {
    MemoryDisc disc;
    disc.putAudio(448, 448, -448); // in the data track: never played
    for (std::uint32_t fad = 600; fad < 610; ++fad) {
        disc.putAudio(fad, static_cast<std::int16_t>(fad), static_cast<std::int16_t>(-static_cast<int>(fad)));
    }
    return disc;
}

/// The left sample at the start of each sector of `sectors` from the output.
std::vector<int> sectorsPlayed(CdAudio& audio, std::size_t sectors) {
    std::vector<std::int16_t> out(sectors * kSector * 2);
    audio.fill(out.data(), sectors * kSector);
    std::vector<int> firsts;
    for (std::size_t i = 0; i < sectors; ++i) firsts.push_back(out[i * kSector * 2]);
    return firsts;
}

TEST(CdAudioTest, SamplesComeLeftThenRightAtOneSectorPer588Pairs) {
    const MemoryDisc disc = numberedDisc();
    CdAudio audio(disc);
    audio.play(600, 602, 0);
    EXPECT_EQ(audio.state(), CdAudio::State::Playing);
    std::vector<std::int16_t> out(kSector * 2 * 2);
    audio.fill(out.data(), kSector * 2);
    EXPECT_EQ(out[0], 600);
    EXPECT_EQ(out[1], -600);
    EXPECT_EQ(out[kSector * 2 - 2], 600);
    EXPECT_EQ(out[kSector * 2], 601);
    EXPECT_EQ(out[kSector * 2 + 1], -601);
}

struct PlayCase {
    const char* name;
    std::uint32_t start, end;
    unsigned repeats;
    std::size_t sectors;      ///< how many sectors' time to take
    std::vector<int> firsts;  ///< the left sample each of them starts with
    CdAudio::State after;
};

class CdAudioPlayTest : public ::testing::TestWithParam<PlayCase> {};

TEST_P(CdAudioPlayTest, PlaysTheRangeThenRepeatsOrPauses) {
    const PlayCase& c = GetParam();
    const MemoryDisc disc = numberedDisc();
    CdAudio audio(disc);
    audio.play(c.start, c.end, c.repeats);
    EXPECT_EQ(sectorsPlayed(audio, c.sectors), c.firsts);
    EXPECT_EQ(audio.state(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CdAudioPlayTest,
    ::testing::Values(PlayCase{"once_then_silence", 600, 602, 0, 4, {600, 601, 0, 0}, CdAudio::State::Paused},
                      PlayCase{"twice_more", 600, 602, 2, 7, {600, 601, 600, 601, 600, 601, 0},
                               CdAudio::State::Paused},
                      PlayCase{"for_ever", 603, 604, CdAudio::kForever, 5, {603, 603, 603, 603, 603},
                               CdAudio::State::Playing},
                      // A data track and the sectors the disc holds nothing for are silent.
                      PlayCase{"data_track_is_silent", 448, 450, 0, 2, {0, 0}, CdAudio::State::Paused},
                      PlayCase{"unheld_audio_is_silent", 609, 612, 0, 3, {609, 0, 0}, CdAudio::State::Paused},
                      PlayCase{"empty_range", 602, 602, 0, 1, {0}, CdAudio::State::Idle}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CdAudioTest, PauseHoldsThePlaceAndResumeGoesOnFromIt) {
    const MemoryDisc disc = numberedDisc();
    CdAudio audio(disc);
    audio.play(600, 605, 0);
    std::vector<std::int16_t> half(kSector);
    audio.fill(half.data(), kSector / 2); // half of sector 600
    audio.pause();
    EXPECT_EQ(sectorsPlayed(audio, 1), std::vector<int>{0});
    EXPECT_EQ(audio.position(), 600u);
    audio.resume();
    audio.fill(half.data(), kSector / 2); // the rest of 600
    EXPECT_EQ(half[0], 600);
    EXPECT_EQ(sectorsPlayed(audio, 1), std::vector<int>{601});
    audio.stop();
    EXPECT_EQ(audio.state(), CdAudio::State::Idle);
    audio.resume();
    EXPECT_EQ(sectorsPlayed(audio, 1), std::vector<int>{0});
}

TEST(CdAudioTest, APlayThatEndedDoesNotResume) {
    const MemoryDisc disc = numberedDisc();
    CdAudio audio(disc);
    audio.play(600, 601, 0);
    sectorsPlayed(audio, 1);
    EXPECT_EQ(audio.state(), CdAudio::State::Paused);
    audio.resume();
    EXPECT_EQ(audio.state(), CdAudio::State::Paused);
}

} // namespace
} // namespace dm::dreamcast
