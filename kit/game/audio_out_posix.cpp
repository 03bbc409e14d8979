// Sound output on Linux: SDL2's audio queue on the default device, SDL2 being
// reached only through the library loaded at run time (sdl_library.hpp).
#include "game/audio_out.hpp"
#include "game/audio_out_silent.hpp"
#include "game/audio_out_volume.hpp"
#include "game/sdl_library.hpp"

#include <algorithm>
#include <vector>

namespace dm::game {
namespace {


class SdlAudioOut final : public AudioOut {
public:
    SdlAudioOut(const SdlLibrary& sdl, SDL_AudioDeviceID device, int volumePercent, AudioFormat format)
        : sdl_(sdl), device_(device), volume_(volumePercent),
          maxQueued_(static_cast<std::size_t>(format.rate * format.channels / 2)) {}
    ~SdlAudioOut() override {
        sdl_.closeAudioDevice(device_);
        sdl_.quitSubSystem(SDL_INIT_AUDIO);
    }
    SdlAudioOut(const SdlAudioOut&) = delete;
    SdlAudioOut& operator=(const SdlAudioOut&) = delete;

    std::size_t queue(const std::int16_t* samples, std::size_t count) override {
        std::size_t queued = sdl_.getQueuedAudioSize(device_) / sizeof(std::int16_t);
        std::size_t taken = std::min(count, queued < maxQueued_ ? maxQueued_ - queued : 0);
        if (taken == 0) return 0;
        scaled_.assign(samples, samples + taken);
        applyVolume(scaled_.data(), taken, volume_);
        // A failed queue only loses sound; the game must go on as if it played.
        sdl_.queueAudio(device_, scaled_.data(), static_cast<Uint32>(taken * sizeof(std::int16_t)));
        return taken;
    }

    std::optional<std::size_t> queued() const override {
        return sdl_.getQueuedAudioSize(device_) / sizeof(std::int16_t);
    }

    std::string description() const override {
        const char* driver = sdl_.getCurrentAudioDriver();
        return std::string("sound: default device (") + (driver != nullptr ? driver : "SDL") + ")";
    }

private:
    const SdlLibrary& sdl_;
    SDL_AudioDeviceID device_;
    int volume_;
    std::size_t maxQueued_;  ///< about half a second ahead
    std::vector<std::int16_t> scaled_;
};

} // namespace

std::unique_ptr<AudioOut> AudioOut::open(bool muted, int volumePercent, AudioFormat format) {
    if (muted) return std::make_unique<SilentAudioOut>("muted");
    // Throws when SDL2 itself is missing: that is a broken installation, which
    // the player must hear about, not a machine that has no sound device.
    const SdlLibrary& sdl = dm::game::sdl();
    sdl.setMainReady();
    if (sdl.initSubSystem(SDL_INIT_AUDIO) != 0) {
        return std::make_unique<SilentAudioOut>(std::string("no device: ") + sdl.getError());
    }
    SDL_AudioSpec wanted{};
    wanted.freq = format.rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(format.channels);
    wanted.samples = 512;  // short callbacks keep latency low; SDL converts to what the device takes
    SDL_AudioDeviceID device = sdl.openAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) {
        std::string why = sdl.getError();
        sdl.quitSubSystem(SDL_INIT_AUDIO);
        return std::make_unique<SilentAudioOut>("no device: " + why);
    }
    sdl.pauseAudioDevice(device, 0);
    return std::make_unique<SdlAudioOut>(sdl, device, std::clamp(volumePercent, 0, 100), format);
}

} // namespace dm::game
