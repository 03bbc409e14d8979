// The game's reader of data/disc.index against files written by the
// builder's own writer, and the boot file found through it.
#include "game/boot.hpp"
#include "game/disc_index.hpp"
#include "game/fault.hpp"

#include "builder/disc/disc_index.hpp"
#include "tests/support/game/game_folder.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace dm::game {
namespace {

using dm::testing::TempFolder;

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives the message of the GameFault that the action throws. An action that completes gives "no
// fault", so a missing fault shows as a string mismatch; an exception of another type passes
// through and fails the test by itself.
std::string faultOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const GameFault& e) {
        return e.what();
    }
    return "no fault";
}

TEST(DiscIndexTest, ReadsWhatTheBuilderWrites) {
    TempFolder folder;
    builder::DiscIndex written;
    written.toc = {{1, 150, 10, true}, {2, 11000, 30, false}, {3, 45150, 5000, true}};
    // The first file is listed in lower case while the bootstrap below has the name in capitals:
    // the last check expects the bootstrap's spelling, not the list's.
    written.files = {{"1st_read.bin", 45200, 4000}, {"DATA/FONT.BIN", 45300, 5}, {"EMPTY", 45400, 0}};
    builder::Sector bootstrap{};
    // The name field is 16 bytes at offset 96: 12 characters, then four spaces of padding that
    // bootFileName has to drop.
    const std::string name = "1ST_READ.BIN    ";
    std::memcpy(bootstrap.data() + 96, name.data(), 16);
    // Sector 150 stays zero and the name goes into 45150, so finding it shows that the bootstrap
    // is taken from the start of the high-density track.
    written.sectors[150] = builder::Sector{};
    written.sectors[45150] = bootstrap;
    written.sectors[45166] = builder::Sector{};
    builder::writeDiscIndex(written, folder / "disc.index");

    const DiscIndex index = readDiscIndex(folder / "disc.index");
    ASSERT_EQ(index.tracks.size(), 3u);
    EXPECT_EQ(index.tracks[1].startFad, 11000u);
    EXPECT_FALSE(index.tracks[1].isData);
    EXPECT_EQ(index.tracks[2].sectorCount, 5000u);
    ASSERT_EQ(index.files.size(), 3u);
    EXPECT_EQ(index.files[1].path, "DATA/FONT.BIN");
    EXPECT_EQ(index.files[1].size, 5u);
    EXPECT_EQ(index.files[0].startFad, 45200u);
    EXPECT_EQ(bootFileName(index), "1ST_READ.BIN");
}

TEST(DiscIndexTest, KeepsEveryCapturedSectorInOrder) {
    TempFolder folder;
    builder::DiscIndex written;
    written.toc = {{1, 150, 10, true}, {2, 45150, 5000, true}};
    for (std::uint32_t fad : {45166u, 150u, 45150u, 159u}) {
        builder::Sector sector{};
        // Each byte is the low eight bits of fad + i, so sectors 150, 159, 45150 and 45166 start
        // with 0x96, 0x9F, 0x5E and 0x6E, and data attached to the wrong sector fails the
        // comparison.
        for (std::size_t i = 0; i < sector.size(); ++i) sector[i] = static_cast<std::byte>(fad + i);
        written.sectors[fad] = sector;
    }
    builder::writeDiscIndex(written, folder / "disc.index");

    const DiscIndex index = readDiscIndex(folder / "disc.index");
    ASSERT_EQ(index.sectors.size(), 4u);
    std::vector<std::uint32_t> fads;
    for (const CapturedSector& sector : index.sectors) fads.push_back(sector.fad);
    EXPECT_EQ(fads, (std::vector<std::uint32_t>{150, 159, 45150, 45166}));
    for (std::uint32_t fad : {150u, 159u, 45150u, 45166u}) {
        const CapturedSector* found = findCapturedSector(index.sectors, fad);
        ASSERT_NE(found, nullptr) << fad;
        const builder::Sector& expected = written.sectors.at(fad);
        EXPECT_EQ(std::memcmp(found->data.data(), expected.data(), kSectorBytes), 0) << fad;
    }
    // These lie before the first sector, in the gaps after 150 and after 45150, and past the last.
    // The lookup must give null, not a neighbouring sector.
    for (std::uint32_t fad : {0u, 151u, 45151u, 99999u}) EXPECT_EQ(findCapturedSector(index.sectors, fad), nullptr) << fad;
    ASSERT_TRUE(index.bootstrap);
    EXPECT_EQ(*index.bootstrap, findCapturedSector(index.sectors, 45150)->data);
}

