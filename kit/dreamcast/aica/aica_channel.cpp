/*
 * Makes one channel's sound, a sample for each call of next(), from its decoded registers and
 * sound RAM. keyOn() rewinds the channel; next() then blends two neighbouring samples, lowers the
 * result by the envelope, LFO and levels, and moves the position on by the pitch. Attenuations are
 * logarithmic, so they are added up first and become a gain once, through a table. ADPCM can only
 * be decoded forwards, so the decoder's state at the loop start is saved and put back at each loop
 * of the plain form.
 */
#include "dreamcast/aica/aica_channel.hpp"

#include <array>
#include <cmath>

namespace dm::dreamcast {
namespace {

constexpr unsigned kPitchFraction = 18;

std::array<std::int32_t, 0x400> gainTable() {
    std::array<std::int32_t, 0x400> table{};
    for (unsigned i = 0; i < table.size(); ++i) {
        // 64 steps halve the gain: entry 0 is 65536 (unity in 16.16), entry 64 is 32768 and the
        // last rounds to 1. Anything beyond the table is silence.
        table[i] = static_cast<std::int32_t>(std::lround(65536.0 * std::exp2(-static_cast<double>(i) / 64.0)));
    }
    return table;
}
const std::array<std::int32_t, 0x400> kGain = gainTable();

bool isAdpcm(SampleFormat format) { return format == SampleFormat::Adpcm || format == SampleFormat::AdpcmStream; }

unsigned bits(std::uint32_t word, unsigned low, unsigned count) { return (word >> low) & ((1u << count) - 1u); }

} // namespace

std::int32_t attenuationGain(std::uint32_t attenuation) { return attenuation >= 0x400 ? 0 : kGain[attenuation]; }

StereoLevel panned(std::int32_t sample, std::uint32_t attenuation, unsigned pan) {
    const unsigned steps = pan & 0xFu;
    // Each pan step takes off 32, half of a halving, and step 0xF silences the side outright. Pan
    // 0x12 with sample 1000 and attenuation 0 gives left 1000 and right 500.
    const std::uint32_t lowered = steps == 0xF ? 0x400 : attenuation + steps * 32;
    const bool rightDown = (pan & 0x10u) != 0;
    const auto full = static_cast<std::int32_t>(std::int64_t{sample} * attenuationGain(attenuation) >> 16);
    const auto down = static_cast<std::int32_t>(std::int64_t{sample} * attenuationGain(lowered) >> 16);
    return rightDown ? StereoLevel{full, down} : StereoLevel{down, full};
}

ChannelRegisters ChannelRegisters::decode(const std::uint32_t* w) {
    ChannelRegisters r;
    r.startAddress = (bits(w[0], 0, 7) << 16) | bits(w[1], 0, 16);
    r.format = static_cast<SampleFormat>(bits(w[0], 7, 2));
    r.loop = bits(w[0], 9, 1) != 0;
    r.keyOnBit = bits(w[0], 14, 1) != 0;
    r.loopStart = bits(w[2], 0, 16);
    r.loopEnd = bits(w[3], 0, 16);
    r.attackRate = bits(w[4], 0, 5);
    r.decay1Rate = bits(w[4], 6, 5);
    r.decay2Rate = bits(w[4], 11, 5);
    r.releaseRate = bits(w[5], 0, 5);
    r.decayLevel = bits(w[5], 5, 5);
    r.keyRateScale = bits(w[5], 10, 4);
    r.loopStartLink = bits(w[5], 14, 1) != 0;
    r.fns = bits(w[6], 0, 10);
    const unsigned oct = bits(w[6], 11, 4);
    // OCT is a 4-bit two's complement number: 7 stays 7, 8 becomes -8 and 15 becomes -1.
    r.octave = oct >= 8 ? static_cast<int>(oct) - 16 : static_cast<int>(oct);
    r.lfo = {bits(w[7], 10, 5), bits(w[7], 8, 2), bits(w[7], 5, 3), bits(w[7], 3, 2), bits(w[7], 0, 3),
             bits(w[7], 15, 1) != 0};
    r.pan = bits(w[9], 0, 5);
    r.sendLevel = bits(w[9], 8, 4);
    r.totalLevel = bits(w[10], 8, 8);
    r.effectInput = bits(w[8], 0, 4);
    r.effectLevel = bits(w[8], 4, 4);
    return r;
}

void Channel::keyOn() {
    active_ = true;
    keyed_ = true;
    position_ = 0;
    fraction_ = 0;
    adpcm_ = {};
    loopSaved_ = false;
    current_ = 0;
    envelope_.start();
    lfo_.restart();
    // The first ADPCM nibble needs sound RAM, which is not at hand here, so next() decodes it.
    firstPending_ = true;
}

void Channel::keyOff() {
    // Cleared even when the sample has already ended, since keyChannels() starts only channels
    // that are not keyed. An active one sounds on until its envelope finishes.
    keyed_ = false;
    if (active_) envelope_.release();
}

bool Channel::takeLoopFlag() {
    const bool flag = loopFlag_;
    loopFlag_ = false;
    return flag;
}

std::int32_t Channel::readSample(const std::uint8_t* ram, std::uint32_t ramMask, std::uint32_t index) const {
    if (r_.format == SampleFormat::Pcm16) {
        // The index counts samples, so it is doubled into bytes. Clearing the low bit after
        // masking keeps the second byte inside sound RAM.
        const std::uint32_t at = (r_.startAddress + index * 2) & ramMask & ~1u;
        return static_cast<std::int16_t>(ram[at] | (ram[at + 1] << 8));
    }
    const std::uint32_t at = (r_.startAddress + index) & ramMask;
    return static_cast<std::int8_t>(ram[at]) * 256;
}

/// ADPCM goes back to the decoder's state at the loop start when it loops;
/// the long-stream form (a ring buffer refilled as it plays) decodes on.
bool Channel::restoresAtLoop() const { return r_.format == SampleFormat::Adpcm; }

/// The sample after the one playing, without moving on.
std::int32_t Channel::nextSample(const std::uint8_t* ram, std::uint32_t ramMask, bool adpcm) const {
    if (fraction_ == 0) return 0; // not weighed
    std::uint32_t next = position_ + 1;
    if (next >= r_.loopEnd) {
        if (!r_.loop) return 0;
        next = r_.loopStart;
        // The saved value already is the loop start's sample; decoding its nibble from the state
        // at the loop end would give another one.
        if (restoresAtLoop() && loopSaved_) return loopValue_;
    }
    if (!adpcm) return readSample(ram, ramMask, next);
    // A copy looks ahead, so that advance() can still decode the same nibble from the real state.
    AdpcmState ahead = adpcm_;
    const std::uint8_t byte = ram[(r_.startAddress + next / 2) & ramMask];
    return ahead.decode((next & 1u) ? byte >> 4 : byte & 0xFu);
}

std::int32_t Channel::interpolate(std::int32_t here, std::int32_t next) const {
    // 64 bits are needed, as a 16-bit sample times 2^18 overflows 32. A fraction of 65536, a
    // quarter, between 1000 and 2000 gives 1250.
    const auto weight = static_cast<std::int64_t>(fraction_);
    return static_cast<std::int32_t>((here * ((std::int64_t{1} << kPitchFraction) - weight) + next * weight) >>
                                     kPitchFraction);
}

std::uint64_t Channel::pitchStep() const {
    const std::uint64_t base = (0x400u | r_.fns) << 8; // one sample a sample at OCT 0, FNS 0
    // With FNS 0x200, OCT 0 gives 393216, or 1.5 samples a step, and OCT -1 gives half of that.
    std::uint64_t step = r_.octave >= 0 ? base << r_.octave : base >> -r_.octave;
    if (r_.lfo.pitchDepth != 0) step = static_cast<std::uint64_t>(static_cast<double>(step) * lfo_.pitchFactor(r_.lfo));
    return step;
}

Envelope::Rates Channel::rates() const {
    const unsigned krs = r_.keyRateScale;
    // The last field holds while a linked channel is still before its loop start; next() calls
    // endAttack() once it gets there.
    return {effectiveRate(r_.attackRate, krs, r_.octave, r_.fns), effectiveRate(r_.decay1Rate, krs, r_.octave, r_.fns),
            effectiveRate(r_.decay2Rate, krs, r_.octave, r_.fns), effectiveRate(r_.releaseRate, krs, r_.octave, r_.fns),
            r_.decayLevel, r_.loopStartLink && position_ < r_.loopStart};
}

/// Moves the position on by `samples` (ADPCM decoding each one passed),
/// wrapping at the loop end or stopping there.
void Channel::advance(const std::uint8_t* ram, std::uint32_t ramMask, std::uint32_t samples) {
    const bool adpcm = isAdpcm(r_.format);
    for (std::uint32_t i = 0; i < samples && active_; ++i) {
        ++position_;
        if (position_ >= r_.loopEnd) {
            loopFlag_ = true;
            if (!r_.loop) {
                // A one-shot sample ends: the channel falls silent at once.
                active_ = false;
                // keyed_ stays set, so another key-on has no effect until a key-off comes.
                envelope_.release();
                return;
            }
            position_ = r_.loopStart;
            if (restoresAtLoop() && loopSaved_) {
                adpcm_ = loopAdpcm_;
                current_ = loopValue_;
                // The restored value includes the loop start's nibble, so decoding below would
                // apply it twice.
                continue;
            }
        }
        if (adpcm) {
            const std::uint8_t byte = ram[(r_.startAddress + position_ / 2) & ramMask];
            current_ = adpcm_.decode((position_ & 1u) ? byte >> 4 : byte & 0xFu);
            // Saved on the first arrival only, when the state comes from the samples leading up to
            // the loop.
            if (position_ == r_.loopStart && !loopSaved_) {
                loopAdpcm_ = adpcm_;
                loopValue_ = current_;
                loopSaved_ = true;
            }
        }
    }
}

StereoLevel Channel::next(const std::uint8_t* ram, std::uint32_t ramMask) {
    if (!active_) return {};
    const bool adpcm = isAdpcm(r_.format);
    if (adpcm && firstPending_) {
        // The first sample after key-on: the low nibble of the first byte.
        current_ = adpcm_.decode(ram[r_.startAddress & ramMask] & 0xFu);
        // advance() steps before it decodes, so it reaches position 0 only after a wrap, with the
        // loop end's state. A loop from 0 must therefore be saved here.
        if (r_.loopStart == 0) {
            loopAdpcm_ = adpcm_;
            loopValue_ = current_;
            loopSaved_ = true;
        }
    }
    firstPending_ = false;
    // The chip reads between two samples: the one at the position and the
    // next (the loop start's after the loop end), weighed by the fraction.
    const std::int32_t sample = interpolate(adpcm ? current_ : readSample(ram, ramMask, position_),
                                            nextSample(ram, ramMask, adpcm));

    // The envelope steps first: an attack at the fastest rate is at full
    // level for the first sample.
    if (r_.loopStartLink && position_ >= r_.loopStart) envelope_.endAttack();
    const bool sounding = envelope_.step(rates());
    // In 64ths of a halving, 16 steps of total level halve the sound, as do two steps of send
    // level. Total level 16 and send level 13 add 64 each, leaving a quarter.
    const std::uint32_t base = envelope_.level() + r_.totalLevel * 4 + lfo_.attenuation(r_.lfo);
    StereoLevel out;
    // Level 0 means off and needs its own test: the formula would give 480, which is still
    // audible.
    if (r_.sendLevel != 0) {
        out = panned(sample, base + (15 - r_.sendLevel) * 32, r_.pan);
    }
    if (r_.effectLevel != 0) out.effect = sample * attenuationGain(base + (15 - r_.effectLevel) * 32) >> 16;

    // The sample just made is still returned; advance() then does nothing, and later calls give
    // silence.
    if (!sounding) active_ = false;
    lfo_.step(r_.lfo);
    // The LFO has stepped by now, so the pitch uses its new state while the attenuation above used
    // the old one.
    fraction_ += pitchStep();
    const std::uint32_t whole = static_cast<std::uint32_t>(fraction_ >> kPitchFraction);
    // The remainder carries over: at 1.5 samples a step, the position moves by 1, then 2, then 1
    // again.
    fraction_ &= (1u << kPitchFraction) - 1u;
    if (whole != 0) advance(ram, ramMask, whole);
    return out;
}

} // namespace dm::dreamcast
