/*
 * Checks the drive against small GDI tables written to a temporary folder: where the high-density
 * area starts, which reads fail and with what message, and what a failed open leaves behind. The
 * expected numbers rest on a sector's FAD being its GDI start plus 150.
 */
#include "builder/disc/disc_drive.hpp"

#include "builder/disc/test_disc.hpp"

#include <gtest/gtest.h>

namespace dm::builder {
namespace {

// Returns an empty string when nothing is thrown. An exception of another type passes through and
// fails the test.
template <typename Exception, typename Call>
std::string messageOf(Call call) {
    try {
        call();
    } catch (const Exception& error) {
        return error.what();
    }
    return "";
}

class DriveTest : public ::testing::Test {
protected:
    // Data tracks get four 2048-byte sectors and audio tracks one of 2352 bytes, whatever the
    // table says.
    std::filesystem::path table(const std::string& text) {
        test::writeBytes(folder / "data.bin", std::string(4 * 2048, 'd'));
        test::writeBytes(folder / "audio.raw", std::string(2352, 'a'));
        test::writeBytes(folder / "disc.gdi", text);
        return folder / "disc.gdi";
    }
    test::TempFolder folder;
    DiscDrive drive;
};

TEST_F(DriveTest, HighDensityStartIsTheFirstDataTrackFromFad45150) {
    // Track 3 starts at 45000 + 150 = 45150, exactly on the limit, and must win over track 4.
    drive.open(table("4\n1 0 4 2048 data.bin 0\n2 450 0 2352 audio.raw 0\n"
                     "3 45000 4 2048 data.bin 0\n4 50000 4 2048 data.bin 0\n"));
    EXPECT_EQ(drive.highDensityStart(), 45150u);
    EXPECT_EQ(drive.toc().size(), 4u);
}

TEST_F(DriveTest, DataTrackAt45149IsNotHighDensity) {
    // 44999 + 150 = 45149, one sector short of the limit.
    drive.open(table("2\n1 0 4 2048 data.bin 0\n2 44999 4 2048 data.bin 0\n"));
    EXPECT_EQ(messageOf<std::runtime_error>([&] { drive.highDensityStart(); }), "no high-density data track");
}

TEST_F(DriveTest, AudioTrackAboveTheLimitIsNotHighDensity) {
    drive.open(table("2\n1 0 4 2048 data.bin 0\n2 45000 0 2352 audio.raw 0\n"));
    EXPECT_EQ(messageOf<std::runtime_error>([&] { drive.highDensityStart(); }), "no high-density data track");
}

TEST_F(DriveTest, ReadsWithoutADiscOrOutsideTheDataTracksFail) {
    std::vector<std::byte> buffer(2 * 2048);
    EXPECT_EQ(messageOf<std::runtime_error>([&] { drive.readSectors(150, 1, buffer.data()); }), "no disc");
    drive.open(table("2\n1 0 4 2048 data.bin 0\n2 450 0 2352 audio.raw 0\n"));
    drive.readSectors(150, 2, buffer.data());
    // The last byte of the second sector shows that both were filled.
    EXPECT_EQ(buffer[4095], std::byte{'d'});
    // 450 + 150 = 600 is where the audio track starts, which is not readable as data.
    EXPECT_EQ(messageOf<std::runtime_error>([&] { drive.readSectors(600, 1, buffer.data()); }),
              "sector outside the data tracks");
    // The track covers FADs 150 to 153, so the second sector of this read lies past its end.
    EXPECT_EQ(messageOf<std::runtime_error>([&] { drive.readSectors(153, 2, buffer.data()); }),
              "sector outside the data tracks");
}

TEST_F(DriveTest, FailedOpenKeepsThePreviousDisc) {
    drive.open(table("1\n1 0 4 2048 data.bin 0\n"));
    test::writeBytes(folder / "bad.gdi", "0\n");
    EXPECT_EQ(messageOf<std::runtime_error>([&] { drive.open(folder / "bad.gdi"); }), "invalid GDI track count");
    std::vector<std::byte> buffer(2048);
    drive.readSectors(153, 1, buffer.data());
    EXPECT_EQ(drive.toc().size(), 1u);
}

} // namespace
} // namespace dm::builder
