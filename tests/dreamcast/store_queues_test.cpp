// The SH-4's store queues as KallistiOS's sq.h uses them: a destination
// `dest` is reached by setting QACRn to (dest >> 24) & 0x1C and writing 32
// bytes to 0xE0000000 | (dest & 0x03FFFFE0) (address bit 5 picks the queue),
// then `pref` there sends the queue out as one burst.
#include "dreamcast/sh4/ccn.hpp"
#include "dreamcast/sh4/perf_counters.hpp"
#include "dreamcast/sh4/store_queues.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kQacr0 = Ccn::kBase + Ccn::kQacr0;
constexpr std::uint32_t kQacr1 = Ccn::kBase + Ccn::kQacr1;

/// Everything on the bus beside RAM: records the writes.
class WriteLog : public zr::sh4::BusDevices {
public:
    struct Write {
        std::uint32_t address;
        unsigned bytes;
        std::uint32_t value;
    };
    // Reads answer 0 because these tests look only at what a burst writes.
    std::uint32_t read(std::uint32_t, unsigned) override { return 0; }
    void write(std::uint32_t address, unsigned bytes, std::uint32_t value) override {
        writes.push_back({address, bytes, value});
    }
    std::vector<Write> writes;
};

class StoreQueuesTest : public ::testing::Test {
protected:
    // The log is attached before any test body runs, so a burst that misses RAM is recorded there.
    StoreQueuesTest() : perf(scheduler), ccn(perf), queues(ccn, bus) { bus.attach(&others); }

    // Keeps destination bits 28 to 26 as register bits 4 to 2: 0x8C001000 and 0xAD0FFFE0 both give
    // 0x0C, and 0x10000000 gives 0x10.
    static std::uint32_t qacrFor(std::uint32_t dest) { return (dest >> 24) & 0x1Cu; }
    // Keeps destination bits 25 to 5, so 0xAC123460 becomes 0xE0123460. Bit 5 is carried over too,
    // which means the destination itself decides which queue is used.
    static std::uint32_t queueAddressFor(std::uint32_t dest) { return 0xE0000000u | (dest & 0x03FFFFE0u); }
    /// The 8 words sq_cpy would write for `dest`, each a pattern of `seed`.
    static std::array<std::uint32_t, 8> pattern(std::uint32_t seed) {
        std::array<std::uint32_t, 8> words{};
        // For seed 1, word 0 is 0x01010101 and word 1 is 0x01030507. Words differ from one
        // another, and from word 1 on so do the bytes within a word, so a swapped word or byte
        // shows.
        for (std::uint32_t i = 0; i < 8; ++i) words[i] = seed * 0x01010101u + i * 0x00020406u;
        return words;
    }
    void fill(std::uint32_t sqAddress, const std::array<std::uint32_t, 8>& words) {
        // Clearing the low five bits first keeps the eight writes inside one 32-byte queue,
        // whatever address within it the caller passes.
        for (std::uint32_t i = 0; i < 8; ++i) queues.write((sqAddress & ~31u) + 4 * i, 4, words[i]);
    }
    std::array<std::uint32_t, 8> ramWords(std::uint32_t offset) {
        std::array<std::uint32_t, 8> words{};
        std::memcpy(words.data(), bus.ram() + offset, sizeof words);
        return words;
    }

    // Members are constructed in this order, and it matters: perf takes the scheduler, ccn takes
    // perf, and queues takes ccn and the bus.
    Scheduler scheduler;
    zr::sh4::Sh4Bus bus;
    WriteLog others;
    PerfCounters perf;
    Ccn ccn;
    StoreQueues queues;
};

TEST_F(StoreQueuesTest, AddressBit5PicksTheQueueAndTheLowBitsTheByte) {
    fill(0xE0000000u, pattern(1));
    fill(0xE0000020u, pattern(2));
    for (std::uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(queues.read(0xE0000000u + 4 * i, 4), pattern(1)[i]);
        EXPECT_EQ(queues.read(0xE0000020u + 4 * i, 4), pattern(2)[i]);
        // 0xE3FFFFC0 has bit 5 clear, so it reaches queue 0 from the last 64 bytes of the area.
        EXPECT_EQ(queues.read(0xE3FFFFC0u + 4 * i, 4), pattern(1)[i]) << "the area repeats the two queues";
    }
    // Offset 0x23 is the top byte of queue 1's first word, as bytes are little-endian; offset 0x26
    // is the upper half of its second word.
    queues.write(0xE0000023u, 1, 0xAB);
    queues.write(0xE0000026u, 2, 0xCDEF);
    EXPECT_EQ(queues.read(0xE0000020u, 4) >> 24, 0xABu);
    EXPECT_EQ(queues.read(0xE0000026u, 2), 0xCDEFu);
    EXPECT_EQ(queues.read(0xE0000000u, 4), pattern(1)[0]) << "queue 0 untouched";
}

