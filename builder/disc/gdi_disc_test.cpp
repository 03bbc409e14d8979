/*
 * Tests the GDI parser and the sector reads against small track files written to a temporary
 * folder. Every sector of these files is filled with its own value, so a read from the wrong place
 * shows up as a wrong byte. GdiTable writes the files and turns table texts into error messages;
 * GdiRead builds on it with an open three-track disc. The last test reads whole tracks of prepared
 * test discs and compares them with the track files.
 */
#include "builder/disc/gdi_disc.hpp"

#include "builder/disc/test_disc.hpp"
#include "builder/port/text_encoding.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace dm::builder {
namespace {

using test::TempFolder;

/// A raw track whose sector k carries user data filled with (seed + k) and
/// header and correction bytes of 0xEE, so a misplaced read shows.
std::string rawTrack(std::uint32_t sectors, int seed) {
    std::string data;
    for (std::uint32_t k = 0; k < sectors; ++k) {
        // 16 header bytes, 2048 of user data and 288 of correction data make up the 2352 bytes of
        // a raw sector.
        data += std::string(16, '\xEE');
        data += std::string(2048, static_cast<char>(seed + k));
        data += std::string(288, '\xEE');
    }
    return data;
}

// The same numbering of sectors as in rawTrack, but with user data only, for tracks of 2048-byte
// sectors.
std::string cookedTrack(std::uint32_t sectors, int seed) {
    std::string data;
    for (std::uint32_t k = 0; k < sectors; ++k) data += std::string(2048, static_cast<char>(seed + k));
    return data;
}

// Writes the track files that the table texts name. Their sizes fix the sector counts: t1.bin has
// 4, t2.raw 2, t3.bin 3 and "a b.bin" 1.
class GdiTable : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeBytes(folder / "t1.bin", rawTrack(4, 1));
        test::writeBytes(folder / "t2.raw", rawTrack(2, 0x40));
        test::writeBytes(folder / "t3.bin", cookedTrack(3, 0x60));
        // 2 * 2352 + 5 = 4709 bytes, which is not a whole number of sectors.
        test::writeBytes(folder / "odd.bin", rawTrack(2, 1) + "12345");
        test::writeBytes(folder / "a b.bin", cookedTrack(1, 0x70));
    }

    // Each call overwrites the same disc.gdi, so a test should open one table before it writes the
    // next.
    std::filesystem::path table(const std::string& text) {
        const auto path = folder / "disc.gdi";
        test::writeBytes(path, text);
        return path;
    }

    /// The message of the constructor's error, or "" when it succeeds.
    std::string openError(const std::string& text) {
        try {
            GdiDisc disc(table(text));
            return "";
        } catch (const std::runtime_error& error) {
            return error.what();
        }
    }

    // The track files and disc.gdi live in this folder, which all tests of the fixture address
    // through it.
    TempFolder folder;
};

// One table text and the message it must produce; an empty message means that the table is
// accepted.
struct TableCase {
    const char* what;
    const char* text;
    const char* error;
};

