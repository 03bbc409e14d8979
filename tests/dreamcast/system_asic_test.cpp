// The system ASIC's interrupt registers and its channel-2 DMA, as the
// hardware sheet lists them and KallistiOS drives them: ISTNRM clears each
// event written as 1 and sums ISTEXT and ISTERR up in bits 30 and 31; the
// IML6, IML4 and IML2 masks (0x005F6930, 6920, 6910, each NRM, EXT, ERR)
// route events to the SH-4's IRL levels 6, 4 and 2; pvr_dma.c sets DMAC
// channel 2 up (SAR2, DMATCR2, CHCR2) and starts the ASIC's side with
// C2DSTAT, C2DLEN and C2DST = 1, then waits for event 19 and checks that
// DMATCR2 has counted down to 0 and that C2DST reads 0 again.
#include "dreamcast/holly/system_asic.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kC2dstat = 0xA05F6800u;
constexpr std::uint32_t kC2dlen = 0xA05F6804u;
constexpr std::uint32_t kC2dst = 0xA05F6808u;
constexpr std::uint32_t kIstnrm = 0xA05F6900u;
constexpr std::uint32_t kIstext = 0xA05F6904u;
constexpr std::uint32_t kIsterr = 0xA05F6908u;
constexpr std::uint32_t kIml2nrm = 0xA05F6910u;
constexpr std::uint32_t kIml4nrm = 0xA05F6920u;
constexpr std::uint32_t kIml6nrm = 0xA05F6930u;
constexpr std::uint32_t kExtOffset = 4;

constexpr std::uint32_t bit(HollyEvent e) { return 1u << static_cast<unsigned>(e); }

/// Everything on the bus beside RAM (the tile accelerator's FIFO here).
class TaInputLog : public zr::sh4::BusDevices {
public:
    std::uint32_t read(std::uint32_t, unsigned) override { return 0; }
    void write(std::uint32_t address, unsigned bytes, std::uint32_t value) override {
        ASSERT_EQ(bytes, 4u);
        addresses.push_back(address);
        values.push_back(value);
    }
    std::vector<std::uint32_t> addresses;
    std::vector<std::uint32_t> values;
};

class SystemAsicTest : public ::testing::Test {
protected:
    SystemAsicTest() : dmac(bus), asic(dmac) { bus.attach(&ta); }

    std::uint32_t read(std::uint32_t address) { return asic.read(address, 4); }
    void write(std::uint32_t address, std::uint32_t value) { asic.write(address, 4, value); }

    zr::sh4::Sh4Bus bus;
    TaInputLog ta;
    Dmac dmac;
    SystemAsic asic;
};

TEST_F(SystemAsicTest, IstnrmClearsTheEventsWrittenAsOne) {
    asic.raise(HollyEvent::VblankIn);
    asic.raise(HollyEvent::MapleDmaDone);
    asic.raise(HollyEvent::Channel2DmaDone);
    EXPECT_EQ(read(kIstnrm), bit(HollyEvent::VblankIn) | bit(HollyEvent::MapleDmaDone) | bit(HollyEvent::Channel2DmaDone));
    write(kIstnrm, 0);
    EXPECT_EQ(read(kIstnrm), bit(HollyEvent::VblankIn) | bit(HollyEvent::MapleDmaDone) | bit(HollyEvent::Channel2DmaDone));
    write(kIstnrm, bit(HollyEvent::VblankIn));
    EXPECT_EQ(read(kIstnrm), bit(HollyEvent::MapleDmaDone) | bit(HollyEvent::Channel2DmaDone));
    write(kIstnrm, 0xFFFFFFFFu);
    EXPECT_EQ(read(kIstnrm), 0u);
}

TEST_F(SystemAsicTest, Bit30SumsUpTheExternalLinesWhichFollowTheirSource) {
    EXPECT_EQ(read(kIstnrm) & 0xC0000000u, 0u);
    asic.setLine(HollyLine::Gdrom, true);
    EXPECT_EQ(read(kIstext), 1u);
    EXPECT_EQ(read(kIstnrm), 0x40000000u);
    write(kIstnrm, 0x40000000u);
    write(kIstext, 0xFFFFFFFFu);
    EXPECT_EQ(read(kIstnrm), 0x40000000u) << "a line is cleared at its source, not here";
    EXPECT_EQ(read(kIstext), 1u);
    asic.setLine(HollyLine::Aica, true);
    asic.setLine(HollyLine::Gdrom, false);
    EXPECT_EQ(read(kIstext), 2u);
    asic.setLine(HollyLine::Aica, false);
    EXPECT_EQ(read(kIstnrm), 0u);
    EXPECT_EQ(read(kIsterr), 0u);
}

