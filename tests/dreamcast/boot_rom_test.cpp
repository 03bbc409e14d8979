// The boot ROM's part, served without one: boot() takes a disc's IP.BIN
// (16 sectors from "SEGA SEGAKATANA ") and its boot file, leaves the
// service vectors at 0x8C0000B0 to 0x8C0000E0 and enters the file at
// 0x8C010000 as the console does (VBR and GBR at 0x8C000000, privileged,
// interrupts masked); serve() answers the services the way KallistiOS's
// syscalls.c and flashrom.c call them (selector in r7, r1 for the font;
// arguments in r4 to r6; result in r0; back to pr).
#include "dreamcast/bios/boot_rom.hpp"
#include "dreamcast/bios/flash.hpp"
#include "dreamcast/gdrom/disc.hpp"
#include "dreamcast/gdrom/gdrom_services.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace dm::dreamcast {
namespace {

// Return address that call() plants in pr. It lies past the default 64-byte program, and nothing
// runs there: the tests only compare pc with it.
constexpr std::uint32_t kCaller = 0x8C0105A0u;
// Where services write their results. It is far above the default 64-byte program at 0x8C010000,
// so writing here leaves the program as loaded.
constexpr std::uint32_t kBuffer = 0x8C200000u;
constexpr std::uint32_t kFail = 0xFFFFFFFFu;

// The ID is copied without its terminator and cut to the size, and every other byte is zero. "SEGA
// SEGAKATANA" with no trailing space thus leaves a 0 as its 16th byte. The default 0x8000 is 16
// sectors of 2048 bytes.
std::vector<std::uint8_t> bootstrap(const char* id = "SEGA SEGAKATANA SEGA ENTERPRISES", std::size_t size = 0x8000) {
    std::vector<std::uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), id, std::min(std::strlen(id), size));
    return bytes;
}

// The pattern repeats only every 256 bytes, so a copy that lands a few bytes off shows up as a
// mismatch. A size of 0 gives an empty file.
std::vector<std::uint8_t> program(std::size_t size = 64) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

class BootRomTest : public ::testing::Test {
protected:
    BootRomTest() : gdrom(disc, scheduler, [] {}), rom(flash, gdrom) {}

    /// Calls the service a vector holds, as syscalls.c does.
    std::uint32_t call(std::uint32_t vector, std::uint32_t selector, std::uint32_t r4 = 0, std::uint32_t r5 = 0,
                       std::uint32_t r6 = 0) {
        // The selector goes into both r7 and r1, because the font service takes it from r1 and the
        // others from r7; one helper then fits every vector.
        s.r[4] = r4;
        s.r[5] = r5;
        s.r[6] = r6;
        s.r[7] = selector;
        s.r[1] = selector;
        s.pr = kCaller;
        // The address comes from the vector in RAM, so boot() must have run before any call.
        s.pc = bus.read32(vector);
        // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void
        // and this one returns r0.
        EXPECT_TRUE(rom.serve(s, bus)) << std::hex << "vector 0x" << vector;
        EXPECT_EQ(s.pc, kCaller) << "back to the caller";
        return s.r[0];
    }
    void boot() { rom.boot(s, bus, {bootstrap(), bootProgram}); }

    // Members are initialised in this order, not in that of the constructor's list. The scheduler,
    // disc and flash must stay ahead of gdrom, and gdrom ahead of rom, as each is handed to the
    // next.
    Scheduler scheduler;
    NoDisc disc;
    Flash flash;
    GdromServices gdrom;
    BootRom rom;
    zr::sh4::Sh4State s;
    zr::sh4::Sh4Bus bus;
    // A test that needs another boot file replaces this before it calls boot().
    std::vector<std::uint8_t> bootProgram = program();
};

// The program is kept as a size, so the 16 MB case builds its bytes only when it runs; the text in
// what appears only in failure messages.
struct RefusedBoot {
    const char* what;
    std::vector<std::uint8_t> bootstrap;
    std::size_t programBytes;
};

class BootRomRefusalTest : public BootRomTest, public ::testing::WithParamInterface<RefusedBoot> {};

