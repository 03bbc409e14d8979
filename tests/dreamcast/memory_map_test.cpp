// The bus's map beside main RAM: physical pages reached through every P0 to
// P3 mirror (the top three address bits ignored), P4's on-chip registers
// reached as well through area 7 (physical 0x1C000000 up), the operand
// cache's RAM at 0x7C000000, a page shared out by offset (Router), and an
// access nothing maps read as 0 and logged once, naming the pc. Also the
// register files most devices are built on: narrow accesses reach the
// low-order bytes of the 32-bit word they fall in.
#include "dreamcast/memory_map.hpp"
#include "dreamcast/register_file.hpp"
#include "dreamcast/sh4/operand_cache_ram.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dm::dreamcast {
namespace {

/// A device that answers each read with a fixed value and records the
/// accesses it gets, with the address as issued.
class Probe : public Device {
public:
    // The answer is the same for each address and width and is not cut to the access size, so a
    // value seen by a test identifies the device that replied.
    explicit Probe(std::uint32_t answer) : answer_(answer) {}
    std::uint32_t read(std::uint32_t address, unsigned bytes) override {
        reads.push_back({address, bytes});
        return answer_;
    }
    // Keeps the address and size of each write, but only the newest value, in lastValue.
    void write(std::uint32_t address, unsigned bytes, std::uint32_t value) override {
        writes.push_back({address, bytes});
        lastValue = value;
    }
    struct Access {
        std::uint32_t address;
        unsigned bytes;
    };
    std::vector<Access> reads;
    std::vector<Access> writes;
    std::uint32_t lastValue = 0;

private:
    std::uint32_t answer_;
};

class MemoryMapTest : public ::testing::Test {
protected:
    // The map gets a logger that appends to log, and the CPU state, whose pc the tests can still
    // change afterwards and find in the messages.
    MemoryMapTest() : map([this](const std::string& line) { log.push_back(line); }, cpu) {}