TEST_F(GdiTable, ChecksEveryFieldInOrder) {
    // Most limits come in pairs, one value that passes and its neighbour that fails. t3.bin has 3
    // sectors, so LBA 16777062 ends exactly at FAD 16777215, while 16777063 goes one past it. At
    // LBA 16777065 the descriptor passes, but no room is left for a sector, so the error moves on
    // to the extent. The offset 9408 is 4 * 2352, the full size of t1.bin.
    const TableCase cases[] = {
        {"empty file", "", "invalid GDI track count"},
        {"count 0", "0\n", "invalid GDI track count"},
        {"count 100", "100\n1 0 4 2352 t1.bin 0\n", "invalid GDI track count"},
        {"count not a number", "three\n", "invalid GDI track count"},
        {"one track", "1\n1 0 4 2352 t1.bin 0\n", ""},
        {"fields across lines", "1 1\n0 4\n2352\tt1.bin\n\n0", ""},
        {"numbers 1 then 3", "2\n1 0 4 2352 t1.bin 0\n3 45000 4 2048 t3.bin 0\n", "invalid GDI track descriptor"},
        {"missing fields", "2\n1 0 4 2352 t1.bin 0\n", "invalid GDI track descriptor"},
        {"LBA one above the limit", "1\n1 16777066 4 2048 t3.bin 0\n", "invalid GDI track descriptor"},
        {"LBA at the limit passes the descriptor check", "1\n1 16777065 4 2048 t3.bin 0\n", "invalid GDI track extent"},
        {"track ending at FAD 16777215", "1\n1 16777062 4 2048 t3.bin 0\n", ""},
        {"track one past FAD 16777215", "1\n1 16777063 4 2048 t3.bin 0\n", "invalid GDI track extent"},
        {"type 1", "1\n1 0 1 2352 t1.bin 0\n", "invalid GDI track descriptor"},
        {"sector size 2336", "1\n1 0 4 2336 t1.bin 0\n", "invalid GDI track descriptor"},
        {"quoted name with a space", "1\n1 0 4 2048 \"a b.bin\" 0\n", ""},
        {"escaped characters in quotes", "1\n1 0 4 2048 \"a\\ b\\.bin\" 0\n", ""},
        {"unclosed quote", "1\n1 0 4 2048 \"a b.bin 0\n", "invalid GDI track descriptor"},
        {"folder part", "1\n1 0 4 2352 sub/t1.bin 0\n", "invalid GDI track name"},
        {"backslash", "1\n1 0 4 2352 sub\\t1.bin 0\n", "invalid GDI track name"},
        {"drive letter", "1\n1 0 4 2352 C:t1.bin 0\n", "invalid GDI track name"},
        {"lone dot", "1\n1 0 4 2352 . 0\n", "invalid GDI track name"},
        {"two dots", "1\n1 0 4 2352 .. 0\n", "invalid GDI track name"},
        {"empty quoted name", "1\n1 0 4 2352 \"\" 0\n", "invalid GDI track name"},
        {"missing track file", "1\n1 0 4 2352 none.bin 0\n", "invalid GDI track file"},
        {"offset equal to the size", "1\n1 0 4 2352 t1.bin 9408\n", "invalid GDI track file"},
        {"offset of one whole sector", "1\n1 0 4 2352 t1.bin 2352\n", ""},
        {"extent not a multiple of 2352", "1\n1 0 4 2352 odd.bin 0\n", "invalid GDI track extent"},
        {"extent a multiple of 2048 only", "1\n1 0 4 2352 t3.bin 0\n", "invalid GDI track extent"},
        {"second track inside the first", "2\n1 0 4 2352 t1.bin 0\n2 3 0 2352 t2.raw 0\n", "invalid GDI track extent"},
        {"second track right after the first", "2\n1 0 4 2352 t1.bin 0\n2 4 0 2352 t2.raw 0\n", ""},
        {"gap between tracks", "2\n1 0 4 2352 t1.bin 0\n2 450 0 2352 t2.raw 0\n", ""},
        {"text after the last track", "1\n1 0 4 2352 t1.bin 0\nanything at all\n", ""},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the label tells
    // which one failed.
    for (const auto& c : cases) EXPECT_EQ(openError(c.text), c.error) << c.what;
}

TEST_F(GdiTable, MissingTableIsACountError) {
    try {
        GdiDisc disc(folder / "absent.gdi");
        // Reached only when the constructor does not throw, which would otherwise let the test
        // pass unnoticed.
        FAIL() << "opened a missing table";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "invalid GDI track count");
    }
}

TEST_F(GdiTable, BackslashEscapesAQuoteInsideQuotes) {
    // Windows cannot name a file with a double quote; there the name is
    // still parsed whole and only the track file is missing.
    const auto name = port::pathFromUtf8("a\"b.bin");
    test::writeBytes(folder / name, cookedTrack(1, 1));
    // Asks the file system instead of the platform, so the expectation follows what could really
    // be created.
    const bool created = std::filesystem::exists(folder / name);
    EXPECT_EQ(openError("1\n1 0 4 2048 \"a\\\"b.bin\" 0\n"), created ? "" : "invalid GDI track file");
}