TEST_P(BootRomRefusalTest, ABootThatIsNotAConsolesIsRefusedInOneLine) {
    const RefusedBoot& c = GetParam();
    const std::vector<std::uint8_t> file = program(c.programBytes);
    try {
        rom.boot(s, bus, {c.bootstrap, file});
        // FAIL() returns from the test, so a boot that succeeds does not go on to the check of pc
        // below.
        FAIL() << c.what << ": booted";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_FALSE(message.empty()) << c.what;
        EXPECT_EQ(message.find('\n'), std::string::npos) << c.what << ": " << message;
    }
    // This relies on a fresh CPU state having pc at 0, and shows that the refusal came before the
    // entry address was set.
    EXPECT_EQ(s.pc, 0u) << c.what << ": the CPU is left as it was";
}

// The size limits are tried one byte outside: 0x7FFF is one short of a full bootstrap, and
// 0xFF0000 + 1 is one more than fits between 0x8C010000 and 0x8D000000. Test names take the index
// because gtest allows no spaces or apostrophes in them.
INSTANTIATE_TEST_SUITE_P(
    Files, BootRomRefusalTest,
    ::testing::Values(RefusedBoot{"a short bootstrap", bootstrap("SEGA SEGAKATANA SEGA ENTERPRISES", 0x7FFF), 64},
                      RefusedBoot{"no bootstrap", {}, 64},
                      RefusedBoot{"another console's", bootstrap("SEGA SEGASATURN SEGA ENTERPRISES"), 64},
                      RefusedBoot{"the name without its space", bootstrap("SEGA SEGAKATANA"), 64},
                      RefusedBoot{"no boot file", bootstrap(), 0},
                      RefusedBoot{"a boot file past the end of RAM", bootstrap(), 0x8D000000u - 0x8C010000u + 1}),
    [](const ::testing::TestParamInfo<RefusedBoot>& info) { return "Case" + std::to_string(info.index); });

TEST_F(BootRomTest, BootEntersTheProgramAsTheConsoleLeavesIt) {
    boot();
    EXPECT_EQ(s.pc, BootRom::kProgramAddress);
    // Repeats the check with the literal address, so a changed constant cannot pass by agreeing
    // with itself.
    EXPECT_EQ(s.pc, 0x8C010000u);
    EXPECT_EQ(s.vbr, 0x8C000000u);
    EXPECT_EQ(s.gbr, 0x8C000000u);
    EXPECT_EQ(s.pr, BootRom::kReturnAddress) << "a return from the entry ends the program";
    EXPECT_NE(s.sr & zr::sh4::kSrMd, 0u) << "privileged";
    EXPECT_EQ(s.sr & zr::sh4::kSrImask, zr::sh4::kSrImask) << "interrupts masked";
    EXPECT_EQ(s.sr & zr::sh4::kSrBl, 0u);
    for (std::size_t i = 0; i < bootProgram.size(); ++i)
        ASSERT_EQ(bus.read8(0x8C010000u + static_cast<std::uint32_t>(i)), bootProgram[i]) << i;
    const std::vector<std::uint8_t> ip = bootstrap();
    // Samples every 127th byte, from offset 0 to 32766, to show the bootstrap at 0x8C008000
    // without reading all 32K.
    for (std::size_t i = 0; i < ip.size(); i += 0x7F)
        ASSERT_EQ(bus.read8(0x8C008000u + static_cast<std::uint32_t>(i)), ip[i]) << i;
}

TEST_F(BootRomTest, AProgramFillingRamToTheTopBoots) {
    // 0xFF0000 bytes, the largest file that fits. Its last byte is 0xFC (255 * 7 + 3, cut to 8
    // bits), which RAM left at zero could not match.
    bootProgram = program(0x8D000000u - 0x8C010000u);
    boot();
    EXPECT_EQ(bus.read8(0x8CFFFFFFu), bootProgram.back());
}

struct VectorCase {
    std::uint32_t vector;
    std::uint32_t romCode; ///< where the console's own ROM has the service
};

class BootRomVectorTest : public BootRomTest, public ::testing::WithParamInterface<VectorCase> {};

