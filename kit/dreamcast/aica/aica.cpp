#include "dreamcast/aica/aica.hpp"

#include "dreamcast/holly/system_asic.hpp"

#include <algorithm>
#include <utility>

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kChannelArea = Aica::kChannels * Aica::kChannelStride;
constexpr std::uint32_t kKeyExecute = 0x8000u; ///< KYONEX, in a channel's first word
constexpr std::uint32_t kExternalLeft = 0x2040;  ///< EXTS 0: EFSDL in bits 8-11, EFPAN in 0-4
constexpr std::uint32_t kExternalRight = 0x2044; ///< EXTS 1
constexpr std::uint32_t kEffectOutputs = 0x2000; ///< EFSDL/EFPAN of the effects' 16 outputs, a word each
constexpr std::uint32_t kMvol = 0x2800;
constexpr std::uint32_t kRingBuffer = 0x2804;  ///< RBL, RBP
constexpr std::uint32_t kMslc = 0x280C;   ///< bits 8-13: the channel the readback shows
constexpr std::uint32_t kEgReadback = 0x2810;
constexpr std::uint32_t kCaReadback = 0x2814;
constexpr std::uint32_t kTimerA = 0x2890;
constexpr std::uint32_t kTimerC = 0x2898;
constexpr std::uint32_t kArmReset = 0x2C00;
constexpr std::uint32_t kLevel = 0x2D00;  ///< L: the FIQ's level

Cycles sampleTime(std::uint64_t sample) { return sample * kCpuHz / Aica::kSampleRate; }

} // namespace

Aica::Aica(Scheduler& scheduler, SystemAsic& asic, Log log)
    : RegisterFile(kRegisterSize), scheduler_(scheduler), asic_(asic), log_(std::move(log)),
      soundRam_(kSoundRamSize, 0), soundRamDevice_(soundRam_.data(), kSoundRamSize - 1),
      armBus_(soundRam_.data(), kSoundRamSize - 1, *this), arm_(std::make_unique<Arm7>(armBus_)) {
    setWord(kArmReset, 1); // the ARM7 starts held in reset
    armBus_.setLog(log_, arm_.get());
    // The console's boot leaves timer A enabled as the ARM7's FIQ at level 2
    // (the levels KallistiOS's driver sets again itself); older drivers
    // (the S3M player of 2ndmix and libdream) take its FIQ without setting
    // any of it.
    for (const auto& [offset, value] : {std::pair{0x28A8u, 0x18u}, {0x28ACu, 0x50u}, {0x28B0u, 0x08u}, {0x289Cu, 0x40u}}) {
        setWord(offset, value);
        interrupts_.write(offset, value);
    }
    batch_.resize(kBatch * 2);
    batchEvent_ = scheduler_.add([this] { onBatch(); });
    scheduler_.schedule(batchEvent_, sampleTime(kBatch));
}

Aica::~Aica() = default;

void Aica::onBatch() {
    produce(kBatch);
    scheduler_.schedule(batchEvent_, sampleTime(samples_ + kBatch));
}

void Aica::produce(std::size_t frames) {
    const auto started = std::chrono::steady_clock::now();
    if (batch_.size() < frames * 2) batch_.resize(frames * 2);
    cdBatch_.assign(frames * 2, 0);
    if (cdInput_) cdInput_(cdBatch_.data(), frames);
    for (std::size_t i = 0; i < frames; ++i) {
        runArm();
        interrupts_.raise(timers_.tick() | AicaInterrupts::kSampleBit);
        updateLines();
        mix(&batch_[i * 2], &cdBatch_[i * 2]);
        ++samples_;
    }
    busy_ += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
    if (output_) output_(batch_.data(), frames);
}

/// The ARM7's share of one sample; what it ran over is owed from the next.
void Aica::runArm() {
    if (!armRunning()) return;
    armOwed_ += kArmCyclesPerSample;
    while (armOwed_ > 0) {
        armOwed_ -= arm_->run(armOwed_);
        if (arm_->stopped()) {
            armWild_ = true;
            if (log_) log_("the sound CPU stopped (" + arm_->stopReason() + "): the sound is off");
            return;
        }
    }
}