TEST(DiscIndexTest, BootFileIsFoundInAnyCaseAndLoadedAtItsAddress) {
    TempFolder folder;
    test::GameFolderSpec spec;
    // The bootstrap says Game.Bin and the disc lists GAME.BIN. The match ignores case, and the
    // loaded image carries the listed spelling.
    spec.bootName = "Game.Bin";
    // The length 4 is needed because the literal holds zero bytes: without it the string would end
    // after 0x09. Loaded into little-endian memory, the four bytes read back as 0x000B0009.
    spec.files = {{"GAME.BIN", std::string("\x09\x00\x0B\x00", 4)}, {"OTHER.BIN", "x"}};
    test::makeGameFolder(folder.path(), spec);
    const DiscIndex index = readDiscIndex(folder / "data" / "disc.index");
    const DiscFiles files(folder / "data" / "files", index.files);
    zr::sh4::Sh4Bus bus;
    const BootImage boot = loadBootFile(index, files, bus);
    EXPECT_EQ(boot.name, "GAME.BIN");
    EXPECT_EQ(boot.size, 4u);
    EXPECT_EQ(bus.read32(kBootAddress), 0x000B0009u);
}

TEST(DiscIndexTest, BootFileFaults) {
    struct Case {
        const char* name;
        test::GameFolderSpec spec;
        std::string message;
    };
    test::GameFolderSpec missing;
    missing.files = {{"OTHER.BIN", "x"}};
    test::GameFolderSpec empty;
    empty.files = {{"1ST_READ.BIN", ""}};
    test::GameFolderSpec tooBig;
    tooBig.files = {{"1ST_READ.BIN", "x"}};
    // The list claims one byte more than the limit while the file holds a single byte. The
    // expected message is the one about RAM, so the listed size meets the limit before the file's
    // real length matters. The limit is 0x8D000000 - 0x8C010000 = 16711680.
    tooBig.listedSizes = {{"1ST_READ.BIN", kMaxBootSize + 1}};
    test::GameFolderSpec fits;
    fits.files = {{"1ST_READ.BIN", "x"}};
    fits.listedSizes = {{"1ST_READ.BIN", 2}}; // listed longer than the file on disk
    test::GameFolderSpec unnamed;
    unnamed.bootName = "";
    unnamed.files = {{"1ST_READ.BIN", "x"}};
    const Case cases[] = {
        {"missing", missing, "the boot file 1ST_READ.BIN is not in data/files"},
        {"empty", empty, "the boot file 1ST_READ.BIN is empty"},
        {"too big", tooBig,
         "the boot file 1ST_READ.BIN (16711681 bytes) does not fit in the 16711680 bytes of RAM from 0x8C010000"},
        {"short", fits, "the boot file data/files/1ST_READ.BIN is shorter than the disc index says"},
        {"unnamed", unnamed, "the disc's bootstrap names no boot file"},
    };
    // Each case has its own folder and bus, so nothing is left over from the one before. The index
    // is read outside faultOf: it must parse, and the fault has to come from loadBootFile.
    for (const Case& c : cases) {
        TempFolder folder;
        test::makeGameFolder(folder.path(), c.spec);
        const DiscIndex index = readDiscIndex(folder / "data" / "disc.index");
        const DiscFiles files(folder / "data" / "files", index.files);
        zr::sh4::Sh4Bus bus;
        EXPECT_EQ(faultOf([&] { loadBootFile(index, files, bus); }), c.message) << c.name;
    }
}

TEST(DiscIndexTest, AMissingIndexIsAFault) {
    TempFolder folder;
    EXPECT_EQ(faultOf([&] { readDiscIndex(folder / "disc.index"); }), "data/disc.index is missing");
}