TEST_P(BootRomVectorTest, EachVectorHoldsAnAddressThatIsServed) {
    boot();
    const std::uint32_t address = bus.read32(GetParam().vector);
    EXPECT_EQ(address, GetParam().romCode) << "programs that call the ROM directly get there too";
    // One set of registers serves every vector in turn, so each value has to be acceptable to
    // whichever service is entered.
    s.pc = address;
    s.pr = kCaller;
    s.r[1] = 0;      // the font's address
    s.r[4] = kBuffer; // where the drive status goes
    s.r[6] = 0;
    s.r[7] = 4;       // a selector each service takes or refuses
    EXPECT_TRUE(rom.serve(s, bus));
}

INSTANTIATE_TEST_SUITE_P(Vectors, BootRomVectorTest,
                         ::testing::Values(VectorCase{0x8C0000B0u, 0x8C003C00u}, VectorCase{0x8C0000B4u, 0x8C003B80u},
                                           VectorCase{0x8C0000B8u, 0x8C003D00u}, VectorCase{0x8C0000BCu, 0x8C001000u},
                                           VectorCase{0x8C0000C0u, 0x8C0010F0u}, VectorCase{0x8C0000E0u, 0x8C000800u}));

TEST_F(BootRomTest, SysinfoInitFillsTheSystemAreaAndIdGivesWhereTheIdIs) {
    boot();
    // Marks the 24 bytes from 0x68 to 0x7F, so that anything init writes there can be told from
    // what boot() left.
    for (std::uint32_t a = 0x8C000068u; a < 0x8C000080u; ++a) bus.write8(a, 0xEE);
    call(0x8C0000B0u, 0);
    bool changed = false;
    for (std::uint32_t a = 0x8C000068u; a < 0x8C000080u; ++a) changed |= bus.read8(a) != 0xEE;
    EXPECT_TRUE(changed) << "init writes the system information";
    EXPECT_EQ(bus.read8(0x8C000080u), 0u) << "and nothing past it";
    EXPECT_EQ(call(0x8C0000B0u, 3), 0x8C000068u);
}

TEST_F(BootRomTest, RomFontGivesItsAddressAndALockOnlyOneHolds) {
    boot();
    EXPECT_EQ(call(0x8C0000B4u, 0), 0xA0100020u);
    bool glyphs = false;
    // The mask keeps the low 21 bits, turning the CPU address 0xA0100020 into offset 0x100020 of
    // the 2 MB ROM image.
    for (std::uint32_t i = 0; i < 0x1000; ++i) glyphs |= rom.rom()[(0xA0100020u & 0x1FFFFFu) + i] != 0;
    EXPECT_TRUE(glyphs) << "the font is there in the ROM";
    // Selector 1 takes the lock, giving 0 when it was free and all ones when it is held; selector
    // 2 releases it, after which it can be taken again.
    EXPECT_EQ(call(0x8C0000B4u, 1), 0u);
    EXPECT_EQ(call(0x8C0000B4u, 1), kFail) << "already locked";
    call(0x8C0000B4u, 2);
    EXPECT_EQ(call(0x8C0000B4u, 1), 0u);
}

/// KallistiOS's FLASHROM_PT_* sizes: factory 8K, reserved 8K, block 1 16K,
/// settings 32K, block 2 64K.
constexpr std::uint32_t kPartitionBytes[] = {0x2000, 0x2000, 0x4000, 0x8000, 0x10000};

