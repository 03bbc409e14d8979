#include "dreamcast/aica/aica_lfo.hpp"

#include <array>
#include <cmath>

namespace dm::dreamcast {
namespace {

/// LFOF's frequencies in Hz.
constexpr std::array<double, 32> kFrequencyHz = {0.17, 0.19, 0.23, 0.27, 0.34, 0.39, 0.45, 0.55, 0.68, 0.78, 0.92,
                                                 1.10, 1.39, 1.60, 1.87, 2.27, 2.87, 3.31, 3.92, 4.79, 6.15, 7.18,
                                                 8.60, 10.8, 14.4, 17.2, 21.5, 28.7, 43.1, 57.4, 86.1, 172.3};
/// PLFOS's largest swing in cents.
constexpr std::array<double, 8> kPitchCents = {0, 3.4, 6.7, 13.5, 27, 55, 112, 230};
/// ALFOS's largest attenuation in dB.
constexpr std::array<double, 8> kAmplitudeDb = {0, 0.4, 0.8, 1.5, 3, 6, 12, 24};

std::array<std::uint32_t, 32> phaseSteps() {
    std::array<std::uint32_t, 32> steps{};
    for (unsigned i = 0; i < 32; ++i) {
        steps[i] = static_cast<std::uint32_t>(std::lround(kFrequencyHz[i] * 256.0 * (1u << 24) / 44100.0));
    }
    return steps;
}
const std::array<std::uint32_t, 32> kPhaseSteps = phaseSteps();

} // namespace

void Lfo::step(const Settings& settings) {
    if (settings.reset) {
        phase_ = 0;
        return;
    }
    const std::uint32_t before = phase_ >> 24;
    phase_ += kPhaseSteps[settings.frequency & 31u];
    // The noise wave takes a new value once per step of the phase's top byte.
    if ((phase_ >> 24) != before) noise_ = noise_ * 1103515245u + 12345u;
}

unsigned Lfo::wave(unsigned shape) const {
    const unsigned p = phase_ >> 24;
    switch (shape & 3u) {
    case 0: return p;                                  // saw
    case 1: return p < 128 ? 0 : 255;                  // square
    case 2: return p < 128 ? p * 2 : (255 - p) * 2 + 1; // triangle
    default: return (noise_ >> 16) & 0xFFu;            // noise
    }
}

double Lfo::pitchFactor(const Settings& settings) const {
    if (settings.pitchDepth == 0) return 1.0;
    // The pitch swings both ways about the note: the wave taken as signed.
    const double swing = (static_cast<double>(wave(settings.pitchWave)) - 128.0) / 128.0;
    return std::exp2(swing * kPitchCents[settings.pitchDepth & 7u] / 1200.0);
}

std::uint32_t Lfo::attenuation(const Settings& settings) const {
    if (settings.amplitudeDepth == 0) return 0;
    // 64 envelope steps are 6 dB.
    const double most = kAmplitudeDb[settings.amplitudeDepth & 7u] * 64.0 / 6.0;
    return static_cast<std::uint32_t>(most * wave(settings.amplitudeWave) / 255.0);
}

} // namespace dm::dreamcast
