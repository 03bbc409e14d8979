/*
 * Tests boot file lookup, indexing, path rules and extraction against prepared disc images.
 * Unchanged images are opened directly as GdiDisc or through a DiscDrive. For damaged or unusual
 * structures, Patchable gives a test a disc in memory whose sectors it alters before calling
 * buildDiscIndex. Failures are compared by their exact message through errorOf, so rewording an
 * exception in the implementation breaks tests here.
 */
#include "builder/disc/iso9660.hpp"

#include "builder/disc/disc_platform.hpp"
#include "builder/disc/gdi_disc.hpp"
#include "builder/disc/test_disc.hpp"
#include "builder/port/text_encoding.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace dm::builder {
namespace {

using test::MemoryDisc;

// Returns the message of the exception, or an empty string when the call succeeds, so expecting ""
// means expecting no error. Anything not derived from std::exception passes through.
template <typename Call>
std::string errorOf(Call call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

BootFile bootOf(const std::filesystem::path& gdi) {
    DiscDrive drive;
    drive.open(gdi);
    return readBootFile(drive);
}

std::string text(const std::vector<std::byte>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

/// A real disc in memory, with the places that the tests patch.
struct Patchable {
    // disc is built from gdi, so gdi has to stay declared before it: members are initialised in
    // the order of their declaration.
    explicit Patchable(const std::string& name) : gdi(test::testDisc(name)), disc(gdi) {}

    std::uint32_t start() const { return disc.highDensityStart(); }
    Sector& descriptor() { return disc.sector(start() + 16); }
    // Read from the descriptor on each call, so it follows a root that a test has moved. The 150
    // turns a block number into a FAD.
    std::uint32_t rootFad() { return test::le32At(descriptor().data() + 158) + 150; }
    Sector& root() { return disc.sector(rootFad()); }
    /// The offset of the root record whose identifier is `identifier`.
    std::size_t rootRecord(const std::string& identifier) {
        for (const std::size_t at : test::recordOffsets(root())) {
            if (test::identifierAt(root(), at) == identifier) return at;
        }
        ADD_FAILURE() << "no record " << identifier;
        return 0;
    }

    GdiDisc gdi;
    MemoryDisc disc;
};

TEST(ReadBootFile, FindsTheNamedFileInTheRootDirectory) {
    for (const char* name : {"standard", "cooked", "lower"}) {
        const BootFile boot = bootOf(test::testDisc(name));
        EXPECT_EQ(boot.bytes, test::testBootBytes()) << name;
        const std::string bootstrap = test::readBytes(test::testDiscSource(std::string(name) + ".bootstrap"));
        EXPECT_EQ(text(boot.bootstrap), bootstrap) << name;
    }
    // The name is kept as the bootstrap spells it; only the comparison with the directory ignores
    // case.
    EXPECT_EQ(bootOf(test::testDisc("standard")).name, "1ST_READ.BIN");
    EXPECT_EQ(bootOf(test::testDisc("lower")).name, "1st_read.bin");
}

// A boot file that exists with no contents gives the same message as one that is absent from the
// root.
TEST(ReadBootFile, NotFoundInASubFolderOrWhenEmpty) {
    EXPECT_EQ(errorOf([] { bootOf(test::testDisc("subonly")); }), "boot file not found: 1ST_READ.BIN");
    EXPECT_EQ(errorOf([] { bootOf(test::testDisc("emptyboot")); }), "boot file not found: 1ST_READ.BIN");
}

TEST(ReadBootFile, LooksOnlyForTheStandardIdentifier) {
    test::TempFolder folder;
    // Works on a copy, because the track file is rewritten below and other tests use the same
    // disc.
    std::filesystem::copy(test::testDisc("cooked").parent_path(), folder.path(),
                          std::filesystem::copy_options::recursive);
    const auto track = folder / "my track03.bin";
    std::string bytes = test::readBytes(track);
    // The track holds 2048-byte sectors, so this is byte 0 of the descriptor at offset 16.
    // readBootFile does not look at the type, and the boot file is still found.
    bytes[16 * 2048] = '\x07'; // type byte
    test::writeBytes(track, bytes);
    EXPECT_EQ(bootOf(folder / "disc.gdi").bytes, test::testBootBytes());
    // Byte 3 lies within the identifier at bytes 1 to 5, so the volume is no longer recognised.
    bytes[16 * 2048 + 3] = 'X';
    test::writeBytes(track, bytes);
    EXPECT_EQ(errorOf([&] { bootOf(folder / "disc.gdi"); }), "no ISO 9660 volume on the disc");
}

TEST(BuildDiscIndex, ListsEveryFileSortedByPosition) {
    GdiDisc disc(test::testDisc("standard"));
    const DiscIndex index = buildDiscIndex(disc);
    EXPECT_EQ(index.toc, disc.toc());
    ASSERT_EQ(index.files.size(), 6u);
    EXPECT_EQ(index.files.front().path, "SUB/INNER.TXT"); // laid out before the root's files
    // Strictly ascending, so no two files of this disc may share a start.
    for (std::size_t i = 1; i < index.files.size(); ++i)
        EXPECT_LT(index.files[i - 1].startFad, index.files[i].startFad) << index.files[i].path;
    for (const DiscFile& file : index.files) {
        const auto source = test::testDiscSource("standard") / port::pathFromUtf8(file.path);
        EXPECT_EQ(file.size, std::filesystem::file_size(source)) << file.path;
        EXPECT_TRUE(isSafeDiscPath(file.path));
    }
}

// The list below is complete: a sector captured needlessly fails the test just like a missing one.
// File contents are absent from it because indexing does not read them.
TEST(BuildDiscIndex, CapturesTheSectorsThatDescribeTheDisc) {
    Patchable p("standard");
    const DiscIndex index = buildDiscIndex(p.disc);
    const std::uint32_t h = p.start();
    std::vector<std::uint32_t> expected;
    for (std::uint32_t fad = 150; fad < 160; ++fad) expected.push_back(fad); // low-density track
    // Offsets 0 to 15 are the bootstrap, 16 is the primary descriptor and 17 the terminator.
    for (std::uint32_t j = 0; j < 18; ++j) expected.push_back(h + j);       // bootstrap, primary, terminator
    const std::byte* pvd = p.descriptor().data();
    expected.push_back(test::le32At(pvd + 140) + 150);                        // L path table
    std::uint32_t m = 0;
    // This location is stored with its most significant byte first, so it is put together by hand
    // instead of with le32At.
    for (int i = 0; i < 4; ++i) m = m << 8 | std::to_integer<std::uint32_t>(pvd[148 + i]);
    expected.push_back(m + 150);                                              // M path table
    expected.push_back(p.rootFad());
    for (const std::size_t at : test::recordOffsets(p.root())) {
        if (test::identifierAt(p.root(), at) == "SUB") expected.push_back(test::le32At(p.root().data() + at + 2) + 150);
    }
    std::vector<std::uint32_t> captured;
    for (const auto& [fad, sector] : index.sectors) captured.push_back(fad);
    // The captured FADs come out of a std::map in ascending order, so the expected ones need the
    // same order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(captured, expected);
    EXPECT_EQ(index.sectors.at(p.rootFad()), p.root());
}

TEST(BuildDiscIndex, NamesWithAndWithoutTrailingDot) {
    Patchable dotted("standard");
    Patchable plain("noext");
    // These two calls only confirm that the discs really hold the two spellings; a missing record
    // is reported as a failure.
    dotted.rootRecord("A.;1");
    plain.rootRecord("A;1");
    for (MemoryDisc* disc : {&dotted.disc, &plain.disc}) {
        const DiscIndex index = buildDiscIndex(*disc);
        const auto a = std::find_if(index.files.begin(), index.files.end(), [](const DiscFile& f) { return f.path == "A"; });
        ASSERT_NE(a, index.files.end());
        EXPECT_EQ(a->size, 5u);
    }
}

TEST(BuildDiscIndex, DescriptorSetEndsAtItsTerminator) {
    Patchable p("joliet");
    const std::uint32_t h = p.start();
    const DiscIndex index = buildDiscIndex(p.disc);
    // Here the set is the primary descriptor at 16, another at 17 and the terminator at 18.
    for (std::uint32_t j = 16; j <= 18; ++j) EXPECT_EQ(index.sectors.count(h + j), 1u) << j;
    // The sector after the terminator is no descriptor; reading on would
    // have refused it.
    EXPECT_EQ(index.sectors.count(h + 19), 0u);
    EXPECT_NE(std::memcmp(p.disc.sector(h + 19).data() + 1, "CD001", 5), 0);
    EXPECT_EQ(std::to_integer<int>(p.disc.sector(h + 17)[0]), 2); // the Joliet descriptor
}

/// Moves the root directory out of the descriptor area and fills offsets 17
/// to 63 with supplementary descriptors: a set without a terminator.
void removeTerminator(Patchable& p) {
    const std::uint32_t h = p.start();
    // Copied by value before the descriptor is patched, since root() finds the sector through the
    // extent that changes below. One sector is moved, so this suits a root directory no longer
    // than that.
    const Sector root = p.root();
    p.disc.setSector(h + 70, root);
    std::byte* pvd = p.descriptor().data();
    // The descriptor stores a block number, so the 150 that rootFad adds is taken off again.
    test::putBoth32(pvd + 158, h + 70 - 150);
    // Clears bytes 140 to 155, the four table locations. buildDiscIndex skips a location of 0, so
    // no sector is captured for them.
    std::memset(pvd + 140, 0, 16); // no path tables
    Sector supplementary{};
    // The literal is split because a hex escape takes in all hex digits that follow, and the C and
    // D of "CD001" are such digits. The seven bytes are the type, the identifier and the version.
    std::memcpy(supplementary.data(), "\x02" "CD001\x01", 7);
    for (std::uint32_t j = 17; j < 64; ++j) p.disc.setSector(h + j, supplementary);
}

TEST(BuildDiscIndex, DescriptorSetWithoutTerminatorIsReadUpTo63) {
    Patchable p("single");
    removeTerminator(p);
    const std::uint32_t h = p.start();
    const DiscIndex index = buildDiscIndex(p.disc);
    for (std::uint32_t j = 16; j < 64; ++j) EXPECT_EQ(index.sectors.count(h + j), 1u) << j;
    // Offset 64 lies past the limit. The set is accepted without a terminator as long as each of
    // its descriptors is valid.
    EXPECT_EQ(index.sectors.count(h + 64), 0u);
    ASSERT_EQ(index.files.size(), 1u);
    EXPECT_EQ(index.files[0].path, "A");
}

TEST(BuildDiscIndex, DescriptorErrors) {
    {
        Patchable p("single");
        removeTerminator(p);
        // Byte 5 is the last character of the identifier, which now reads "CD002". One bad
        // descriptor in the middle of the set is enough to refuse it.
        p.disc.sector(p.start() + 40)[5] = std::byte{'2'};
        EXPECT_EQ(errorOf([&] { buildDiscIndex(p.disc); }), "invalid ISO 9660 volume descriptor");
    }
    {
        Patchable p("single");
        // The identifier stays valid, so the scan runs on to the terminator and finds no
        // descriptor of type 1 on the way.
        p.descriptor()[0] = std::byte{2};
        EXPECT_EQ(errorOf([&] { buildDiscIndex(p.disc); }), "no ISO 9660 primary volume descriptor");
    }
    {
        Patchable p("single");
        // The descriptor still points at the erased sector, so the failure comes from the tree
        // walk and names that FAD.
        p.disc.eraseSector(p.rootFad());
        EXPECT_EQ(errorOf([&] { buildDiscIndex(p.disc); }), "cannot read disc sector " + std::to_string(p.rootFad()));
    }
    test::TempFolder folder;
    test::writeBytes(folder / "low.bin", std::string(2048, 'x'));
    // A single data track at block 0, well below the high-density area. Its sector is captured
    // before the missing track is noticed.
    test::writeBytes(folder / "disc.gdi", "1\n1 0 4 2048 low.bin 0\n");
    GdiDisc lowOnly(folder / "disc.gdi");
    EXPECT_EQ(errorOf([&] { buildDiscIndex(lowOnly); }), "no high-density data track");
}

TEST(BuildDiscIndex, SixteenLevelsDeepButNotSeventeen) {
    GdiDisc deep16(test::testDisc("deep16"));
    const DiscIndex index = buildDiscIndex(deep16);
    ASSERT_EQ(index.files.size(), 1u);
    // The sixteenth D has depth 16, which the limit still allows; one more folder gives 17 and is
    // refused.
    EXPECT_EQ(index.files[0].path, "D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/F");
    GdiDisc deep17(test::testDisc("deep17"));
    EXPECT_EQ(errorOf([&] { buildDiscIndex(deep17); }), "ISO 9660 directory tree too deep");
}

TEST(BuildDiscIndex, RefusesMalformedRecords) {
    {
        Patchable p("single");
        // One byte less than the shortest record, which has 33 fixed bytes and one for the
        // identifier.
        p.root()[p.rootRecord("A.;1")] = std::byte{33};
        EXPECT_EQ(errorOf([&] { buildDiscIndex(p.disc); }), "invalid ISO 9660 directory record");
    }
    {
        // Copies of the last record, 255 bytes each, until one runs past
        // the directory's last sector.
        Patchable p("single");
        Sector& root = p.root();
        const std::size_t last = test::recordOffsets(root).back();
        const std::size_t length = std::to_integer<std::size_t>(root[last]);
        std::vector<std::byte> record(root.begin() + last, root.begin() + last + length);
        // The added bytes are zero. The length byte is raised to match, while the identifier and
        // its length stay as they were.
        record.resize(255);
        record[0] = std::byte{255};
        // 2048 is not a multiple of 255, so wherever the copies begin, they are laid until the
        // sector is full. std::min clips the last one to the sector, though its length byte still
        // claims 255.
        for (std::size_t at = last; at < root.size(); at += 255)
            std::memcpy(root.data() + at, record.data(), std::min<std::size_t>(255, root.size() - at));
        EXPECT_EQ(errorOf([&] { buildDiscIndex(p.disc); }), "invalid ISO 9660 directory record");
    }
    {
        Patchable p("single");
        p.root()[p.rootRecord("A.;1") + 32] = std::byte{200}; // identifier longer than its record
        EXPECT_EQ(errorOf([&] { buildDiscIndex(p.disc); }), "invalid ISO 9660 directory record");
    }
    {
        // A folder that leads back to the root would be walked forever.
        Patchable p("standard");
        const std::size_t sub = p.rootRecord("SUB");
        // The extent of SUB now equals the root's, which the walk recorded first, so entering SUB
        // is refused as a second visit.
        test::putBoth32(p.root().data() + sub + 2, p.rootFad() - 150);
        EXPECT_EQ(errorOf([&] { buildDiscIndex(p.disc); }), "invalid ISO 9660 directory record");
    }
}

TEST(BuildDiscIndex, ZeroPaddingLeadsToTheNextSector) {
    Patchable p("many");
    const std::uint32_t length = test::le32At(p.descriptor().data() + 166);
    // The root must span more than one sector, or there would be no padding to cross.
    ASSERT_GT(length, 2048u);
    const auto offsets = test::recordOffsets(p.root());
    // The end of the last record in the first sector; from here to byte 2048 there must be zeros.
    const std::size_t end = offsets.back() + std::to_integer<std::size_t>(p.root()[offsets.back()]);
    ASSERT_LT(end, 2048u);
    for (std::size_t i = end; i < 2048; ++i) ASSERT_EQ(p.root()[i], std::byte{0});
    // The total includes records beyond the first sector, so a walk that stopped at the padding
    // would come out short.
    EXPECT_EQ(buildDiscIndex(p.disc).files.size(), 90u);
}

TEST(BuildDiscIndex, RefusesUnsafeNames) {
    struct Case {
        const char* identifier;
        const char* error;
    };
    const Case cases[] = {
        {"..;1", "unsafe path on the disc: ."},
        {"A:;1", "unsafe path on the disc: A:"},
        {"\\.;1", "unsafe path on the disc: \\"},
    };
    for (const auto& c : cases) {
        Patchable p("single");
        // Each replacement has four bytes like "A.;1", so the record's lengths stay correct and
        // only the name is at fault.
        std::memcpy(p.root().data() + p.rootRecord("A.;1") + 33, c.identifier, 4);
        EXPECT_EQ(errorOf([&] { buildDiscIndex(p.disc); }), c.error) << c.identifier;
    }
    // A device name is refused only where writing it would reach a device.
    Patchable p("single");
    // The ';' ends the name, so the walk sees "NUL".
    std::memcpy(p.root().data() + p.rootRecord("A.;1") + 33, "NUL;", 4);
    EXPECT_EQ(errorOf([&] { buildDiscIndex(p.disc); }), deviceNamesReserved() ? "unsafe path on the disc: NUL" : "");
}

TEST(IsSafeDiscPath, Rules) {
    struct Case {
        const char* path;
        bool safe;
    };
    const Case cases[] = {
        {"", false},         {"/A", false},       {"A\\B", false},  {"A:B", false},  {"A//B", false},
        {"A/", false},       {"A/./B", false},    {"A/../B", false}, {".", false},   {"..", false},
        {"A", true},         {"README.TXT", true}, {"A/B", true},    {"A..B", true},  {"A/.B", true},
    };
    for (const auto& c : cases) EXPECT_EQ(isSafeDiscPath(c.path), c.safe) << c.path;
}

TEST(IsSafeDiscPath, WindowsDeviceNames) {
    const char* reserved[] = {"CON", "con", "PRN.TXT", "AUX", "NUL.X.Y", "COM1", "com9", "LPT1", "LPT9.BIN",
                              "CONIN$", "COM\xC2\xB9", "CON .TXT", "A.", "A ", "B.TXT."};
    // Near misses: a longer word, a port number of 0 or with a second character, and LPT with no
    // number.
    const char* ordinary[] = {"CONSOLE", "COM0", "COM10", "LPT", "NULL.BIN", "A.B", "XCON", "COM1A"};
    for (const char* name : reserved) {
        EXPECT_TRUE(isWindowsReservedName(name)) << name;
        // The name test gives the same answer on every system, but the path test applies it only
        // where device names are reserved.
        EXPECT_EQ(isSafeDiscPath(std::string("DIR/") + name), !deviceNamesReserved()) << name;
    }
    for (const char* name : ordinary) {
        EXPECT_FALSE(isWindowsReservedName(name)) << name;
        EXPECT_TRUE(isSafeDiscPath(name)) << name;
    }
}

TEST(ExtractDiscFiles, WritesEveryFileExactly) {
    for (const char* name : {"standard", "cooked"}) {
        GdiDisc disc(test::testDisc(name));
        const DiscIndex index = buildDiscIndex(disc);
        test::TempFolder out;
        extractDiscFiles(disc, index, out.path());
        for (const DiscFile& file : index.files) {
            const auto relative = port::pathFromUtf8(file.path);
            // Both discs are held against the "standard" folder, so they have to contain the same
            // files.
            EXPECT_EQ(test::readBytes(out.path() / relative), test::readBytes(test::testDiscSource("standard") / relative))
                << name << " " << file.path;
        }
        // The sizes cover the edges of the copy loop: no sector at all, one byte into a second
        // sector, and one byte past a full run of 64 sectors.
        EXPECT_EQ(std::filesystem::file_size(out / "EMPTY.BIN"), 0u);
        EXPECT_EQ(std::filesystem::file_size(out / "B2049.BIN"), 2049u);
        EXPECT_EQ(std::filesystem::file_size(out / "BIG.BIN"), 131073u);
    }
}

TEST(ExtractDiscFiles, MovesUpTo64SectorsPerRead) {
    Patchable p("standard");
    const DiscIndex index = buildDiscIndex(p.disc);
    test::TempFolder out;
    // Indexing has read from the disc already; clearing the log leaves only the reads made by the
    // extraction.
    p.disc.reads.clear();
    extractDiscFiles(p.disc, index, out.path());
    std::map<std::string, std::vector<std::pair<std::uint32_t, std::uint32_t>>> readsOf;
    for (const DiscFile& file : index.files) {
        for (const auto& read : p.disc.reads) {
            // A read belongs to the file whose sectors contain its first FAD. An empty file spans
            // no sectors, so no read can be assigned to it.
            if (read.first >= file.startFad && read.first < file.startFad + (file.size + 2047) / 2048)
                readsOf[file.path].push_back(read);
        }
    }
    const auto big = std::find_if(index.files.begin(), index.files.end(), [](const DiscFile& f) { return f.path == "BIG.BIN"; });
    using Reads = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // 131073 bytes are 65 sectors, hence one full run and a second read for the single sector
    // left.
    EXPECT_EQ(readsOf["BIG.BIN"], (Reads{{big->startFad, 64}, {big->startFad + 64, 1}}));
    EXPECT_EQ(readsOf["B2049.BIN"].size(), 1u);
    EXPECT_EQ(readsOf["B2049.BIN"].at(0).second, 2u);
    EXPECT_EQ(readsOf.count("EMPTY.BIN"), 0u);
}

TEST(ExtractDiscFiles, Failures) {
    GdiDisc disc(test::testDisc("single"));
    DiscIndex index = buildDiscIndex(disc);
    test::TempFolder out;
    // A folder already stands where the file "A" should go, so the output file cannot be created.
    std::filesystem::create_directories(out / "A");
    const std::string overFolder = errorOf([&] { extractDiscFiles(disc, index, out.path()); });
    // Compares only the beginning, because the text after the colon is not fixed by this test.
    EXPECT_EQ(overFolder.rfind("cannot create " + port::pathUtf8(out / "A") + ": ", 0), 0u) << overFolder;
    // The entry is made up: nothing can be read at its position, and the message has to name the
    // file instead of the sector.
    index.files = {{"GONE.BIN", 600, 10}};
    EXPECT_EQ(errorOf([&] { extractDiscFiles(disc, index, out.path()); }), "cannot read GONE.BIN from the disc");
}

} // namespace
} // namespace dm::builder
