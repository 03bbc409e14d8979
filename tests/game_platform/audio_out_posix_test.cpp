// Sound output through SDL2 with the drivers SDL picks by environment.
#include "game/audio_out.hpp"
#include "scoped_variable.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dm::game {
namespace {

/// SDL_AUDIODRIVER for one case.
class AudioDriver : public ScopedVariable {
public:
    explicit AudioDriver(const char* name) : ScopedVariable("SDL_AUDIODRIVER", name) {}
};

TEST(AudioOutSdl, NoSoundDeviceGoesOnSilently) {
    AudioDriver driver("no-such-driver");
    auto audio = AudioOut::open(false, 100);
    EXPECT_EQ(audio->description().rfind("sound: none (no device: ", 0), 0u) << audio->description();
    std::vector<std::int16_t> second(kAudioRate, -5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(audio->queue(second.data(), second.size()), second.size());
}

TEST(AudioOutSdl, ADeviceQueuesAtMostHalfASecondAhead) {
    AudioDriver driver("dummy");  // plays into nothing, at the device's pace
    auto audio = AudioOut::open(false, 100);
    EXPECT_EQ(audio->description(), "sound: default device (dummy)");
    std::vector<std::int16_t> second(kAudioRate, 100);
    EXPECT_EQ(audio->queue(second.data(), second.size()), std::size_t(kAudioRate / 2));
    EXPECT_LT(audio->queue(second.data(), second.size()), std::size_t(kAudioRate / 2));
}

} // namespace
} // namespace dm::game
