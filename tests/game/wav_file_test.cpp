// --record's output: a RIFF WAVE file of 16-bit PCM that players and sox
// read (the 44-byte header, then the samples as they are), and a console
// run's sound on its way to the player and the recording.
#include "game/audio_out_machine.hpp"
#include "game/fault.hpp"
#include "game/game.hpp" // what the stand-ins below need
#include "game/wav_file.hpp"
#include "tests/support/game/fakes.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace dm::game {
namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST(WavFileTest, TheHeaderDescribesStereoPcmAndTheSamplesFollowLittleEndian) {
    const std::vector<std::int16_t> samples = {1, -1, 0x1234, -32768, 32767, 0};
    const std::vector<std::uint8_t> bytes = encodeWav(samples, kConsoleAudioFormat);
    ASSERT_EQ(bytes.size(), 44u + 12u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(le32(bytes, 4), 36u + 12u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(bytes, 16), 16u);
    EXPECT_EQ(le16(bytes, 20), 1u) << "PCM";
    EXPECT_EQ(le16(bytes, 22), 2u) << "channels";
    EXPECT_EQ(le32(bytes, 24), 44100u);
    EXPECT_EQ(le32(bytes, 28), 44100u * 4) << "bytes a second";
    EXPECT_EQ(le16(bytes, 32), 4u) << "bytes a frame";
    EXPECT_EQ(le16(bytes, 34), 16u);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(le32(bytes, 40), 12u);
    const std::uint8_t data[] = {0x01, 0x00, 0xFF, 0xFF, 0x34, 0x12, 0x00, 0x80, 0xFF, 0x7F, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(bytes.data() + 44, data, sizeof data), 0);
}

TEST(WavFileTest, AHalfFrameAtTheEndIsLeftOut) {
    const std::vector<std::int16_t> samples = {5, 6, 7};
    const std::vector<std::uint8_t> bytes = encodeWav(samples, kConsoleAudioFormat);
    EXPECT_EQ(le32(bytes, 40), 4u);
    EXPECT_EQ(bytes.size(), 48u);
}

TEST(WavFileTest, WritesTheWholeFileOrSaysWhyNot) {
    dm::testing::TempFolder folder;
    const std::string file = (folder / "sound.wav").string();
    writeWav(file, std::vector<std::int16_t>{1, 2}, kConsoleAudioFormat);
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes.size(), 48u);
    EXPECT_THROW(writeWav((folder / "no such folder" / "sound.wav").string(), {}, kConsoleAudioFormat), GameFault);
}

/// An output that says how much it holds, as SDL's queue does.
class QueueAudio : public test::FakeAudio {
public:
    std::optional<std::size_t> queued() const override { return received.size() - played; }
    std::size_t played = 0;
};

TEST(MachineSoundTest, RecordsEverySampleAndLeadsTheOutputWithSilence) {
    QueueAudio output;
    output.limit = 4; // the device's queue takes four values at most a call
    MachineSound sound(output, true);
    const std::int16_t batch[] = {1, 2, 3, 4, 5, 6};
    sound.play(batch, 3);
    EXPECT_EQ(sound.recorded(), std::vector<std::int16_t>(batch, batch + 6)) << "whatever the output took";
    ASSERT_EQ(output.received.size(), MachineSound::kLeadFrames * 2 + 6);
    for (std::size_t i = 0; i < MachineSound::kLeadFrames * 2; ++i) ASSERT_EQ(output.received[i], 0);
    EXPECT_EQ(sound.dropped(), 1u) << "the fake took 4 of 6 values: one frame lost";
    // A queue still well ahead gets no more silence.
    output.limit = static_cast<std::size_t>(-1);
    sound.play(batch, 3);
    EXPECT_EQ(output.received.size(), MachineSound::kLeadFrames * 2 + 12);
    // Run dry: the lead again.
    output.played = output.received.size();
    sound.play(batch, 3);
    EXPECT_EQ(output.received.size(), MachineSound::kLeadFrames * 4 + 18);
}

TEST(MachineSoundTest, WithoutRecordingKeepsNothing) {
    test::FakeAudio output;
    MachineSound sound(output, false);
    const std::int16_t batch[] = {1, 2};
    sound.play(batch, 1);
    EXPECT_TRUE(sound.recorded().empty());
    EXPECT_EQ(output.received.size(), 2u) << "an output that cannot tell its queue gets no lead";
}

} // namespace
} // namespace dm::game
