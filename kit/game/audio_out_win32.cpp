// Sound output on Windows: waveOut on the default device, fed from a small
// ring of blocks that the system plays one after another.
#include "game/audio_out.hpp"
#include "game/audio_out_silent.hpp"
#include "game/audio_out_volume.hpp"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <vector>

namespace dm::game {
namespace {

constexpr std::size_t kBlocks = 8;

// While a block plays, waveOut reads through header straight from samples, so neither may move or
// change until takeBack has freed the block.
struct Block {
    std::vector<std::int16_t> samples;
    WAVEHDR header{};
    // Counts single values, not left-right pairs.
    std::size_t filled = 0;
    bool playing = false;  ///< handed to waveOut, not yet taken back
};

class WaveAudioOut final : public AudioOut {
public:
    // For 44100 Hz stereo a block holds 88200 / 2 / 8 = 5512 values, about 62 ms of sound.
    WaveAudioOut(HWAVEOUT device, int volumePercent, AudioFormat format)
        : device_(device), volume_(volumePercent),
          blockSamples_(static_cast<std::size_t>(format.rate * format.channels) / 2 / kBlocks) {
        for (Block& block : blocks_) block.samples.resize(blockSamples_);  // the ring holds about half a second
    }
    // The order matters: a header still in the device's queue can't be unprepared, and
    // waveOutClose fails while buffers are queued. The reset also cuts off whatever had not been
    // played yet.
    ~WaveAudioOut() override {
        waveOutReset(device_);  // marks every block done
        for (Block& block : blocks_) {
            if (block.playing) waveOutUnprepareHeader(device_, &block.header, sizeof(WAVEHDR));
        }
        waveOutClose(device_);
    }
    WaveAudioOut(const WaveAudioOut&) = delete;
    WaveAudioOut& operator=(const WaveAudioOut&) = delete;

    // Fills the current block across calls and hands it over only once full, so a short batch
    // waits in the block until later ones complete it.
    std::size_t queue(const std::int16_t* samples, std::size_t count) override {
        std::size_t taken = 0;
        while (taken < count) {
            Block& block = blocks_[current_];
            // Blocks are used in ring order, so the current one is the oldest handed over; if it
            // still plays, no later one is free either.
            if (block.playing && !takeBack(block)) break;  // the ring is full
            std::size_t n = std::min(count - taken, blockSamples_ - block.filled);
            std::copy(samples + taken, samples + taken + n, block.samples.begin() + std::ptrdiff_t(block.filled));
            // Only the n values just copied are scaled: the caller's samples stay as they were,
            // and those already in the block are not scaled twice.
            applyVolume(block.samples.data() + block.filled, n, volume_);
            block.filled += n;
            taken += n;
            if (block.filled == blockSamples_) {
                play(block);
                // Moves on even if play failed. That block is then empty and not marked as
                // playing, so it is simply filled again when its turn comes round.
                current_ = (current_ + 1) % kBlocks;
            }
        }
        return taken;
    }

    std::string description() const override { return "sound: default device (waveOut)"; }

private:
    /// Frees a block the system has finished playing; false while it still plays.
    bool takeBack(Block& block) {
        // waveOut sets WHDR_DONE from its own thread.
        if ((*static_cast<volatile DWORD*>(&block.header.dwFlags) & WHDR_DONE) == 0) return false;
        waveOutUnprepareHeader(device_, &block.header, sizeof(WAVEHDR));
        block.playing = false;
        block.filled = 0;
        return true;
    }

    void play(Block& block) {
        // Starts from a clean header, because the last round's WHDR_DONE would otherwise still be
        // set in dwFlags.
        block.header = WAVEHDR{};
        block.header.lpData = reinterpret_cast<LPSTR>(block.samples.data());
        block.header.dwBufferLength = static_cast<DWORD>(block.filled * sizeof(std::int16_t));
        if (waveOutPrepareHeader(device_, &block.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            block.filled = 0;  // this block's sound is lost; the game goes on
            return;
        }
        if (waveOutWrite(device_, &block.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            waveOutUnprepareHeader(device_, &block.header, sizeof(WAVEHDR));
            block.filled = 0;
            return;
        }
        // Set only after both calls succeed: takeBack would wait forever for WHDR_DONE on a block
        // the device never accepted.
        block.playing = true;
    }

    HWAVEOUT device_;
    int volume_;
    std::size_t blockSamples_;
    std::array<Block, kBlocks> blocks_;
    std::size_t current_ = 0;
};

} // namespace

std::unique_ptr<AudioOut> AudioOut::open(bool muted, int volumePercent, AudioFormat wanted) {
    if (muted) return std::make_unique<SilentAudioOut>("muted");
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(wanted.channels);
    format.nSamplesPerSec = static_cast<DWORD>(wanted.rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(2 * wanted.channels);
    format.nAvgBytesPerSec = static_cast<DWORD>(wanted.rate * 2 * wanted.channels);
    HWAVEOUT device = nullptr;
    // With CALLBACK_NULL the device gives no notice of a finished block; queue finds out by
    // polling the header flags through takeBack.
    MMRESULT result = waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if (result != MMSYSERR_NOERROR) {
        return std::make_unique<SilentAudioOut>("no device: waveOut error " + std::to_string(result));
    }
    return std::make_unique<WaveAudioOut>(device, std::clamp(volumePercent, 0, 100), wanted);
}

} // namespace dm::game