TEST_F(GdiTable, TableOfContentsAndDescription) {
    // The LBAs 0, 450 and 45000 become FADs 150, 600 and 45150 once the offset of 150 is added.
    GdiDisc disc(table("3\n1 0 4 2352 t1.bin 0\n2 450 0 2352 t2.raw 0\n3 45000 4 2048 t3.bin 0\n"));
    const std::vector<TocEntry> expected = {{1, 150, 4, true}, {2, 600, 2, false}, {3, 45150, 3, true}};
    EXPECT_EQ(disc.toc(), expected);
    EXPECT_EQ(disc.describe(), "gdi:disc.gdi");
}

class GdiRead : public GdiTable {
protected:
    // Lays out three adjacent or distant tracks: data at FAD 150 to 153, audio at 154 and 155, and
    // high-density data at 45150 to 45154. The base SetUp must run first, because the table names
    // its t1.bin and t2.raw.
    void SetUp() override {
        GdiTable::SetUp();
        test::writeBytes(folder / "hd.bin", rawTrack(5, 0x20));
        disc = std::make_unique<GdiDisc>(
            table("3\n1 0 4 2352 t1.bin 0\n2 4 0 2352 t2.raw 0\n3 45000 4 2352 hd.bin 0\n"));
    }

    // Compares all 2048 bytes, so a single header or correction byte of 0xEE inside a sector is
    // noticed.
    static bool sectorHolds(const std::byte* sector, int value) {
        for (std::size_t i = 0; i < 2048; ++i) {
            if (sector[i] != static_cast<std::byte>(value)) return false;
        }
        return true;
    }

    std::unique_ptr<GdiDisc> disc;
};

TEST_F(GdiRead, DeliversUserDataOfRawSectors) {
    std::vector<std::byte> buffer(4 * 2048);
    const ReadResult result = disc->read(150, 4, buffer);
    EXPECT_EQ(result.status, 0u);
    EXPECT_EQ(result.sectorsRead, 4u);
    // t1.bin was written with seed 1, so sector k holds the value 1 + k.
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(sectorHolds(buffer.data() + k * 2048, 1 + k)) << k;
}

TEST_F(GdiRead, StopsAtAudioAndOutsideTracks) {
    struct Case {
        std::uint32_t fad, count, status, sectorsRead;
    };
    // A read that runs off its track reports how many sectors came before the stop. The last case
    // starts at the highest 32-bit address, where a sum that wrapped would give 0 for the second
    // sector.
    const Case cases[] = {
        {154, 1, 1, 0},   // audio track
        {153, 2, 1, 1},   // last data sector, then audio
        {100, 1, 1, 0},   // before the first track
        {45154, 2, 1, 1}, // last sector of the disc, then nothing
        {45150, 0, 0, 0}, // nothing asked
        {0xFFFFFFFFu, 2, 1, 0},
    };
    for (const auto& c : cases) {
        // The minimum of one sector keeps the buffer from being empty in the case that asks for
        // nothing.
        std::vector<std::byte> buffer(std::max<std::uint32_t>(c.count, 1) * 2048);
        const ReadResult result = disc->read(c.fad, c.count, buffer);
        EXPECT_EQ(result.status, c.status) << c.fad;
        EXPECT_EQ(result.sectorsRead, c.sectorsRead) << c.fad;
    }
    std::vector<std::byte> buffer(2 * 2048);
    disc->read(153, 2, buffer);
    // The sector read before the stop at the audio track stays in the buffer; FAD 153 is sector 3
    // of t1.bin and holds 1 + 3 = 4.
    EXPECT_TRUE(sectorHolds(buffer.data(), 4));
}

TEST_F(GdiRead, BufferOneByteShortReadsNothing) {
    // 4095 / 2048 rounds down to 1 sector, fewer than the 2 asked for. The fill value shows
    // whether anything was written despite the refusal.
    std::vector<std::byte> buffer(2 * 2048 - 1, std::byte{0x55});
    const ReadResult result = disc->read(150, 2, buffer);
    EXPECT_EQ(result.status, 2u);
    EXPECT_EQ(result.sectorsRead, 0u);
    EXPECT_TRUE(sectorHolds(buffer.data(), 0x55));
}