// Boots in the constructor, because each helper goes through the flash vector, which boot() fills
// in.
class BootRomFlashTest : public BootRomTest {
protected:
    BootRomFlashTest() { boot(); }
    // The service writes the partition's offset at kBuffer and its size at kBuffer + 4. Whatever
    // an earlier read left there is lost.
    std::uint32_t start(std::uint32_t partition) {
        EXPECT_EQ(call(0x8C0000B8u, 0, partition, kBuffer), 0u);
        return bus.read32(kBuffer);
    }
    // Gives the number of bytes read, or -1, which is the service's 0xFFFFFFFF taken as signed.
    std::int32_t read(std::uint32_t offset, std::uint32_t bytes) {
        return static_cast<std::int32_t>(call(0x8C0000B8u, 1, offset, kBuffer, bytes));
    }
    // The source sits 0x1000 above kBuffer, apart from where the other helpers receive their
    // results.
    std::int32_t write(std::uint32_t offset, std::vector<std::uint8_t> bytes) {
        bus.copyIn(kBuffer + 0x1000, bytes.data(), bytes.size());
        return static_cast<std::int32_t>(call(0x8C0000B8u, 2, offset, kBuffer + 0x1000,
                                              static_cast<std::uint32_t>(bytes.size())));
    }
    std::uint8_t byteAt(std::uint32_t offset) {
        EXPECT_EQ(read(offset, 1), 1);
        return bus.read8(kBuffer);
    }
    /// KallistiOS's lookup of a block in a block-allocated partition, through
    /// the service: the partition's magic and number, the bitmap at its end (a
    /// clear bit is a block in use), then from the last block in use back to
    /// the second, the first with the ID and a good check.
    std::optional<std::vector<std::uint8_t>> findBlock(std::uint32_t partition, std::uint16_t id) {
        Flash::Partition p{};
        // The offset from the service must agree with the one Flash itself gives, or the lookup
        // stops here.
        if (!Flash::partition(partition, p) || start(partition) != p.offset) return std::nullopt;
        std::vector<std::uint8_t> head(18);
        for (std::uint32_t i = 0; i < 18; ++i) head[i] = byteAt(p.offset + i);
        if (std::string(head.begin(), head.begin() + 16) != "KATANA_FLASH____" || head[16] != partition || head[17] != 0) {
            return std::nullopt;
        }
        // One bit for each 64-byte block, rounded up to a multiple of 512 bits so that the bitmap
        // fills whole blocks. The 16K partition has 256 blocks, which round up to 512 bits, or 64
        // bytes.
        const std::uint32_t bitmapBytes = ((p.size / 64 + 511) & ~511u) / 8;
        std::uint32_t firstFree = 0;
        // Bits run from the highest down: block 9 is mask 0x40 in byte 1. The bound stops the scan
        // when every bit is clear.
        while (firstFree < bitmapBytes * 8 &&
               !(byteAt(p.offset + p.size - bitmapBytes + firstFree / 8) & (0x80u >> (firstFree % 8)))) {
            ++firstFree;
        }
        // Bit i stands for the block at (i + 1) * 64, as the header takes the first 64 bytes. With
        // firstFree at 3, offsets 192 and then 128 are read, so a later copy wins over an earlier
        // one. The test for 0 keeps the unsigned subtraction from wrapping.
        for (std::uint32_t i = firstFree == 0 ? 0 : firstFree - 1; i > 0; --i) {
            std::vector<std::uint8_t> block(64);
            for (std::uint32_t b = 0; b < 64; ++b) block[b] = byteAt(p.offset + (i + 1) * 64 + b);
            const std::uint16_t blockId = static_cast<std::uint16_t>(block[0] | block[1] << 8);
            const std::uint16_t check = static_cast<std::uint16_t>(block[62] | block[63] << 8);
            // A block with the right ID but a bad check is passed over, and the search goes on to
            // older ones.
            if (blockId == id && check == Flash::blockCheck(block.data())) return block;
        }
        return std::nullopt;
    }
};

TEST_F(BootRomFlashTest, InfoGivesFivePartitionsThatShareOutTheFlash) {
    std::uint32_t total = 0;
    for (std::uint32_t p = 0; p < 5; ++p) {
        // Overwrites the previous partition's answer, so a service that wrote nothing would not
        // pass on stale values.
        bus.write32(kBuffer, 0xAAAAAAAAu);
        bus.write32(kBuffer + 4, 0xAAAAAAAAu);
        ASSERT_EQ(call(0x8C0000B8u, 0, p, kBuffer), 0u) << p;
        const std::uint32_t offset = bus.read32(kBuffer);
        const std::uint32_t size = bus.read32(kBuffer + 4);
        EXPECT_EQ(size, kPartitionBytes[p]) << p;
        EXPECT_LE(offset + size, Flash::kSize) << p;
        for (std::uint32_t q = 0; q < p; ++q) {
            Flash::Partition other{};
            ASSERT_TRUE(Flash::partition(q, other));
            // Ranges exclude their end, so partitions may touch. With no overlap and a total equal
            // to the flash size, there can be no gaps either.
            EXPECT_TRUE(offset + size <= other.offset || other.offset + other.size <= offset) << p << " overlaps " << q;
        }
        total += size;
    }
    EXPECT_EQ(total, Flash::kSize);
    EXPECT_EQ(call(0x8C0000B8u, 0, 5, kBuffer), kFail);
}

