#include "game/audio_out.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace dm::game {
namespace {

TEST(AudioOut, MutedTakesEverySampleAndOpensNoDevice) {
    auto audio = AudioOut::open(true, 80);
    EXPECT_EQ(audio->description(), "sound: none (muted)");
    std::vector<std::int16_t> second(kAudioRate, 1000);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(audio->queue(second.data(), second.size()), second.size());
    EXPECT_EQ(audio->queue(second.data(), 0), 0u);
}

TEST(AudioOut, TheDefaultOutputNeverRefusesMoreThanItsHalfSecond) {
    // Whatever this machine has (a device, or none): the first half second is
    // always taken, and a full queue never makes the game wait.
    auto audio = AudioOut::open(false, 50);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->description().rfind("sound: ", 0), 0u) << audio->description();
    std::vector<std::int16_t> tone(kAudioRate / 2);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = std::int16_t((i % 50) < 25 ? 3000 : -3000);
    EXPECT_EQ(audio->queue(tone.data(), tone.size()), tone.size()) << audio->description();
    for (int i = 0; i < 4; ++i) EXPECT_LE(audio->queue(tone.data(), tone.size()), tone.size());
}

} // namespace
} // namespace dm::game
