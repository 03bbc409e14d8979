/*
 * Builds small GDI images in a temporary folder, each a text table with its track files beside it,
 * and checks what extractAudioTracks writes, returns or throws. The track files are written before
 * the GdiDisc is constructed, because its constructor opens them.
 */
#include "builder/disc/audio_tracks.hpp"

#include "builder/disc/test_disc.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace dm::builder {
namespace {

using test::TempFolder;

// Binary mode keeps bytes that look like line ends unchanged on every platform.
std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// `sectors` of 2352 bytes counting up from `seed`, so a shifted copy shows.
std::string audio(std::uint32_t sectors, int seed) {
    std::string data;
    // Steps of 7 modulo 256 repeat only after 256 bytes, and 2352 leaves 48 over, so neighbouring
    // sectors differ as well.
    for (std::uint32_t i = 0; i < sectors * 2352; ++i) data += static_cast<char>(seed + i * 7);
    return data;
}

class AudioTracks : public ::testing::Test {
protected:
    std::filesystem::path table(const std::string& text) {
        const auto path = folder / "disc.gdi";
        test::writeBytes(path, text);
        return path;
    }
    TempFolder folder;
};

TEST_F(AudioTracks, EachAudioTrackIsCopiedWholeFromItsOffset) {
    test::writeBytes(folder / "t1.bin", std::string(2048 * 4, 'd'));
    test::writeBytes(folder / "t2.raw", audio(3, 1));
    // Track 4 starts 2352 bytes into its file.
    test::writeBytes(folder / "t4.raw", std::string(2352, 'x') + audio(2, 9));
    test::writeBytes(folder / "t3.bin", std::string(2048 * 2, 'h'));
    GdiDisc disc(table("4\n1 0 4 2048 t1.bin 0\n2 154 0 2352 t2.raw 0\n3 45000 4 2048 t3.bin 0\n"
                       "4 45002 0 2352 t4.raw 2352\n"));
    // Neither level of this path is made by the test, so the extraction has to create both.
    const auto out = folder / "stage" / "audio";
    EXPECT_EQ(extractAudioTracks(disc, out), 2u);
    EXPECT_EQ(bytesOf(out / "track02.raw"), audio(3, 1));
    EXPECT_EQ(bytesOf(out / "track04.raw"), audio(2, 9));
    EXPECT_FALSE(std::filesystem::exists(out / "track01.raw"));
}

// The folder is made only once an audio track is met, so a table of data tracks must leave none.
TEST_F(AudioTracks, ADiscWithoutMusicLeavesNoFolder) {
    test::writeBytes(folder / "t1.bin", std::string(2048 * 4, 'd'));
    GdiDisc disc(table("1\n1 0 4 2048 t1.bin 0\n"));
    EXPECT_EQ(extractAudioTracks(disc, folder / "audio"), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder / "audio"));
}

TEST_F(AudioTracks, AnAudioTrackOfCookedSectorsIsRefused) {
    test::writeBytes(folder / "t2.bin", std::string(2048 * 2, 'a'));
    // Kind 0 marks the track as audio while its sector size is 2048, the pairing that must be
    // refused.
    GdiDisc disc(table("1\n1 0 0 2048 t2.bin 0\n"));
    try {
        extractAudioTracks(disc, folder / "audio");
        // Without this the test would pass when nothing is thrown.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "audio track 1 is not in 2352-byte sectors");
    }
}

} // namespace
} // namespace dm::builder