TEST_F(BootRomFlashTest, TheFactoryPartitionNamesAUsConsoleAsFlashromGetRegionReadsIt) {
    ASSERT_EQ(read(start(0), 5), 5);
    // One char more than is read, and zeroed, so the string compared below is terminated.
    char region[6] = {};
    for (std::uint32_t i = 0; i < 5; ++i) region[i] = static_cast<char>(bus.read8(kBuffer + i));
    EXPECT_STREQ(region, "00110");
}

TEST_F(BootRomFlashTest, TheSystemSettingsBlockIsFoundAsKallistiOsLooksForIt) {
    const std::optional<std::vector<std::uint8_t>> settings = findBlock(2, 5);
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ((*settings)[7], 1u) << "English";
    EXPECT_EQ((*settings)[8], 0u) << "stereo";
    EXPECT_FALSE(findBlock(2, 0xE0).has_value()) << "no network settings";
    // Erased bytes read as 0xFF, so the lookup already ends at the partition's magic.
    EXPECT_FALSE(findBlock(3, 5).has_value()) << "the game settings partition is erased";
}

TEST(FlashBlockCheckTest, IsTheCcittCrcOfTheFirst62BytesFrom0xFFFFInverted) {
    // The same CRC the table-free way KallistiOS computes it.
    const auto ccitt = [](const std::uint8_t* data, int size) {
        std::uint16_t rv = 0xFFFF;
        while (size--) {
            // For the first byte, 5, tmp is 0xFF ^ 0x05 = 0xFA, then 0xF5 after the fold, and rv
            // becomes 0xB155. The casts drop the bits that the shifts push past 16.
            std::uint16_t tmp = static_cast<std::uint16_t>((rv >> 8) ^ *data++);
            tmp = static_cast<std::uint16_t>(tmp ^ (tmp >> 4));
            rv = static_cast<std::uint16_t>((rv << 8) ^ (tmp << 12) ^ (tmp << 5) ^ tmp);
        }
        return static_cast<std::uint16_t>(rv ^ 0xFFFF);
    };
    std::uint8_t block[64];
    for (int i = 0; i < 64; ++i) block[i] = static_cast<std::uint8_t>(i * 37 + 5);
    EXPECT_EQ(Flash::blockCheck(block), ccitt(block, 62));
    const std::uint16_t before = Flash::blockCheck(block);
    block[62] ^= 0xFF; // the check's own bytes do not count
    EXPECT_EQ(Flash::blockCheck(block), before);
    // One flipped bit in the last byte that counts must change the result, which fixes the covered
    // length at 62.
    block[61] ^= 1;
    EXPECT_NE(Flash::blockCheck(block), before);
}

TEST_F(BootRomFlashTest, WritesOnlyClearBitsAndDeleteSetsThePartitionBackToOnes) {
    const std::uint32_t settings = start(3);
    EXPECT_EQ(byteAt(settings + 0x40), 0xFFu) << "an erased partition";
    EXPECT_EQ(write(settings + 0x40, {0x0F, 0x3C}), 2);
    EXPECT_EQ(byteAt(settings + 0x40), 0x0Fu);
    EXPECT_EQ(byteAt(settings + 0x41), 0x3Cu);
    // Writing is an AND with what is there: 0x0F & 0xF1 leaves 0x01.
    EXPECT_EQ(write(settings + 0x40, {0xF1}), 1);
    EXPECT_EQ(byteAt(settings + 0x40), 0x01u) << "a 1 over a 0 stays 0";
    EXPECT_EQ(call(0x8C0000B8u, 3, settings), 0u);
    EXPECT_EQ(byteAt(settings + 0x40), 0xFFu);
    EXPECT_EQ(byteAt(settings + 0x41), 0xFFu);
}

