/*
 * Writes disc indexes, reads them back with an independent reader and compares every section with
 * the original. Two tests also compare raw bytes, which catches a mistake that writer and reader
 * might share. The rest cover an empty file system, the replacement of a longer file and the
 * messages of failed writes.
 */
#include "builder/disc/disc_index.hpp"

#include "builder/disc/gdi_disc.hpp"
#include "builder/disc/test_disc.hpp"
#include "builder/port/text_encoding.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace dm::builder {
namespace {

/// Reads a disc index file back, field by field, as the game does.
class IndexReader {
public:
    // Takes its own copy of the bytes; at_ is the offset of the next unread one.
    explicit IndexReader(std::string bytes) : bytes_(std::move(bytes)) {}

    DiscIndex read() {
        DiscIndex index;
        EXPECT_EQ(take(8), "DMDISC01");
        for (std::uint32_t t = u32(); t != 0; --t) {
            TocEntry entry;
            entry.number = u32();
            entry.startFad = u32();
            entry.sectorCount = u32();
            const std::uint32_t isData = u8();
            EXPECT_LE(isData, 1u);
            entry.isData = isData == 1;
            index.toc.push_back(entry);
        }
        for (std::uint32_t f = u32(); f != 0; --f) {
            DiscFile file;
            file.startFad = u32();
            file.size = u32();
            const std::uint32_t length = u8() | u8() << 8;
            file.path = take(length);
            index.files.push_back(file);
        }
        std::uint32_t previous = 0;
        for (std::uint32_t s = u32(); s != 0; --s) {
            const std::uint32_t fad = u32();
            // FADs must rise strictly from above 0, so a repeated or misplaced sector fails here.
            EXPECT_GT(fad, previous);
            previous = fad;
            Sector sector{};
            std::memcpy(sector.data(), take(2048).data(), 2048);
            index.sectors[fad] = sector;
        }
        // Catches surplus bytes that reading by counts alone would miss.
        EXPECT_EQ(at_, bytes_.size()) << "bytes after the last section";
        return index;
    }

private:
    std::string take(std::size_t n) {
        // A short file is reported once per missing field and yields zeros of the requested
        // length. The 2048-byte copy in read() therefore still has enough to copy, and counts read
        // afterwards come out as 0.
        if (at_ + n > bytes_.size()) {
            ADD_FAILURE() << "file ends early";
            at_ = bytes_.size();
            return std::string(n, '\0');
        }
        std::string part = bytes_.substr(at_, n);
        at_ += n;
        return part;
    }
    // The cast keeps a byte such as 0x96 from turning negative where char is signed, which would
    // set the higher bits as well.
    std::uint32_t u8() { return static_cast<unsigned char>(take(1)[0]); }
    std::uint32_t u32() { return u8() | u8() << 8 | u8() << 16 | u8() << 24; }

    std::string bytes_;
    std::size_t at_ = 0;
};

void expectSame(const DiscIndex& read, const DiscIndex& written) {
    EXPECT_EQ(read.toc, written.toc);
    EXPECT_EQ(read.files, written.files);
    // EXPECT_EQ would print sector contents on a mismatch.
    EXPECT_TRUE(read.sectors == written.sectors);
}

TEST(WriteDiscIndex, ThirtyOneSectorExample) {
    GdiDisc disc(test::testDisc("single"));
    const DiscIndex index = buildDiscIndex(disc);
    test::TempFolder folder;
    writeDiscIndex(index, folder / "disc.index");
    const std::string bytes = test::readBytes(folder / "disc.index");
    const DiscIndex back = IndexReader(bytes).read();
    expectSame(back, index);
    EXPECT_EQ(back.toc.size(), 3u);
    EXPECT_EQ(back.sectors.size(), 31u);
    ASSERT_EQ(back.files.size(), 1u);
    // The file record of the 5-byte file A: FAD, size 5, length 1, "A".
    const std::size_t files = 12 + 13 * 3;
    EXPECT_EQ(bytes.substr(files, 4), std::string("\x01\0\0\0", 4));
    std::string record(4, '\0');
    // The FAD comes from the index and is laid out low byte first by hand, without the writer's
    // code.
    for (int i = 0; i < 4; ++i) record[i] = static_cast<char>(index.files[0].startFad >> (8 * i));
    // The explicit length of 7 is needed because the literal contains zero bytes.
    record += std::string("\x05\0\0\0\x01\0A", 7);
    EXPECT_EQ(bytes.substr(files + 4, 11), record);
    // In numbers: 51 + 4 for the file count + 11 for the record + 4 for the sector count + 63612
    // for the sectors = 63682.
    EXPECT_EQ(bytes.size(), files + 4 + 11 + 4 + 31 * 2052);
}

TEST(WriteDiscIndex, EmptyFileSystem) {
    GdiDisc disc(test::testDisc("empty"));
    const DiscIndex index = buildDiscIndex(disc);
    EXPECT_TRUE(index.files.empty());
    test::TempFolder folder;
    writeDiscIndex(index, folder / "disc.index");
    const DiscIndex back = IndexReader(test::readBytes(folder / "disc.index")).read();
    expectSame(back, index);
    // Without files the index still holds 31 sectors, so the empty section sits between two filled
    // ones.
    EXPECT_EQ(back.sectors.size(), 31u);
}

TEST(WriteDiscIndex, EveryFieldOfALargerDisc) {
    GdiDisc disc(test::testDisc("standard"));
    const DiscIndex index = buildDiscIndex(disc);
    test::TempFolder folder;
    writeDiscIndex(index, folder / "disc.index");
    expectSame(IndexReader(test::readBytes(folder / "disc.index")).read(), index);
}

TEST(WriteDiscIndex, RewritingTruncates) {
    test::TempFolder folder;
    // Far longer than the new index, so leftovers of the old contents would show in the
    // comparison.
    test::writeBytes(folder / "disc.index", std::string(100000, 'x'));
    DiscIndex index;
    index.toc = {{1, 150, 10, true}};
    writeDiscIndex(index, folder / "disc.index");
    // 8 for the mark, 4 + 13 for one track and two zero counts of 4 make 33 bytes; 0x96 is FAD
    // 150.
    EXPECT_EQ(test::readBytes(folder / "disc.index"),
              std::string("DMDISC01\x01\0\0\0\x01\0\0\0\x96\0\0\0\x0a\0\0\0\x01\0\0\0\0\0\0\0\0", 33));
}

TEST(WriteDiscIndex, Failures) {
    test::TempFolder folder;
    DiscIndex index;
    try {
        writeDiscIndex(index, folder / "missing" / "disc.index");
        FAIL();
    } catch (const std::runtime_error& error) {
        const std::string expected = "cannot create " + port::pathUtf8(folder / "missing" / "disc.index") + ": ";
        // Compares only the start of the message, since the reason after the colon depends on the
        // system.
        EXPECT_EQ(std::string(error.what()).rfind(expected, 0), 0u) << error.what();
    }
    index.files = {{std::string(70000, 'a'), 45200, 1}}; // no path is this long, and it would not fit
    try {
        writeDiscIndex(index, folder / "disc.index");
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "cannot write the disc index");
    }
}

} // namespace
} // namespace dm::builder