struct LevelCase {
    const char* what;
    std::uint32_t maskRegister;
    std::uint32_t mask;
    bool event;      ///< raise vblank-in, else assert the GD-ROM line
    bool pending[3]; ///< levels 6, 4, 2
};

class SystemAsicLevelTest : public SystemAsicTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(SystemAsicLevelTest, EachLevelAsksForTheEventsItsMasksLetThrough) {
    const LevelCase& c = GetParam();
    write(c.maskRegister, c.mask);
    if (c.event) asic.raise(HollyEvent::VblankIn);
    else asic.setLine(HollyLine::Gdrom, true);
    EXPECT_EQ(asic.levelPending(6), c.pending[0]) << c.what;
    EXPECT_EQ(asic.levelPending(4), c.pending[1]) << c.what;
    EXPECT_EQ(asic.levelPending(2), c.pending[2]) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Masks, SystemAsicLevelTest,
    ::testing::Values(
        LevelCase{"vblank on IML6", kIml6nrm, bit(HollyEvent::VblankIn), true, {true, false, false}},
        LevelCase{"vblank on IML4", kIml4nrm, bit(HollyEvent::VblankIn), true, {false, true, false}},
        LevelCase{"vblank on IML2, KallistiOS's default", kIml2nrm, bit(HollyEvent::VblankIn), true,
                  {false, false, true}},
        LevelCase{"another event's mask", kIml2nrm, bit(HollyEvent::MapleDmaDone), true, {false, false, false}},
        LevelCase{"GD-ROM line on IML4EXT", kIml4nrm + kExtOffset, 1u, false, {false, true, false}},
        LevelCase{"GD-ROM line, mask on NRM", kIml4nrm, 1u, false, {false, false, false}},
        LevelCase{"vblank, mask on EXT", kIml6nrm + kExtOffset, bit(HollyEvent::VblankIn), true,
                  {false, false, false}}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(SystemAsicTest, AClearedEventStopsAsking) {
    write(kIml2nrm, bit(HollyEvent::MapleDmaDone));
    asic.raise(HollyEvent::MapleDmaDone);
    ASSERT_TRUE(asic.levelPending(2));
    write(kIstnrm, bit(HollyEvent::MapleDmaDone));
    EXPECT_FALSE(asic.levelPending(2));
    EXPECT_EQ(read(kIml2nrm), bit(HollyEvent::MapleDmaDone)) << "the masks read back";
}

TEST_F(SystemAsicTest, Channel2DmaMovesTheListToItsDestinationAndRaisesEvent19) {
    constexpr std::uint32_t kSource = 0x0C100000u; // physical, as dma_map_src gives it
    constexpr std::uint32_t kTaInput = 0x10000000u;
    constexpr std::uint32_t kBytes = 96;
    for (std::uint32_t i = 0; i < kBytes / 4; ++i) bus.write32(kSource + 4 * i, 0xE0000000u + i);
    bus.write32(kSource + kBytes, 0xDEADBEEFu); // past the transfer
    dmac.write(Dmac::kBase + 0x20, 4, kSource);           // SAR2
    dmac.write(Dmac::kBase + 0x28, 4, kBytes / 32);       // DMATCR2, in 32-byte units
    dmac.write(Dmac::kBase + 0x2C, 4, 0x000012C1u);       // CHCR2: SM+1, external request, burst, 32 B, DE
    dmac.write(Dmac::kBase + 0x40, 4, 0x00008201u);       // DMAOR: DDT, DME
    ASSERT_TRUE(ta.values.empty()) << "channel 2 waits for the ASIC";
    write(kC2dstat, kTaInput);
    write(kC2dlen, kBytes);
    write(kC2dst, 1);
    ASSERT_EQ(ta.values.size(), kBytes / 4);
    for (std::uint32_t i = 0; i < kBytes / 4; ++i) {
        EXPECT_EQ(ta.addresses[i], kTaInput + 4 * i);
        EXPECT_EQ(ta.values[i], 0xE0000000u + i);
    }
    EXPECT_NE(read(kIstnrm) & bit(HollyEvent::Channel2DmaDone), 0u);
    EXPECT_EQ(read(kC2dst), 0u) << "pvr_dma_ready";
    EXPECT_EQ(dmac.read(Dmac::kBase + 0x28, 4), 0u) << "DMATCR2 counted down";
    EXPECT_NE(dmac.read(Dmac::kBase + 0x2C, 4) & 0x2u, 0u) << "CHCR2.TE";
}

TEST_F(SystemAsicTest, WritingC2dstWithoutBit0StartsNothing) {
    write(kC2dstat, 0x10000000u);
    write(kC2dlen, 32);
    write(kC2dst, 0);
    EXPECT_TRUE(ta.values.empty());
    EXPECT_EQ(read(kIstnrm), 0u);
}

} // namespace
} // namespace dm::dreamcast
