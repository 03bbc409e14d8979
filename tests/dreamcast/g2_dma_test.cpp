// G2 DMA as KallistiOS's g2dma.c drives it for spu_dma_transfer: channel 0's
// G2 address (sound RAM), system address, length with bit 31 (clear the
// enable at the end), direction, trigger 0, enable, then start; ST reads 1
// until the end event (ISTNRM bit 15, one a channel above it) is raised.
#include "dreamcast/holly/g2_dma.hpp"
#include "dreamcast/holly/system_asic.hpp"
#include "dreamcast/memory_map.hpp"
#include "dreamcast/sh4/dmac.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kIstnrm = 0x100;
constexpr std::uint32_t kSoundRam = 0x00800000u;
constexpr std::uint32_t kSystem = 0x0C010000u;

class G2DmaTest : public ::testing::Test {
protected:
    G2DmaTest() : soundRamDevice(soundRam.data(), 0x1FFFFF), dmac(bus), asic(dmac), g2(bus, scheduler, asic) {
        bus.attach(&soundRamDevice); // everything outside main RAM is sound RAM here
    }

    void setUp(unsigned n, std::uint32_t length, std::uint32_t direction) {
        const std::uint32_t base = n * 0x20;
        g2.write(base + 0x00, 4, kSoundRam + 0x100);
        g2.write(base + 0x04, 4, kSystem);
        g2.write(base + 0x08, 4, length);
        g2.write(base + 0x0C, 4, direction);
        g2.write(base + 0x10, 4, 0);
        g2.write(base + 0x14, 4, 1);
    }
    void start(unsigned n) { g2.write(n * 0x20 + 0x18, 4, 1); }
    std::uint32_t status(unsigned n) { return g2.read(n * 0x20 + 0x18, 4); }

    std::vector<std::uint8_t> soundRam = std::vector<std::uint8_t>(0x200000, 0);
    MemoryDevice soundRamDevice;
    zr::sh4::Sh4Bus bus;
    Scheduler scheduler;
    Dmac dmac;
    SystemAsic asic;
    G2Dma g2;
};

TEST_F(G2DmaTest, ChannelZeroCopiesIntoSoundRamAndRaisesItsEventWhenDone) {
    for (std::uint32_t i = 0; i < 64; i += 4) bus.write32(kSystem + i, 0x01020304u * (i + 1));
    setUp(0, 64 | 0x80000000u, 0);
    start(0);
    for (std::uint32_t i = 0; i < 64; i += 4) {
        EXPECT_EQ(loadLittle(soundRam.data() + 0x100 + i, 4), 0x01020304u * (i + 1)) << "word " << i / 4;
    }
    EXPECT_EQ(status(0), 1u) << "busy while the bus moves it";
    EXPECT_EQ(asic.read(kIstnrm, 4) & (1u << 15), 0u);
    scheduler.advanceTo(scheduler.next());
    EXPECT_EQ(status(0), 0u);
    EXPECT_EQ(g2.read(0x14, 4), 0u) << "bit 31 of the length cleared the enable";
    EXPECT_EQ(asic.read(kIstnrm, 4) & (1u << 15), 1u << 15);
}

TEST_F(G2DmaTest, DirectionOneReadsFromTheG2Side) {
    for (std::uint32_t i = 0; i < 32; ++i) soundRam[0x100 + i] = static_cast<std::uint8_t>(0xA0 + i);
    setUp(2, 32, 1);
    start(2);
    EXPECT_EQ(bus.read32(kSystem), 0xA3A2A1A0u);
    EXPECT_EQ(bus.read32(kSystem + 28), 0xBFBEBDBCu);
    scheduler.advanceTo(scheduler.next());
    EXPECT_EQ(g2.read(2 * 0x20 + 0x14, 4), 1u) << "without bit 31 the enable stays";
    EXPECT_EQ(asic.read(kIstnrm, 4) & (0xFu << 15), 1u << 17) << "channel 2's event";
}

TEST_F(G2DmaTest, AStartWithoutTheEnableMovesNothing) {
    bus.write32(kSystem, 0x12345678u);
    setUp(0, 32, 0);
    g2.write(0x14, 4, 0);
    start(0);
    EXPECT_EQ(loadLittle(soundRam.data() + 0x100, 4), 0u);
    EXPECT_EQ(status(0), 0u);
    EXPECT_EQ(scheduler.next(), kNever);
}

} // namespace
} // namespace dm::dreamcast