/// Damaged copies of a real index file, each refused with what is wrong.
TEST(DiscIndexTest, MalformedIndexesAreFaults) {
    TempFolder folder;
    test::GameFolderSpec spec;
    spec.files = {{"1ST_READ.BIN", "boot"}};
    test::makeGameFolder(folder.path(), spec);
    const std::vector<std::uint8_t> good = fileBytes(folder / "data" / "disc.index");
    // Layout: magic 8, T=3 at 8, tracks 39 bytes from 12, F at 51, the file
    // record from 55 (path length at 63, path at 65..76), S at 77, sectors from 81.
    ASSERT_EQ(good.size(), 81u + 2 * 2052u);
    // Overwrites bytes in a copy, so the good index stays whole for the next case. A patch must
    // end within its 4185 bytes, as std::copy does not extend the vector.
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        std::vector<std::uint8_t> copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(at));
        return copy;
    };
    auto cut = [&](std::size_t size) { return std::vector<std::uint8_t>(good.begin(), good.begin() + size); };
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0);
    const std::string prefix = "data/disc.index is malformed: ";
    // Counts are four bytes, little-endian. A count is too large when the bytes left cannot hold
    // that many records: cut(30) leaves 18 bytes after the track count, where 3 tracks need 39. A
    // count of 100 tracks needs 1300 bytes, which are there, so it meets the separate limit on
    // tracks instead. In the ordering case the second sector's number becomes 150, the same as the
    // first's, so a repeated sector is refused as well.
    const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
        {{}, "it ends inside the header"},
        {patched(0, {'D', 'M', 'D', 'I', 'S', 'C', '0', '2'}), "it does not start with DMDISC01"},
        {patched(8, {0, 0, 0, 0}), "it lists 0 tracks"},
        {patched(8, {100, 0, 0, 0}), "it lists 100 tracks"},
        {patched(8, {0xFF, 0xFF, 0xFF, 0x0F}), "its track count is too large"},
        {cut(30), "its track count is too large"},
        {patched(51, {0xFF, 0xFF, 0xFF, 0xFF}), "its file count is too large"},
        {patched(63, {0xFF, 0xFF}), "it ends inside a file path"},
        {patched(65, {'.', '.', '/', 'x'}), "unsafe file path \"../xREAD.BIN\""},
        {patched(65, {'C', ':'}), "unsafe file path \"C:T_READ.BIN\""},
        // Control bytes in a damaged path are refused, and shown escaped so
        // that the message stays one line.
        {patched(65, {'\n', 0x1B}), "unsafe file path \"\\x0A\\x1BT_READ.BIN\""},
        {patched(68, {0x7F}), "unsafe file path \"1ST\\x7FREAD.BIN\""},
        {patched(77, {3, 0, 0, 0}), "its sector count is too large"},
        {patched(81 + 2052, {150, 0, 0, 0}), "its sectors are not in ascending order"},
        {cut(good.size() - 1), "its sector count is too large"},
        {trailing, "bytes follow its last section"},
    };
    for (const auto& [bytes, message] : cases) {
        EXPECT_EQ(faultOf([&] { parseDiscIndex(bytes); }), prefix + message) << message;
    }
}

TEST(DiscIndexTest, WithoutAPlainBootstrapThereIsNoBootFileName) {
    DiscIndex index;
    // The index is built up in steps, each getting past one check to meet the next: a lone track
    // at 150 is not high-density, then the track at 45150 has no bootstrap, then the bootstrap
    // holds a bad name.
    index.tracks = {{1, 150, 10, true}};
    EXPECT_EQ(faultOf([&] { bootFileName(index); }), "the disc has no high-density data track");
    index.tracks.push_back({2, 45150, 100, true});
    EXPECT_EQ(faultOf([&] { bootFileName(index); }), "data/disc.index holds no bootstrap sector");
    index.bootstrap.emplace();
    // A carriage return and an escape byte sit inside the name, which at 13 bytes fits the 16-byte
    // field. The fault leaves the name out, so these bytes do not reach the message.
    const std::string name = "BOOT\r\x1B[2J.BIN";
    std::copy(name.begin(), name.end(), index.bootstrap->begin() + 96);
    EXPECT_EQ(faultOf([&] { bootFileName(index); }), "the boot file name in the disc's bootstrap is not text");
}

TEST(BootTest, StartState) {
    zr::sh4::Sh4State s;
    setStartState(s);
    EXPECT_EQ(s.pc, 0x8C010000u);
    // The stack starts where the largest boot file would end, 0x8C010000 + 16711680, and grows
    // down from there.
    EXPECT_EQ(s.r[15], 0x8D000000u);
    EXPECT_EQ(s.sr, 0x400000F0u);
    EXPECT_EQ(s.fpscr, 0x00040001u);
    EXPECT_EQ(s.pr, 0x8C000000u);
}

} // namespace
} // namespace dm::game
