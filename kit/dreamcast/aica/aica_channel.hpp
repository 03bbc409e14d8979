#pragma once
// One of the sound chip's 64 channels: it reads a sample from sound RAM
// (16-bit or 8-bit PCM, or 4-bit ADPCM) at its pitch, from the start
// address through the loop end, looping back to the loop start if asked,
// and gives each output sample through its envelope, LFO, total level,
// direct send level and pan.
#include "dreamcast/aica/aica_adpcm.hpp"
#include "dreamcast/aica/aica_envelope.hpp"
#include "dreamcast/aica/aica_lfo.hpp"

#include <cstdint>

namespace dm::dreamcast {

/// The sample formats (PCMS).
/// The sample formats (PCMS). AdpcmStream is ADPCM whose decoder runs on
/// through the loop, for a buffer refilled as it plays.
enum class SampleFormat : std::uint8_t { Pcm16 = 0, Pcm8 = 1, Adpcm = 2, AdpcmStream = 3 };

/// A channel's registers, decoded from the words of its 0x80-byte block
/// (each register a 16-bit value in the low half of a word at a 4-byte step).
struct ChannelRegisters {
    std::uint32_t startAddress = 0; ///< SA, a byte address in sound RAM
    SampleFormat format = SampleFormat::Pcm16;
    bool loop = false;              ///< LPCTL
    bool keyOnBit = false;          ///< KYONB: what the next KYONEX does
    std::uint32_t loopStart = 0;    ///< LSA, in samples
    std::uint32_t loopEnd = 0;      ///< LEA, in samples
    unsigned attackRate = 0, decay1Rate = 0, decay2Rate = 0, releaseRate = 0;
    unsigned decayLevel = 0, keyRateScale = 0;
    bool loopStartLink = false;     ///< LPSLNK: the attack lasts until the loop start
    unsigned fns = 0;
    int octave = 0;                 ///< OCT, -8 to 7
    Lfo::Settings lfo{};
    unsigned pan = 0;               ///< DIPAN
    unsigned sendLevel = 0;         ///< DISDL
    unsigned totalLevel = 0;        ///< TL
    unsigned effectInput = 0;       ///< ISEL: the effects' input it sends to
    unsigned effectLevel = 0;       ///< IMXL: at this level (0: no send)

    /// From the block's words, `words[i]` being the word at offset 4 * i.
    static ChannelRegisters decode(const std::uint32_t* words);
};

/// One output sample of a channel, left and right, and what it sends to
/// the effects.
struct StereoLevel {
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t effect = 0;
};

/// Linear gain (65536 for 0 dB) of an attenuation in the envelope's steps
/// (64 to 6 dB); 0 at 0x400 and beyond.
std::int32_t attenuationGain(std::uint32_t attenuation);

/// A sample sent to the mix at `attenuation` (in the envelope's steps) and
/// panned by a 5-bit pan register: bit 4 turns the right side down, else the
/// left, by 3 dB a step of the low four bits; 0xF turns that side off.
StereoLevel panned(std::int32_t sample, std::uint32_t attenuation, unsigned pan);

class Channel {
public:
    void setRegisters(const ChannelRegisters& registers) { r_ = registers; }
    const ChannelRegisters& registers() const { return r_; }

    void keyOn();
    void keyOff();
    /// Whether the channel makes sound (keyed on, or releasing).
    bool active() const { return active_; }
    /// Keyed on and not keyed off since, whether it still sounds or its
    /// one-shot sample has ended: a KYONEX keys on only a channel that is
    /// not, and off only one that is.
    bool keyed() const { return keyed_; }

    /// The next output sample, reading the sample data from `ram` (sound
    /// RAM, `ramMask` + 1 bytes), and steps the channel on by one sample.
    StereoLevel next(const std::uint8_t* ram, std::uint32_t ramMask);

    /// The readback registers: the sample position (CA), the envelope's
    /// level and state, and whether the loop end was passed since the last
    /// look (LP, cleared by the look).
    std::uint32_t position() const { return position_; }
    std::uint32_t envelopeLevel() const { return envelope_.level(); }
    EnvelopeState envelopeState() const { return envelope_.state(); }
    bool takeLoopFlag();

private:
    std::int32_t readSample(const std::uint8_t* ram, std::uint32_t ramMask, std::uint32_t index) const;
    void advance(const std::uint8_t* ram, std::uint32_t ramMask, std::uint32_t samples);
    std::int32_t nextSample(const std::uint8_t* ram, std::uint32_t ramMask, bool adpcm) const;
    std::int32_t interpolate(std::int32_t here, std::int32_t next) const;
    bool restoresAtLoop() const;
    std::uint64_t pitchStep() const;
    Envelope::Rates rates() const;

    ChannelRegisters r_;
    Envelope envelope_;
    Lfo lfo_;
    bool active_ = false;
    bool keyed_ = false;
    bool loopFlag_ = false;
    std::uint32_t position_ = 0;  ///< the sample now playing
    std::uint64_t fraction_ = 0;  ///< toward the next sample, in 1/2^18
    std::int32_t current_ = 0;    ///< the sample at position_ (ADPCM's decoded one)
    AdpcmState adpcm_;            ///< the decoder after position_
    AdpcmState loopAdpcm_;        ///< the decoder at the loop start, from the first pass
    std::int32_t loopValue_ = 0;
    bool loopSaved_ = false;
    bool firstPending_ = false;   ///< ADPCM's first sample is still to decode
};

} // namespace dm::dreamcast