TEST_F(BootRomFlashTest, DeleteTakesOnlyAPartitionsStart) {
    const std::uint32_t settings = start(3);
    write(settings, {0x00});
    // An offset inside the partition is refused, and the byte written at its start shows that
    // nothing was erased.
    EXPECT_EQ(call(0x8C0000B8u, 3, settings + 0x40), kFail);
    EXPECT_EQ(byteAt(settings), 0x00u);
    EXPECT_EQ(write(start(4), {0x00}), 1);
    EXPECT_EQ(call(0x8C0000B8u, 3, start(4)), 0u);
    EXPECT_EQ(byteAt(settings), 0x00u) << "deleting one partition leaves the others";
}

TEST_F(BootRomFlashTest, AccessesPastTheFlashFail) {
    // A request that crosses the end fails as a whole instead of returning the one byte that
    // exists; the last line shows that this byte can be read by itself.
    EXPECT_EQ(read(Flash::kSize - 1, 2), -1);
    EXPECT_EQ(read(Flash::kSize, 1), -1);
    EXPECT_EQ(write(Flash::kSize - 1, {0, 0}), -1);
    EXPECT_EQ(read(Flash::kSize - 1, 1), 1);
}

struct ReturnCase {
    std::uint32_t pc;
    std::uint32_t r4;
};

class BootRomReturnTest : public BootRomTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(BootRomReturnTest, AReturnFromTheEntryEndsTheProgramWithR4AsItsCode) {
    boot();
    // Stands in for the program's final return, which would load pc from the pr that boot() set.
    s.pc = GetParam().pc;
    s.r[4] = GetParam().r4;
    EXPECT_FALSE(rom.ended());
    EXPECT_TRUE(rom.serve(s, bus));
    EXPECT_TRUE(s.halted);
    EXPECT_TRUE(rom.ended());
    ASSERT_TRUE(rom.exitCode().has_value());
    EXPECT_EQ(*rom.exitCode(), static_cast<std::int32_t>(GetParam().r4));
}

// 0xAC00E000 is the uncached view of the same memory as 0x8C00E000, so a return through it counts
// too. The code 0xFFFFFFFF comes out as -1.
INSTANTIATE_TEST_SUITE_P(Addresses, BootRomReturnTest,
                         ::testing::Values(ReturnCase{BootRom::kReturnAddress, 0}, ReturnCase{0x8C00E000u, 3},
                                           ReturnCase{0xAC00E000u, 0xFFFFFFFFu}));

TEST_F(BootRomTest, TheSystemServiceEndsTheProgram) {
    boot();
    // call() also expects pc back at the caller, so the service sets it even though the CPU is
    // halted.
    call(0x8C0000E0u, 0, 1); // r4 = 1, the console's menu
    EXPECT_TRUE(s.halted);
    EXPECT_TRUE(rom.ended());
}

TEST_F(BootRomTest, TheGdromVectorAnswersWithNoDiscInTheDrive) {
    boot();
    call(0x8C0000BCu, 4, kBuffer, 0, 0); // drive status
    EXPECT_FALSE(rom.ended());
}

class BootRomElsewhereTest : public BootRomTest, public ::testing::WithParamInterface<std::uint32_t> {};

// A refusal must leave no trace: pc is unchanged and the CPU is not halted, so the address can be
// treated as ordinary code.
TEST_P(BootRomElsewhereTest, AnyOtherAddressIsNotTheRoms) {
    boot();
    s.pc = GetParam();
    s.pr = kCaller;
    EXPECT_FALSE(rom.serve(s, bus));
    EXPECT_EQ(s.pc, GetParam());
    EXPECT_FALSE(s.halted);
    EXPECT_FALSE(rom.ended());
}

// The near misses matter most: one instruction (2 bytes) past a service's entry and past the
// return address, and a vector's own slot, which holds an address and is not an entry itself.
INSTANTIATE_TEST_SUITE_P(Addresses, BootRomElsewhereTest,
                         ::testing::Values(0x8C010000u, 0x8C003C02u, 0x8C00E002u, 0x00000000u, 0x8C0000B0u));

} // namespace
} // namespace dm::dreamcast
