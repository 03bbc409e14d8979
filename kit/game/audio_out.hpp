#pragma once
#include "game/guest/contract.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string> // addition: description() returns a std::string

namespace dm::game {

inline constexpr int kAudioRate = KIT_AUDIO_RATE; ///< signed 16-bit mono

/// What the output plays: signed 16-bit samples at `rate`, `channels` of
/// them interleaved (left first).
struct AudioFormat {
    int rate;
    int channels;
};
/// The kit's own programs' sound.
inline constexpr AudioFormat kKitAudioFormat{kAudioRate, 1};
/// A console program's: the sound chip's output.
inline constexpr AudioFormat kConsoleAudioFormat{44100, 2};

/// The platform's ordinary sound output. Never fails for want of a device:
/// with no sound device, or muted, it takes samples and plays nothing.
class AudioOut {
public:
    virtual ~AudioOut() = default;
    /// volumePercent 0..100; muted (--mute) opens no device at all. Throws
    /// std::runtime_error only when sound is wanted and the platform's sound
    /// library itself (SDL2 on Linux) is missing: a broken installation.
    static std::unique_ptr<AudioOut> open(bool muted, int volumePercent, AudioFormat format = kKitAudioFormat);
    /// Queues samples for playing (`count` values, all channels' together);
    /// returns how many it took (all of them when muted or without a device;
    /// fewer only when its queue is full, about half a second ahead).
    virtual std::size_t queue(const std::int16_t* samples, std::size_t count) = 0;
    /// Samples queued and not yet played, where the output can tell
    /// (nullopt where it cannot, as when nothing plays).
    virtual std::optional<std::size_t> queued() const { return std::nullopt; }
    /// One line for the log ("sound: default device", "sound: none (muted)").
    virtual std::string description() const = 0;
};

} // namespace dm::game