struct RamBurst {
    std::uint32_t dest;
    unsigned queue;
    std::uint32_t ramOffset;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StoreQueuesRamTest : public StoreQueuesTest, public ::testing::WithParamInterface<RamBurst> {};

TEST_P(StoreQueuesRamTest, PrefetchSendsTheQueueToTheAreaQacrNames) {
    const RamBurst& c = GetParam();
    const std::uint32_t sq = queueAddressFor(c.dest);
    ASSERT_EQ((sq >> 5) & 1u, c.queue);
    ccn.write(c.queue ? kQacr1 : kQacr0, 4, qacrFor(c.dest));
    // 0x10 names the area at 0x10000000, outside RAM, so using the wrong register would put the
    // burst in the write log and fail the checks below.
    ccn.write(c.queue ? kQacr0 : kQacr1, 4, 0x10); // the other queue's area is not used
    fill(sq, pattern(7));
    // Marks 4 bytes on each side of the 32-byte target (4 + 32 + 4 = 40), so a burst that is too
    // long or shifted overwrites a mark. The offset must therefore be at least 4.
    std::memset(bus.ram() + c.ramOffset - 4, 0x5A, 40);
    EXPECT_TRUE(queues.prefetch(sq + 0x1C)) << "the low five address bits do not matter";
    EXPECT_EQ(ramWords(c.ramOffset), pattern(7));
    EXPECT_EQ(bus.ram()[c.ramOffset - 1], 0x5A) << "before the burst";
    EXPECT_EQ(bus.ram()[c.ramOffset + 32], 0x5A) << "after the burst";
    EXPECT_TRUE(others.writes.empty());
}

// The last destination has bit 24 set, which travels in the queue address and not in QACR. RAM
// repeats every 16 MiB, so the burst still lands at offset 0x0FFFE0.
INSTANTIATE_TEST_SUITE_P(Destinations, StoreQueuesRamTest,
                         ::testing::Values(RamBurst{0x8C001000u, 0, 0x001000u}, RamBurst{0xAC123460u, 1, 0x123460u},
                                           RamBurst{0xAD0FFFE0u, 1, 0x0FFFE0u}));

TEST_F(StoreQueuesTest, ABurstToTheTileAcceleratorGoesOutAsEightWords) {
    constexpr std::uint32_t kTaFifo = 0x10000000u; // where KallistiOS's pvr sends its lists
    ccn.write(kQacr0, 4, qacrFor(kTaFifo));
    fill(queueAddressFor(kTaFifo), pattern(3));
    ASSERT_TRUE(queues.prefetch(queueAddressFor(kTaFifo)));
    // The count must hold before the loop indexes the log, hence ASSERT.
    ASSERT_EQ(others.writes.size(), 8u);
    for (std::uint32_t i = 0; i < 8; ++i) {
        // The mask drops the top three address bits, so only the physical address is compared.
        EXPECT_EQ(others.writes[i].address & 0x1FFFFFFFu, kTaFifo + 4 * i);
        EXPECT_EQ(others.writes[i].value, pattern(3)[i]);
    }
}

TEST_F(StoreQueuesTest, QacrBitsOutsideFourToTwoAreIgnored) {
    // The value becomes 0xFFFFFFEF, with every bit set but bit 4. Bits 4 to 2 are then 011, which
    // still names the area at 0x0C000000.
    ccn.write(kQacr0, 4, 0xFFFFFFE3u | qacrFor(0x8C000000u));
    EXPECT_EQ(ccn.storeQueueArea(0), 0x0C000000u);
    fill(0xE0000400u, pattern(9));
    ASSERT_TRUE(queues.prefetch(0xE0000400u));
    EXPECT_EQ(ramWords(0x400), pattern(9));
}

class StoreQueuesOutsideTest : public StoreQueuesTest, public ::testing::WithParamInterface<std::uint32_t> {};

// Both registers name RAM and both queues hold data, so a prefetch wrongly accepted would have
// something to send and somewhere to put it. The return value tells the caller whether the address
// belonged to the store queues.
TEST_P(StoreQueuesOutsideTest, APrefetchOutsideTheAreaSendsNothing) {
    ccn.write(kQacr0, 4, 0x0C);
    ccn.write(kQacr1, 4, 0x0C);
    fill(0xE0000000u, pattern(4));
    fill(0xE0000020u, pattern(5));
    std::vector<std::uint8_t> before(bus.ram(), bus.ram() + 0x10000);
    EXPECT_FALSE(queues.prefetch(GetParam()));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), bus.ram()));
    EXPECT_TRUE(others.writes.empty());
}

// The first two addresses lie just below and just above the area 0xE0000000 to 0xE3FFFFFF, so they
// pin down both of its ends.
INSTANTIATE_TEST_SUITE_P(Addresses, StoreQueuesOutsideTest,
                         ::testing::Values(0xDFFFFFE0u, 0xE4000000u, 0x8C000000u, 0x0C000020u, 0xFF000038u));

} // namespace
} // namespace dm::dreamcast
