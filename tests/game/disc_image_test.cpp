// The installed game's disc as the machine's drive reads it, from a disc
// index and files written by the builder's own writer.
#include "game/disc_image.hpp"
#include "game/fault.hpp"

#include "tests/support/game/game_folder.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace dm::game {
namespace {

using dm::testing::TempFolder;

std::string patterned(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7);
    return bytes;
}

/// The folder's layout (game_folder.cpp): track 1 data at 150 (10 sectors),
/// track 2 audio at 11000, track 3 data at 45150; files from 45250 on, in
/// name order, each at the sector after the previous one's last.
class DiscImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        contents.files = {{"1ST_READ.BIN", patterned(5000, 'a')}, {"DATA/SMALL.BIN", patterned(10, 'z')}};
        test::makeGameFolder(folder.path(), contents);
        index = readDiscIndex(folder / "data" / "disc.index");
        files.emplace(folder / "data" / "files", index.files);
    }

    /// The sector's bytes, or "refused".
    std::string sectorAt(const DiscImage& image, std::uint32_t fad) {
        std::array<std::uint8_t, dreamcast::kUserDataBytes> out;
        out.fill(0xEE);
        if (!image.read(fad, out)) return "refused";
        return {out.begin(), out.end()};
    }

    TempFolder folder;
    test::GameFolderSpec contents;
    DiscIndex index;
    std::optional<DiscFiles> files;
};

TEST_F(DiscImageTest, ReadsCapturedSectorsThenFilesThenZeros) {
    const DiscImage image(index, *files);
    const std::string boot = contents.files.at("1ST_READ.BIN");
    const std::string small = contents.files.at("DATA/SMALL.BIN");
    const std::string zeros(2048, '\0');
    std::string bootstrap = zeros;
    bootstrap.replace(96, 16, "1ST_READ.BIN    ");
    struct Case {
        std::uint32_t fad;
        std::string bytes;
    };
    const Case cases[] = {
        {150, zeros},                                         // captured
        {45150, bootstrap},                                   // captured
        {45250, boot.substr(0, 2048)},                        // a file's first sector
        {45252, boot.substr(4096) + std::string(1144, '\0')}, // its last, short one
        {45253, small + std::string(2038, '\0')},
        {45200, zeros},      // in the data track, no file there
        {11005, zeros},      // audio, which the index does not hold
        {159, zeros},        // the data track's last sector
        {160, "refused"},    // after it, before the audio track
        {149, "refused"},
        {145150, "refused"}, // the lead-out
    };
    for (const Case& c : cases) EXPECT_EQ(sectorAt(image, c.fad), c.bytes) << c.fad;
}

/// The audio track's sectors come from data/audio/track02.raw; a sector
/// it does not hold, a data track and a game without the folder are silent.
TEST_F(DiscImageTest, AudioSectorsComeFromTheTracksFile) {
    const std::string music = patterned(2352 * 3, 'm');
    dm::testing::writeFile(folder / "data" / "audio" / "track02.raw", music);
    const DiscAudio audio(folder / "data" / "audio");
    const DiscImage image(index, *files, &audio);
    const auto audioAt = [](const DiscImage& from, std::uint32_t fad) -> std::string {
        std::array<std::uint8_t, dreamcast::kRawSectorBytes> out{};
        if (!from.readAudio(fad, out)) return "silent";
        return {out.begin(), out.end()};
    };
    EXPECT_EQ(audioAt(image, 11000), music.substr(0, 2352));
    EXPECT_EQ(audioAt(image, 11002), music.substr(2352 * 2));
    EXPECT_EQ(audioAt(image, 11001), music.substr(2352, 2352)); // back again
    EXPECT_EQ(audioAt(image, 11003), "silent");
    EXPECT_EQ(audioAt(image, 150), "silent");
    const DiscAudio none(folder / "data" / "no-audio");
    EXPECT_EQ(audioAt(DiscImage(index, *files, &none), 11000), "silent");
    EXPECT_EQ(audioAt(DiscImage(index, *files), 11000), "silent");
}

TEST_F(DiscImageTest, TableOfContentsFromTheIndex) {
    const DiscImage image(index, *files);
    const dreamcast::DiscToc& toc = image.toc();
    ASSERT_EQ(toc.tracks.size(), 3u);
    EXPECT_EQ(toc.tracks[1].number, 2u);
    EXPECT_EQ(toc.tracks[1].startFad, 11000u);
    EXPECT_FALSE(toc.tracks[1].isData);
    EXPECT_EQ(toc.leadOutFad, 145150u);
    EXPECT_TRUE(image.isGdRom());
}

TEST_F(DiscImageTest, AMissingFileIsAFaultWhenItsSectorIsRead) {
    std::filesystem::remove(folder / "data" / "files" / "DATA" / "SMALL.BIN");
    const DiscImage image(index, *files);
    EXPECT_EQ(sectorAt(image, 45250).substr(0, 2048), contents.files.at("1ST_READ.BIN").substr(0, 2048));
    try {
        sectorAt(image, 45253);
        FAIL() << "no fault";
    } catch (const GameFault& e) {
        EXPECT_STREQ(e.what(), "the disc file data/files/DATA/SMALL.BIN is missing");
    }
}

} // namespace
} // namespace dm::game
