#pragma once
#include "game/audio_out.hpp"

#include <string>

namespace dm::game {

/// The sound output used when nothing may or can play: muted, or no device.
/// Takes every sample and drops it, so the game runs on at the same pace.
class SilentAudioOut final : public AudioOut {
public:
    /// reason completes "sound: none (...)", e.g. "muted".
    explicit SilentAudioOut(std::string reason) : reason_(std::move(reason)) {}
    std::size_t queue(const std::int16_t*, std::size_t count) override { return count; }
    std::string description() const override { return "sound: none (" + reason_ + ")"; }

private:
    std::string reason_;
};

} // namespace dm::game