    zr::sh4::Sh4State cpu;
    std::vector<std::string> log;
    MemoryMap map;
};

class MemoryMapMirrorTest : public MemoryMapTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(MemoryMapMirrorTest, APhysicalPageAnswersInEveryMirror) {
    Probe aica(0x1234);
    map.mapPhysical(0x00700000u, 0x10000u, aica);
    // Offset 0x2C00 into the 64 KiB page, with the mirror's top bits added: 0xA0000000 gives
    // 0xA0702C00.
    const std::uint32_t address = GetParam() | 0x00702C00u;
    EXPECT_EQ(map.read(address, 4), 0x1234u);
    map.write(address, 2, 0xBEEF);
    ASSERT_EQ(aica.reads.size(), 1u);
    EXPECT_EQ(aica.reads[0].address, address) << "the device sees the address as the CPU issued it";
    ASSERT_EQ(aica.writes.size(), 1u);
    EXPECT_EQ(aica.writes[0].bytes, 2u);
    EXPECT_EQ(aica.lastValue, 0xBEEFu);
    EXPECT_TRUE(log.empty());
}

INSTANTIATE_TEST_SUITE_P(Mirrors, MemoryMapMirrorTest,
                         ::testing::Values(0x00000000u, 0x20000000u, 0x40000000u, 0x60000000u, 0x80000000u,
                                           0xA0000000u, 0xC0000000u));

// 8 MiB from 0x04000000 end at 0x047FFFFF. The reads hit the first and last words inside, then the
// nearest words outside on both sides, which count as two unmapped accesses.
TEST_F(MemoryMapTest, AMappingCoversItsWholeRangeAndNoMore) {
    Probe vram(1);
    map.mapPhysical(0x04000000u, 0x00800000u, vram);
    EXPECT_EQ(map.read(0xA4000000u, 4), 1u);
    EXPECT_EQ(map.read(0xA47FFFFCu, 4), 1u);
    EXPECT_EQ(map.read(0xA4800000u, 4), 0u);
    EXPECT_EQ(map.read(0xA3FFFFFCu, 4), 0u);
    EXPECT_EQ(vram.reads.size(), 2u);
    EXPECT_EQ(map.unmappedSeen(), 2u);
}

struct P4Case {
    std::uint32_t address;
    bool tmu; ///< else the CCN
};

class MemoryMapP4Test : public MemoryMapTest, public ::testing::WithParamInterface<P4Case> {};

// Dropping the top three bits takes 0xFFD8000C, 0x1FD8000C and 0xDFD8000C to the same 0x1FD8000C.
// Two devices are mapped so that a wrong page would give the other one's answer.
TEST_P(MemoryMapP4Test, OnChipRegistersAnswerInP4AndInArea7) {
    Probe ccn(0xCC);
    Probe tmu(0x77);
    map.mapP4(0xFF000000u, 0x10000u, ccn);
    map.mapP4(0xFFD80000u, 0x10000u, tmu);
    EXPECT_EQ(map.read(GetParam().address, 4), GetParam().tmu ? 0x77u : 0xCCu);
    EXPECT_TRUE(log.empty());
}

INSTANTIATE_TEST_SUITE_P(Addresses, MemoryMapP4Test,
                         ::testing::Values(P4Case{0xFF000028u, false}, P4Case{0x1F000028u, false},
                                           P4Case{0xBF000028u, false}, P4Case{0xFFD8000Cu, true},
                                           P4Case{0x1FD8000Cu, true}, P4Case{0xDFD8000Cu, true}));

// With its top three bits dropped, 0xE0000000 would become physical 0, where low is mapped. P4
// therefore has to be told apart before the mirrors are folded; only area 7 is shared between the
// two.
TEST_F(MemoryMapTest, P4AndThePhysicalPagesBelowArea7AreApart) {
    Probe low(1);
    Probe high(2);
    map.mapPhysical(0x00000000u, 0x10000u, low);
    map.mapP4(0xE0000000u, 0x10000u, high);
    EXPECT_EQ(map.read(0x80000000u, 4), 1u);
    EXPECT_EQ(map.read(0xE0000000u, 4), 2u);
}

TEST_F(MemoryMapTest, TheOperandCacheRamWindowIsItsOwn) {
    OperandCacheRam ocram;
    map.mapOperandCacheRam(ocram);
    // These two words are neighbours by address but lie in different halves, because bit 13 picks
    // the half. Both must survive the other's write.
    map.write(0x7C001FFCu, 4, 0x11223344u);
    map.write(0x7C002000u, 4, 0x55667788u);
    EXPECT_EQ(map.read(0x7C001FFCu, 4), 0x11223344u);
    EXPECT_EQ(map.read(0x7C002000u, 4), 0x55667788u);
    // With CCR.OIX clear, bit 12 is ignored: 0x7C000000 and 0x7C001000 are
    // one half, 0x7C002000 and 0x7C003000 the other.
    EXPECT_EQ(map.read(0x7C000FFCu, 4), 0x11223344u);
    EXPECT_EQ(map.read(0x7C003000u, 4), 0x55667788u);
    // 0x7FFFF000 has bit 13 set and offset 0 within its half, so it finds the word stored at
    // 0x7C002000.
    EXPECT_EQ(map.read(0x7FFFF000u, 4), 0x55667788u) << "the window repeats to 0x7FFFFFFF";
    EXPECT_TRUE(log.empty());
}

// The window has no built-in backing: until mapOperandCacheRam is called it acts like any other
// hole.
TEST_F(MemoryMapTest, WithoutTheOperandCacheRamTheWindowIsUnmapped) {
    EXPECT_EQ(map.read(0x7C001000u, 4), 0u);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(MemoryMapTest, AnUnmappedAccessReadsZeroAndIsLoggedOnceWithThePc) {
    cpu.pc = 0x8C0123A6u;
    EXPECT_EQ(map.read(0xA0600000u, 4), 0u);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("0xA0600000"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("0x8C0123A6"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("read"), std::string::npos) << log[0];
    EXPECT_EQ(map.read(0xA0600000u, 4), 0u);
    EXPECT_EQ(log.size(), 1u) << "the same access again is not logged";
    // What counts as the same access is address, size and direction together. The value and a
    // repeat make no difference, so the five accesses of this test leave three log lines and a
    // count of 3.
    map.read(0xA0600000u, 2);
    EXPECT_EQ(log.size(), 2u) << "another size is";
    map.write(0xA0600000u, 4, 0xCAFEF00Du);
    ASSERT_EQ(log.size(), 3u) << "and so is the other direction";
    EXPECT_NE(log[2].find("write"), std::string::npos) << log[2];
    EXPECT_NE(log[2].find("0xCAFEF00D"), std::string::npos) << log[2];
    map.write(0xA0600000u, 4, 1);
    EXPECT_EQ(log.size(), 3u) << "a new value is the same access";
    EXPECT_EQ(map.unmappedSeen(), 3u);
}

TEST_F(MemoryMapTest, TheLogOfUnmappedAccessesEndsWithANoticeAfterManyDistinctOnes) {
    // Each step of 4 gives a new address, so dropping repeats alone would not shorten the log;
    // only a cap on distinct accesses does.
    for (std::uint32_t i = 0; i < 1000; ++i) map.read(0xA0600000u + 4 * i, 4);
    ASSERT_GT(log.size(), 1u);
    ASSERT_LT(log.size(), 1000u) << "a sweep does not bury the log";
    EXPECT_NE(log.back().find("no more"), std::string::npos) << log.back();
    const std::size_t logged = log.size();
    // A new address and direction, which would have been logged before the notice. After it the
    // log stays as it is.
    map.write(0xA0700000u, 4, 0);
    EXPECT_EQ(log.size(), logged);
}

// Two-level lookup: the map sends the 64 KiB page at 0x005F0000 to the router, which picks a
// device by range. The two ranges adjoin at 0x005F6C00, with holes on their outer sides.
class RouterTest : public MemoryMapTest {
protected:
    // The router takes the map so that accesses in its holes can be reported there. The devices
    // are added in the body, once they have been constructed.
    RouterTest() : page(map), asic(0xA51C), maple(0x3A9E) {
        map.mapPhysical(0x005F0000u, 0x10000u, page);
        page.add(0x005F6800u, 0x400u, asic);
        page.add(0x005F6C00u, 0x100u, maple);
    }
    Router page;
    Probe asic;
    Probe maple;
};

TEST_F(RouterTest, EachOffsetGoesToTheDeviceWhoseRangeHoldsIt) {
    EXPECT_EQ(map.read(0xA05F6800u, 4), 0xA51Cu);
    // The last word of the first range, just below the next device, so a range end off by one
    // would give the wrong answer.
    EXPECT_EQ(map.read(0xA05F6BFCu, 4), 0xA51Cu);
    EXPECT_EQ(map.read(0xA05F6C18u, 4), 0x3A9Eu);
    EXPECT_EQ(map.read(0x005F6CFCu, 4), 0x3A9Eu);
    map.write(0xA05F6C18u, 4, 1);
    ASSERT_EQ(maple.writes.size(), 1u);
    // The router hands on the full address as issued, not an offset into the page or the range.
    EXPECT_EQ(maple.writes[0].address, 0xA05F6C18u);
    EXPECT_TRUE(log.empty());
}

TEST_F(RouterTest, TheHolesAreUnmappedAccesses) {
    cpu.pc = 0x8C010020u;
    // The first word after the upper range, then the last word before the lower one. Both go
    // through the router yet are logged and counted like pages with no mapping.
    EXPECT_EQ(map.read(0xA05F6D00u, 4), 0u);
    EXPECT_EQ(map.read(0xA05F67FCu, 4), 0u);
    map.write(0xA05F0000u, 4, 7);
    EXPECT_EQ(map.unmappedSeen(), 3u);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[0].find("0xA05F6D00"), std::string::npos) << log[0];
    EXPECT_TRUE(asic.reads.empty() && maple.reads.empty() && asic.writes.empty() && maple.writes.empty());
}

/// A register file that records the whole words its hook sees.
class Registers : public RegisterFile {
public:
    // 0x20 bytes make eight words, and offsets wrap at that size: 0x24 reaches the word at 0x04.
    Registers() : RegisterFile(0x20) {}
    struct Seen {
        std::uint32_t offset;
        std::uint32_t value;
        unsigned bytes;
    };
    std::vector<Seen> seen;

protected:
    // Records first, then passes the word on to the base class so that it is stored; an override
    // that left this out would lose the write.
    void writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) override {
        seen.push_back({offset, value, bytes});
        RegisterFile::writeWord(offset, value, bytes);
    }
};

// A read at an offset from the block's base, and the value expected back, shifted down to bit 0.
struct NarrowRead {
    std::uint32_t offset;
    unsigned bytes;
    std::uint32_t value;
};

class RegisterFileReadTest : public ::testing::TestWithParam<NarrowRead> {};

// The low two offset bits choose the byte: offset 6 with two bytes takes bits 31-16 of 0x44332211,
// giving 0x4433.
TEST_P(RegisterFileReadTest, ANarrowReadIsThoseBytesOfTheWord) {
    Registers r;
    r.setWord(0x04, 0x44332211u);
    EXPECT_EQ(r.read(0xA05F6800u + GetParam().offset, GetParam().bytes), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Widths, RegisterFileReadTest,
                         ::testing::Values(NarrowRead{4, 4, 0x44332211u}, NarrowRead{4, 2, 0x2211u},
                                           NarrowRead{6, 2, 0x4433u}, NarrowRead{4, 1, 0x11u},
                                           NarrowRead{5, 1, 0x22u}, NarrowRead{7, 1, 0x44u},
                                           NarrowRead{0x24, 4, 0x44332211u} /* the window repeats */));

// value is what gets written, and word is what the register should hold afterwards, starting from
// 0xAABBCCDD.
struct NarrowWrite {
    std::uint32_t offset;
    unsigned bytes;
    std::uint32_t value;
    std::uint32_t word;
};

class RegisterFileWriteTest : public ::testing::TestWithParam<NarrowWrite> {};

TEST_P(RegisterFileWriteTest, ANarrowWriteMergesIntoTheWord) {
    const NarrowWrite& w = GetParam();
    Registers r;
    // Sets the starting word without going through the hook, which is why exactly one entry is
    // expected in seen after the write.
    r.setWord(0x08, 0xAABBCCDDu);
    r.write(0xFFD80000u + w.offset, w.bytes, w.value);
    EXPECT_EQ(r.word(0x08), w.word);
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].offset, 0x08u) << "the hook sees the word's own offset";
    EXPECT_EQ(r.seen[0].value, w.word) << "and the whole merged word";
    // The hook still learns the original access width, even though the value it gets is a full
    // word.
    EXPECT_EQ(r.seen[0].bytes, w.bytes);
}

// Bits beyond the access width must be dropped: writing 0x1FF as one byte at 0x09 changes bits
// 15-8 to 0xFF and leaves the byte above at 0xBB.
INSTANTIATE_TEST_SUITE_P(Widths, RegisterFileWriteTest,
                         ::testing::Values(NarrowWrite{0x08, 4, 0x12345678u, 0x12345678u},
                                           NarrowWrite{0x08, 2, 0xFFFF1234u, 0xAABB1234u},
                                           NarrowWrite{0x0A, 2, 0x1234u, 0x1234CCDDu},
                                           NarrowWrite{0x09, 1, 0x1FFu, 0xAABBFFDDu},
                                           NarrowWrite{0x0B, 1, 0x01u, 0x01BBCCDDu},
                                           NarrowWrite{0x28, 1, 0x00u, 0xAABBCC00u}));

} // namespace
} // namespace dm::dreamcast