TEST_F(GdiRead, SecondHighDensitySectorIsBytes2368To4415) {
    std::vector<std::byte> buffer(2048);
    ASSERT_EQ(disc->read(45151, 1, buffer).status, 0u);
    const std::string file = test::readBytes(folder / "hd.bin");
    // Sector 1 starts at 2352 and its user data 16 bytes later, at 2368; the data ends before 2368
    // + 2048 = 4416.
    EXPECT_EQ(std::memcmp(buffer.data(), file.data() + 2368, 2048), 0);
    // The bytes on either side belong to the header and the correction data, so a shift by one
    // byte would show.
    EXPECT_EQ(file[2367], '\xEE');
    EXPECT_EQ(file[4416], '\xEE');
}

TEST_F(GdiRead, ShortTrackFileAfterOpeningFailsWithStatus2) {
    // Cuts the file right after the user data of its third sector while the disc holds it open.
    // The read then gets 6768 - 16 = 6752 bytes, exactly the 2 * 2352 + 2048 that three sectors
    // need.
    std::filesystem::resize_file(folder / "hd.bin", 2 * 2352 + 16 + 2048);
    std::vector<std::byte> buffer(5 * 2048);
    const ReadResult result = disc->read(45150, 5, buffer);
    EXPECT_EQ(result.status, 2u);
    EXPECT_EQ(result.sectorsRead, 3u);
    // hd.bin has seed 0x20, so its third sector holds 0x22.
    EXPECT_TRUE(sectorHolds(buffer.data() + 2 * 2048, 0x22));
}

TEST_F(GdiRead, CookedTracksAndRunsAcrossTracks) {
    // The first track covers FAD 150 to 152 and the second starts at 153, so one request for four
    // sectors must cross from one file to the other.
    GdiDisc cooked(table("2\n1 0 4 2048 t3.bin 0\n2 3 4 2048 \"a b.bin\" 0\n"));
    std::vector<std::byte> buffer(4 * 2048);
    const ReadResult result = cooked.read(150, 4, buffer);
    EXPECT_EQ(result.status, 0u);
    EXPECT_EQ(result.sectorsRead, 4u);
    // The last sector of t3.bin, 0x60 + 2, and then the only one of "a b.bin" must lie next to
    // each other in the buffer.
    EXPECT_TRUE(sectorHolds(buffer.data() + 2 * 2048, 0x62));
    EXPECT_TRUE(sectorHolds(buffer.data() + 3 * 2048, 0x70));
}

TEST_F(GdiRead, LongRunsOfABuiltDisc) {
    // Runs of many sectors, read in one call, against the track file.
    for (const char* name : {"standard", "cooked"}) {
        GdiDisc disc(test::testDisc(name));
        // The test takes the last track as the high-density one and matches it with the file name
        // chosen below.
        const GdiTrack& hd = disc.tracks().back();
        std::vector<std::byte> all(std::size_t{hd.sectorCount} * 2048);
        ASSERT_EQ(disc.read(hd.startFad, hd.sectorCount, all).sectorsRead, hd.sectorCount);
        const std::string file = test::readBytes(test::testDisc(name).parent_path() /
                                                 (std::string(name) == "cooked" ? "my track03.bin" : "track03.bin"));
        // Raw sectors carry 16 header bytes before the user data; 2048-byte sectors have none.
        const std::size_t skip = hd.sectorSize == 2352 ? 16 : 0;
        for (std::uint32_t k = 0; k < hd.sectorCount; ++k) {
            // Finds each sector in the file independently of readRun, at k * sectorSize + skip, so
            // an error where two runs meet would appear at that sector.
            ASSERT_EQ(std::memcmp(all.data() + std::size_t{k} * 2048, file.data() + k * hd.sectorSize + skip, 2048), 0)
                << name << " sector " << k;
        }
    }
}

} // namespace
} // namespace dm::builder
