// The SH-4's serial port as KallistiOS's scif.c drives it: each character
// goes into SCFTDR2 (0xFFE8000C) once SCFSR2 shows TDFE (bit 5), and a flush
// waits for TEND (bit 6); with the port always drained, SCFSR2 reads 0x60
// however the program clears the flags, and SCFDR2 counts no bytes.
#include "dreamcast/sh4/scif.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kScscr2 = Scif::kBase + 0x08;
constexpr std::uint32_t kScftdr2 = Scif::kBase + 0x0C;
constexpr std::uint32_t kScfsr2 = Scif::kBase + 0x10;
constexpr std::uint32_t kScfcr2 = Scif::kBase + 0x18;
constexpr std::uint32_t kScfdr2 = Scif::kBase + 0x1C;
constexpr std::uint32_t kTdfe = 0x20;
constexpr std::uint32_t kTend = 0x40;

class ScifTest : public ::testing::Test {
protected:
    ScifTest() : scif([this](std::uint8_t byte) { sent += static_cast<char>(byte); }) {}

    /// scif_write: wait for TDFE, the byte, then TDFE and TEND cleared.
    bool writeChar(char c) {
        int timeout = 800'000;
        while (!(scif.read(kScfsr2, 2) & kTdfe) && timeout > 0) --timeout;
        if (timeout == 0) return false;
        scif.write(kScftdr2, 1, static_cast<std::uint8_t>(c));
        scif.write(kScfsr2, 2, scif.read(kScfsr2, 2) & 0xFF9Fu);
        return true;
    }

    std::string sent;
    Scif scif;
};

TEST_F(ScifTest, EveryByteWrittenToTheFifoReachesTheHostInOrder) {
    for (char c : std::string("Hello\n")) ASSERT_TRUE(writeChar(c));
    EXPECT_EQ(sent, "Hello\n");
}

TEST_F(ScifTest, TheStatusReadsTransmitterEmptyAndEndedWhateverIsWritten) {
    EXPECT_EQ(scif.read(kScfsr2, 2), kTdfe | kTend);
    scif.write(kScftdr2, 1, 'x');
    EXPECT_EQ(scif.read(kScfsr2, 2), 0x60u);
    scif.write(kScfsr2, 2, 0);
    EXPECT_EQ(scif.read(kScfsr2, 2), 0x60u) << "the flush's wait for TEND ends";
    EXPECT_EQ(scif.read(kScfsr2, 2) & 0x9Cu, 0u) << "no receive error (ER, BRK, FER, PER)";
    EXPECT_EQ(scif.read(kScfsr2, 2) & 0x03u, 0u) << "no data received (DR, RDF)";
}

TEST_F(ScifTest, TheFifoCountsNoBytesEitherWay) {
    scif.write(kScftdr2, 1, 'a');
    scif.write(kScftdr2, 1, 'b');
    EXPECT_EQ(scif.read(kScfdr2, 2), 0u);
    EXPECT_EQ(sent, "ab");
}

TEST_F(ScifTest, SetupRegistersReadBackAsWritten) {
    scif.write(kScscr2, 2, 0x0030);
    scif.write(kScfcr2, 2, 0x0040);
    EXPECT_EQ(scif.read(kScscr2, 2), 0x0030u);
    EXPECT_EQ(scif.read(kScfcr2, 2), 0x0040u);
    EXPECT_TRUE(sent.empty());
}

} // namespace
} // namespace dm::dreamcast
