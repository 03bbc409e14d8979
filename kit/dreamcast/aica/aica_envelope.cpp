/*
 * Moves a channel's attenuation by one step per sample, using per-rate increments worked out once
 * from tables of times. effectiveRate() turns register values into the 0 to 63 rates that step()
 * expects. After start(), step() goes from attack to the decays by itself, while release comes
 * only from release(). The level is kept with 16 fraction bits so that slow rates still add up.
 */
#include "dreamcast/aica/aica_envelope.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace dm::dreamcast {
namespace {

constexpr double kSampleRate = 44100.0;

/// Milliseconds from silence to full level at each rate (Yamaha's table; 0
/// for the two fastest, which are instant). Rates 0 and 1 never move.
constexpr std::array<double, 64> kAttackMs = {
    0,    0,    8100, 6900, 6000, 4800, 4000, 3400, 3000, 2400, 2000, 1700, 1500, 1200, 1000, 860,
    760,  600,  500,  430,  380,  300,  250,  220,  190,  150,  130,  110,  95,   76,   63,   55,
    47,   38,   31,   27,   24,   19,   15,   13,   12,   9.4,  7.9,  6.8,  6.0,  4.7,  3.8,  3.4,
    3.0,  2.4,  2.0,  1.8,  1.6,  1.3,  1.1,  0.93, 0.85, 0.65, 0.53, 0.44, 0.40, 0.35, 0,    0};
/// Milliseconds from full level to silence at each rate, for decay and
/// release alike.
constexpr std::array<double, 64> kDecayMs = {
    0,     0,     118200, 101300, 88600, 70900, 59100, 50700, 44300, 35500, 29600, 25300, 22200,
    17700, 14800, 12700,  11100,  8900,  7400,  6300,  5500,  4400,  3700,  3200,  2800,  2200,
    1800,  1600,  1400,   1100,   920,   790,   690,   550,   460,   390,   340,   270,   230,
    200,   170,   140,    110,    98,    85,    68,    57,    49,    43,    34,    28,    25,
    22,    18,    14,     12,     11,    8.5,   7.1,   6.1,   5.4,   4.3,   3.6,   3.1};

/// The level's change per sample, in 1/65536 steps, for a whole-range time.
std::array<std::uint32_t, 64> stepsFor(const std::array<double, 64>& ms) {
    std::array<std::uint32_t, 64> steps{};
    // Rates 0 and 1 keep their zero step, so their table entries never reach the division.
    for (unsigned r = 2; r < 64; ++r) {
        const double samples = ms[r] * kSampleRate / 1000.0;
        // Decay rate 63 takes 3.1 ms, about 137 samples, so each sample moves the level by about
        // 7.5 of its 1023 steps. A time of one sample or less covers the range at once, which also
        // avoids dividing by zero.
        steps[r] = samples <= 1.0 ? (Envelope::kSilent << 16) : static_cast<std::uint32_t>(std::lround(Envelope::kSilent * 65536.0 / samples));
    }
    return steps;
}

const std::array<std::uint32_t, 64> kAttackSteps = stepsFor(kAttackMs);
const std::array<std::uint32_t, 64> kDecaySteps = stepsFor(kDecayMs);

} // namespace

// Rate 10 with krs 2, octave 1 and bit 9 of fns set gives 20 + 6 + 1 = 27. Low octaves can take
// the sum below zero, hence the signed arithmetic before the clamp.
unsigned effectiveRate(unsigned rate, unsigned krs, int octave, unsigned fns) {
    if (rate == 0) return 0;
    int r = static_cast<int>(rate) * 2;
    if (krs != 0xFu) r += (static_cast<int>(krs) + octave) * 2 + static_cast<int>((fns >> 9) & 1u);
    return static_cast<unsigned>(std::clamp(r, 0, 63));
}

std::uint32_t Envelope::attackStep(unsigned rate) { return kAttackSteps[rate & 63u]; }
std::uint32_t Envelope::decayStep(unsigned rate) { return kDecaySteps[rate & 63u]; }

void Envelope::start() {
    level_ = kTop;
    state_ = EnvelopeState::Attack;
}

void Envelope::endAttack() {
    if (state_ == EnvelopeState::Attack) state_ = EnvelopeState::Decay1;
}

bool Envelope::step(const Rates& rates) {
    switch (state_) {
    case EnvelopeState::Attack: {
        const std::uint32_t step = attackStep(rates.attack);
        // Compared first because the level is unsigned and would wrap below zero.
        level_ = step >= level_ ? 0 : level_ - step;
        // With holdAttack set, the level waits at 0 in this state until endAttack() or a step
        // without the hold.
        if (level_ == 0 && !rates.holdAttack) state_ = EnvelopeState::Decay1;
        return true;
    }
    case EnvelopeState::Decay1: {
        level_ = std::min(kTop, level_ + decayStep(rates.decay1));
        // A decay level of 0 ends this state on its first step; 31 ends it at 992.
        if (level() >= (rates.decayLevel << 5)) state_ = EnvelopeState::Decay2;
        return true;
    }
    case EnvelopeState::Decay2: level_ = std::min(kTop, level_ + decayStep(rates.decay2)); return true;
    case EnvelopeState::Release:
        level_ = std::min(kTop, level_ + decayStep(rates.release));
        // Only release reports an end: a decay that has reached silence still returns true.
        return level_ < kTop;
    }
    return true;
}

} // namespace dm::dreamcast