void Aica::mix(std::int16_t* out, const std::int16_t* cd) {
    std::int32_t left = 0;
    std::int32_t right = 0;
    // The CD's two sides come in as two inputs, each with its own level
    // (0: off) and pan.
    for (unsigned side = 0; side < 2; ++side) {
        const std::uint32_t exts = word(side == 0 ? kExternalLeft : kExternalRight);
        const unsigned level = (exts >> 8) & 0xFu;
        if (level == 0 || cd[side] == 0) continue;
        const StereoLevel sent = panned(cd[side], (15 - level) * 32, exts & 0x1Fu);
        left += sent.left;
        right += sent.right;
    }
    const std::uint8_t* ram = soundRam_.data();
    const bool effects = dsp_.programmed();
    for (Channel& channel : channels_) {
        if (!channel.active()) continue;
        const StereoLevel level = channel.next(ram, kSoundRamSize - 1);
        left += level.left;
        right += level.right;
        if (effects && level.effect != 0) dsp_.send(channel.registers().effectInput, level.effect);
    }
    if (effects) {
        dsp_.run(cd[0], cd[1], soundRam_.data(), kSoundRamSize / 2);
        for (unsigned n = 0; n < AicaDsp::kOutputs; ++n) {
            const std::uint32_t send = word(kEffectOutputs + 4 * n);
            const unsigned level = (send >> 8) & 0xFu;
            if (level == 0 || dsp_.output(n) == 0) continue;
            const StereoLevel sent = panned(dsp_.output(n), (15 - level) * 32, send & 0x1Fu);
            left += sent.left;
            right += sent.right;
        }
    }
    // MVOL: 3 dB a step below 0xF; 0 is silence. A driver run wild leaves
    // the channels as they were: its sound stops.
    const std::uint32_t volume = word(kMvol) & 0xFu;
    const std::int32_t gain = volume == 0 || armWild_ ? 0 : attenuationGain((15 - volume) * 32);
    out[0] = static_cast<std::int16_t>(std::clamp<std::int64_t>(std::int64_t{left} * gain >> 16, -32768, 32767));
    out[1] = static_cast<std::int16_t>(std::clamp<std::int64_t>(std::int64_t{right} * gain >> 16, -32768, 32767));
}

void Aica::updateLines() {
    arm_->setFiq(interrupts_.armAsking());
    asic_.setLine(HollyLine::Aica, interrupts_.mainAsking());
}

std::uint32_t Aica::readWord(std::uint32_t offset) {
    if (offset >= kTimerA && offset <= kTimerC && (offset & 3u) == 0) return timers_.read((offset - kTimerA) / 4);
    if (AicaInterrupts::handles(offset)) return interrupts_.read(offset);
    if (AicaDsp::handles(offset)) return dsp_.read(offset);
    const unsigned selected = (word(kMslc) >> 8) & 0x3Fu;
    Channel& channel = channels_[selected];
    switch (offset) {
    case kEgReadback:
        return (channel.takeLoopFlag() ? 0x8000u : 0u) | (static_cast<std::uint32_t>(channel.envelopeState()) << 13) |
               channel.envelopeLevel();
    case kCaReadback: return channel.position() & 0xFFFFu;
    case kLevel: return interrupts_.armLevel();
    default: return word(offset);
    }
}

void Aica::writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) {
    if (offset < kChannelArea) {
        writeChannel(offset, value);
        return;
    }
    if (AicaDsp::handles(offset)) {
        RegisterFile::writeWord(offset, value, bytes); // a narrow write keeps the other byte
        dsp_.write(offset, word(offset));
        return;
    }
    if (offset == kRingBuffer) {
        RegisterFile::writeWord(offset, value, bytes);
        dsp_.setRingBuffer(word(offset));
        return;
    }
    if (offset >= kTimerA && offset <= kTimerC) {
        // Kept as well, so that a narrow write keeps the other byte.
        RegisterFile::writeWord(offset, value, bytes);
        timers_.write((offset - kTimerA) / 4, value);
        return;
    }
    if (AicaInterrupts::handles(offset)) {
        // The enables and levels are kept for narrow writes; the pending and
        // reset registers act on the bits written and keep nothing.
        if (AicaInterrupts::keeps(offset)) RegisterFile::writeWord(offset, value, bytes);
        interrupts_.write(offset, value);
        updateLines();
        return;
    }
    if (offset == kArmReset) {
        RegisterFile::writeWord(offset, value, bytes);
        setArmReset((value & 1u) != 0);
        return;
    }
    RegisterFile::writeWord(offset, value, bytes);
}

void Aica::writeChannel(std::uint32_t offset, std::uint32_t value) {
    const unsigned n = offset / kChannelStride;
    const std::uint32_t first = n * kChannelStride;
    const bool execute = offset == first && (value & kKeyExecute) != 0;
    setWord(offset, offset == first ? value & ~kKeyExecute : value);
    std::uint32_t words[kChannelStride / 4];
    for (std::uint32_t i = 0; i < kChannelStride / 4; ++i) words[i] = word(first + i * 4);
    channels_[n].setRegisters(ChannelRegisters::decode(words));
    if (execute) keyChannels();
}

/// KYONEX: every channel whose KYONB is set starts, unless it is keyed on
/// already (a one-shot sample that has ended included: it waits for its own
/// key-off), and every keyed one whose KYONB is clear is released.
void Aica::keyChannels() {
    for (Channel& channel : channels_) {
        if (channel.registers().keyOnBit && !channel.keyed()) channel.keyOn();
        if (!channel.registers().keyOnBit && channel.keyed()) channel.keyOff();
    }
}

/// ARMRST: 1 holds the ARM7 in reset; 0 lets it run from address 0.
void Aica::setArmReset(bool held) {
    if (held == armHeld_) return;
    armHeld_ = held;
    if (!held) {
        arm_->reset();
        armWild_ = false;
        armOwed_ = 0;
        updateLines();
    }
}

} // namespace dm::dreamcast
