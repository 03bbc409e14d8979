#pragma once
// A channel's amplitude envelope: an attenuation from 0 (full level) to
// 0x3FF (silence, about 96 dB down) that key-on sends through attack, decay
// 1 (down to the decay level), decay 2 and, at key-off, release. Each state
// moves at its own rate, 0 to 63 once key rate scaling is added (rate 0 and
// 1 hold still); the times the chip takes for the whole range at each rate
// come from Yamaha's tables.
#include <cstdint>

namespace dm::dreamcast {

/// The states, numbered as the SGC readback gives them.
enum class EnvelopeState : std::uint8_t { Attack = 0, Decay1 = 1, Decay2 = 2, Release = 3 };

/// The rate an envelope state runs at: `rate` is the register's 5-bit value
/// (AR, D1R, D2R, RR), scaled by the pitch (octave and the top bit of FNS)
/// unless KRS is 0xF. The result is 0 to 63; a register value of 0 stays 0.
unsigned effectiveRate(unsigned rate, unsigned krs, int octave, unsigned fns);

class Envelope {
public:
    static constexpr std::uint32_t kSilent = 0x3FF;

    struct Rates {
        unsigned attack, decay1, decay2, release; ///< effective rates, 0 to 63
        std::uint32_t decayLevel;                 ///< DL: decay 1 ends at DL << 5
        bool holdAttack = false;                  ///< LPSLNK before the loop start: full level waits
    };

    /// Key-on: attack from silence.
    void start();
    /// Key-off: release from where the level is.
    void release() { state_ = EnvelopeState::Release; }
    /// Loop start reached with LPSLNK: the attack ends there.
    void endAttack();
    /// One sample's step. Returns false once release has reached silence:
    /// the channel then stops.
    bool step(const Rates& rates);

    std::uint32_t level() const { return level_ >> kFraction; }
    EnvelopeState state() const { return state_; }

    /// The level's change per sample at `rate`, in 1/65536 steps: 0 for
    /// rates 0 and 1, which hold; the whole range at once for the fastest.
    static std::uint32_t attackStep(unsigned rate);
    static std::uint32_t decayStep(unsigned rate);

private:
    static constexpr unsigned kFraction = 16;
    static constexpr std::uint32_t kTop = kSilent << kFraction;

    std::uint32_t level_ = kTop;
    EnvelopeState state_ = EnvelopeState::Release;
};

} // namespace dm::dreamcast
