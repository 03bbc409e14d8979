// SDL2 loaded at run time: a missing or wrong library is one line naming it;
// the installed one gives functions that work.
#include "game/sdl_library.hpp"
#include "scoped_variable.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace dm::game {
namespace {

// Each case must throw std::runtime_error. The expected reasons are the dynamic loader's own
// wording, so they hold only where it phrases its errors this way.
TEST(SdlLibrary, AMissingOrWrongLibraryIsOneLineNamingIt) {
    struct Case { const char* name; const char* reason; };
    const Case cases[] = {
        {"libSDL2-no-such-version.so.0", "cannot open shared object file"},
        {"/nonexistent/libSDL2-2.0.so.0", "No such file or directory"},
        {"libm.so.6", "undefined symbol: SDL_SetMainReady"}, // a library, but not SDL2
    };
    for (const Case& c : cases) {
        try {
            loadSdlLibrary(c.name);
            // Reached only when the load returns normally, which is the failure here.
            ADD_FAILURE() << c.name << " loaded";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(message.rfind(std::string("SDL2 could not be loaded (") + c.name + "): ", 0), 0u) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST(SdlLibrary, TheProcessLoadsTheDefaultLibraryOnce) {
    EXPECT_STREQ(defaultSdlLibrary(), "libSDL2-2.0.so.0");
    const SdlLibrary& first = sdl();
    // Comparing addresses shows that both calls return one object, not two equal copies.
    EXPECT_EQ(&first, &sdl());
    // Another load of the same name reaches the same code.
    EXPECT_EQ(loadSdlLibrary(defaultSdlLibrary()).queueAudio, first.queueAudio);
}

TEST(SdlLibrary, SoundFunctionsWork) {
    // Set before initSubSystem, because SDL reads the variable when it picks a driver; dummy needs
    // no sound hardware.
    ScopedVariable driver("SDL_AUDIODRIVER", "dummy");
    const SdlLibrary& sdl = dm::game::sdl();
    sdl.setMainReady();
    ASSERT_EQ(sdl.initSubSystem(SDL_INIT_AUDIO), 0) << sdl.getError();
    EXPECT_STREQ(sdl.getCurrentAudioDriver(), "dummy");
    SDL_AudioSpec wanted{};
    wanted.freq = 22050;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    // The null name and 0 ask for the default playback device. The zeroed spec has no callback,
    // which is what lets queueAudio feed the device.
    const SDL_AudioDeviceID device = sdl.openAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    ASSERT_NE(device, 0u) << sdl.getError();
    // A device opens paused, so nothing drains what is queued.
    const std::vector<std::int16_t> samples(1000, 7);
    // The length is in bytes: 1000 mono samples of 2 bytes each make 2000.
    EXPECT_EQ(sdl.queueAudio(device, samples.data(), 2000), 0) << sdl.getError();
    EXPECT_EQ(sdl.getQueuedAudioSize(device), 2000u);
    // Unpausing has to follow the size check, since a running device would start to empty the
    // queue.
    sdl.pauseAudioDevice(device, 0);
    sdl.closeAudioDevice(device);
    sdl.quitSubSystem(SDL_INIT_AUDIO);
    EXPECT_EQ(sdl.getCurrentAudioDriver(), nullptr);
}

TEST(SdlLibrary, WindowFunctionsWork) {
    // The offscreen driver lets the window be created without a display.
    ScopedVariable driver("SDL_VIDEODRIVER", "offscreen");
    const SdlLibrary& sdl = dm::game::sdl();
    ASSERT_EQ(sdl.initSubSystem(SDL_INIT_VIDEO), 0) << sdl.getError();
    EXPECT_STREQ(sdl.getCurrentVideoDriver(), "offscreen");
    SDL_Window* window = sdl.createWindow("test", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << sdl.getError();
    EXPECT_NE(sdl.getWindowFlags(window) & SDL_WINDOW_HIDDEN, 0u);
    sdl.destroyWindow(window);
    sdl.quitSubSystem(SDL_INIT_VIDEO);
    EXPECT_EQ(sdl.getCurrentVideoDriver(), nullptr);
}

} // namespace
} // namespace dm::game
