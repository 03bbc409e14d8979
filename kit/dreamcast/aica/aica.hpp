#pragma once
// The sound chip (AICA): 64 channels that play samples from its 2 MiB of
// sound RAM, mixed at 44,100 Hz into 16-bit stereo; three timers and the
// interrupts of both its CPUs; and its ARM7, which runs the sound driver a
// program puts in sound RAM once the SH-4 lets it out of reset. The SH-4
// sees the registers at 0x00700000 (64 channel blocks of 0x80 bytes, the
// common block from 0x2800, the effects processor from 0x3000) and the RAM
// at 0x00800000 (repeated through 0x00FFFFFF); the ARM7 sees the RAM at 0 and
// the registers at 0x800000.
//
// The machine's clock makes the sound in batches of kBatch samples: for each
// sample the ARM7 runs its share of cycles, the timers count and every
// channel gives its sample; each batch goes to the output. The same run gives
// the same samples in deterministic time.
#include "dreamcast/aica/aica_arm_bus.hpp"
#include "dreamcast/aica/aica_channel.hpp"
#include "dreamcast/aica/aica_dsp.hpp"
#include "dreamcast/aica/aica_interrupts.hpp"
#include "dreamcast/aica/aica_timers.hpp"
#include "dreamcast/aica/arm7.hpp"
#include "dreamcast/memory_map.hpp"
#include "dreamcast/register_file.hpp"
#include "dreamcast/scheduler.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dm::dreamcast {

class SystemAsic;

class Aica : public RegisterFile {
public:
    static constexpr std::uint32_t kRegisterBase = 0x00700000u;
    static constexpr std::uint32_t kRegisterSize = 0x00010000u;
    static constexpr std::uint32_t kSoundRamBase = 0x00800000u;
    static constexpr std::uint32_t kSoundRamWindow = 0x00800000u;
    static constexpr std::uint32_t kSoundRamSize = 0x00200000u;
    static constexpr unsigned kChannels = 64;
    static constexpr std::uint32_t kChannelStride = 0x80u;
    static constexpr Cycles kSampleRate = 44100;
    /// Samples made at each turn of the machine's clock (about 0.7 ms).
    static constexpr unsigned kBatch = 32;
    /// The ARM7's clock (22.5792 MHz) in cycles a sample.
    static constexpr std::int64_t kArmCyclesPerSample = 512;

    /// Interleaved left and right samples, `frames` pairs.
    using Output = std::function<void(const std::int16_t* stereo, std::size_t frames)>;
    using Log = std::function<void(const std::string&)>;

    /// The chip's sound starts on the scheduler at once; `asic` takes its
    /// interrupt line; `log` one line when the ARM7's driver runs wild.
    Aica(Scheduler& scheduler, SystemAsic& asic, Log log);
    ~Aica() override;
    Aica(const Aica&) = delete;
    Aica& operator=(const Aica&) = delete;

    /// Where the samples go (nowhere until set).
    void setOutput(Output output) { output_ = std::move(output); }
    /// Fills `frames` stereo pairs: the CD's audio, which the chip mixes at
    /// the levels and pans of its two external inputs (EXTS 0 the left, 1
    /// the right). None: silence there.
    using Input = std::function<void(std::int16_t* stereo, std::size_t frames)>;
    void setCdInput(Input input) { cdInput_ = std::move(input); }

    Device& soundRam() { return soundRamDevice_; }
    std::uint8_t* soundRamBytes() { return soundRam_.data(); }

    /// Makes `frames` samples now, as the clock does batch by batch, and
    /// sends them to the output.
    void produce(std::size_t frames);

    const Channel& channel(unsigned n) const { return channels_[n]; }
    Arm7& arm() { return *arm_; }
    /// The ARM7 is out of reset and has not run wild.
    bool armRunning() const { return !armHeld_ && !armWild_; }
    /// Samples made since the start.
    std::uint64_t samples() const { return samples_; }
    /// The host's time spent making them (the ARM7 included).
    std::chrono::nanoseconds busy() const { return busy_; }

protected:
    std::uint32_t readWord(std::uint32_t offset) override;
    void writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) override;

private:
    void writeChannel(std::uint32_t offset, std::uint32_t value);
    void keyChannels();
    void setArmReset(bool held);
    void updateLines();
    void runArm();
    void mix(std::int16_t* out, const std::int16_t* cd);
    void onBatch();

    Scheduler& scheduler_;
    SystemAsic& asic_;
    Log log_;
    Output output_;
    Input cdInput_;
    std::vector<std::int16_t> cdBatch_;
    std::vector<std::uint8_t> soundRam_;
    MemoryDevice soundRamDevice_;
    std::array<Channel, kChannels> channels_{};
    AicaTimers timers_;
    AicaDsp dsp_;
    AicaInterrupts interrupts_;
    AicaArmBus armBus_;
    std::unique_ptr<Arm7> arm_;
    bool armHeld_ = true;
    bool armWild_ = false;
    std::int64_t armOwed_ = 0;
    std::uint64_t samples_ = 0;
    Scheduler::EventId batchEvent_ = 0;
    std::vector<std::int16_t> batch_;
    std::chrono::nanoseconds busy_{0};
};

} // namespace dm::dreamcast
