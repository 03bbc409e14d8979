#pragma once
// A channel's low-frequency oscillator: one wave (saw, square, triangle or
// noise) at one of 32 rates from 0.17 Hz to 172 Hz, which moves the pitch
// (PLFOS, up to 230 cents either way) and the level (ALFOS, up to 24 dB
// down). LFORE holds it at its start.
#include <cstdint>

namespace dm::dreamcast {

class Lfo {
public:
    struct Settings {
        unsigned frequency;     ///< LFOF, 0-31
        unsigned pitchWave;     ///< PLFOWS
        unsigned pitchDepth;    ///< PLFOS, 0-7
        unsigned amplitudeWave; ///< ALFOWS
        unsigned amplitudeDepth;///< ALFOS, 0-7
        bool reset;             ///< LFORE
    };

    void restart() { phase_ = 0; }
    /// One sample's step.
    void step(const Settings& settings);
    /// The pitch's factor now (1.0 with no pitch depth).
    double pitchFactor(const Settings& settings) const;
    /// The attenuation it adds now, in the envelope's steps (64 to 6 dB).
    std::uint32_t attenuation(const Settings& settings) const;

private:
    /// The wave's value at the phase, 0-255.
    unsigned wave(unsigned shape) const;

    std::uint32_t phase_ = 0; ///< 8.24 fixed point: one cycle is 256
    std::uint32_t noise_ = 1;
};

} // namespace dm::dreamcast
