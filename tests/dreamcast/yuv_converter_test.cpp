/*
 * Checks the conversion of YUV macroblocks, fed in as a stream of 32-bit words, into UYVY texture
 * rows in video RAM. Most tests set the base and control registers directly, call restart() where
 * a new picture must begin, send bytes and then read back the memory, the macroblock count and the
 * number of finished pictures. Setting a register in the fixture does not restart the converter by
 * itself. The last test joins the real register block, FIFO and event controller, where writes to
 * the base and control registers do the restarting.
 */
#include "dreamcast/pvr/yuv_converter.hpp"

#include "dreamcast/holly/system_asic.hpp"
#include "dreamcast/pvr/pvr_core.hpp"
#include "dreamcast/pvr/ta.hpp"
#include "dreamcast/pvr/ta_fifo.hpp"
#include "dreamcast/pvr/video_ram.hpp"
#include "dreamcast/scheduler.hpp"
#include "dreamcast/sh4/dmac.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kBase = 0x00200000u;
constexpr std::uint32_t kYuv422 = 1u << 24;
constexpr std::uint32_t kSeparate = 1u << 16;
// Both fields hold the size less one, so blocks(2, 1) is 0x0001 and blocks(4, 4) is 0x0303.
// Arguments start at 1, as 0 would wrap around.
constexpr std::uint32_t blocks(unsigned across, unsigned down) { return (across - 1) | (down - 1) << 8; }

class YuvConverterTest : public ::testing::Test {
protected:
    // Runs after yuv has been constructed, so the converter cannot have taken this base in its
    // constructor. Tests that send without restart() still expect their output at kBase.
    YuvConverterTest() { registers.setWord(YuvConverter::kTexBase, kBase); }

    void send(const std::vector<std::uint8_t>& bytes) {
        // Packs four bytes into a word, lowest address in the lowest bits. The size must be a
        // multiple of 4, or the last step would read past the end of the vector.
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            yuv.write(4, bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | std::uint32_t{bytes[i + 3]} << 24);
        }
    }
    std::vector<std::uint8_t> out(std::uint32_t offset, unsigned count) const {
        return {vram.bytes() + offset, vram.bytes() + offset + count};
    }

    // The video RAM, registers and counter stand before yuv, which is built from them and whose
    // callback increments the counter.
    VideoRam vram;
    RegisterFile registers{0x2000};
    unsigned pictures = 0;
    YuvConverter yuv{vram, registers, [this] { ++pictures; }};
};

/// A macroblock whose byte n holds n % 251, so that each output byte tells
/// where in the input it came from.
std::vector<std::uint8_t> numbered(unsigned size) {
    std::vector<std::uint8_t> bytes(size);
    // The modulus is 251 rather than 256 so that bytes 256 apart differ: input byte 0 holds 0 and
    // byte 256 holds 5. Otherwise the two halves of a YUV422 macroblock would look alike.
    for (unsigned n = 0; n < size; ++n) bytes[n] = static_cast<std::uint8_t>(n % 251);
    return bytes;
}

// One pair is two pixels in four output bytes, so pair runs from 0 to 7 across the 16 pixels of a
// row.
struct PixelCase {
    const char* name;
    std::uint32_t control;
    unsigned row, pair;
    std::array<unsigned, 4> from; ///< input bytes of U, left Y, V, right Y
};

TEST_F(YuvConverterTest, AMacroblockBecomesSixteenRowsOfUyvyPairs) {
    // For row 9, pair 6 in YUV420, chroma row 9 / 2 = 4 gives U at 4 * 8 + 6 = 38. The left pixel
    // is x = 12, which lies in the last Y quarter at row 1, column 4: 320 + 8 + 4 = 332.
    const PixelCase cases[] = {
        // YUV420: U at 0, V at 64 (one row for two), Y quarters at 128, 192, 256, 320.
        {"420 top left", 0, 0, 0, {0, 128, 64, 129}},
        {"420 top right", 0, 3, 5, {13, 128 + 64 + 24 + 2, 64 + 13, 128 + 64 + 24 + 3}},
        {"420 bottom right", 0, 9, 6, {38, 320 + 8 + 4, 64 + 38, 320 + 8 + 5}},
        // YUV422: each half has its own U, V and two Y quarters, 256 bytes apart.
        {"422 top left", kYuv422, 1, 0, {8, 128 + 8, 64 + 8, 128 + 9}},
        {"422 bottom right", kYuv422, 9, 6, {256 + 8 + 6, 256 + 192 + 8 + 4, 256 + 64 + 8 + 6, 256 + 192 + 8 + 5}},
        {"422 bottom left", kYuv422, 15, 1, {256 + 56 + 1, 256 + 128 + 56 + 2, 256 + 64 + 56 + 1, 256 + 128 + 56 + 3}},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        registers.setWord(YuvConverter::kTexCtrl, c.control | blocks(1, 1));
        yuv.restart();
        // A YUV420 macroblock is 64 + 64 + 256 = 384 bytes; YUV422 doubles the chroma, which makes
        // 512.
        send(numbered(c.control & kYuv422 ? 512 : 384));
        // A row of 16 pixels takes 32 bytes, so row 9, pair 6 is found at offset 9 * 32 + 24 =
        // 312.
        const std::vector<std::uint8_t> pair = out(kBase + c.row * 32 + c.pair * 4, 4);
        for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(pair[i], c.from[i] % 251) << i;
    }
}

TEST_F(YuvConverterTest, MacroblocksFillThePictureRowByRowAndRaiseTheEventAtItsEnd) {
    registers.setWord(YuvConverter::kTexCtrl, blocks(2, 2));
    yuv.restart();
    for (unsigned n = 0; n < 4; ++n) {
        // Checked before each send, so an event raised ahead of the fourth macroblock is caught.
        EXPECT_EQ(pictures, 0u);
        send(std::vector<std::uint8_t>(384, static_cast<std::uint8_t>(0x40 + n)));
        EXPECT_EQ(registers.word(YuvConverter::kTexCount), n + 1);
    }
    EXPECT_EQ(pictures, 1u);
    // 32 pixels wide: rows 64 bytes apart; macroblock 3 starts at row 16, byte 32.
    EXPECT_EQ(out(kBase + 31, 2), (std::vector<std::uint8_t>{0x40, 0x41}));
    EXPECT_EQ(out(kBase + 16 * 64 + 32, 1)[0], 0x43);
    // The last byte of macroblock 1 and the first of macroblock 2 are neighbours in memory, at
    // offsets 1023 and 1024.
    EXPECT_EQ(out(kBase + 15 * 64 + 63, 2), (std::vector<std::uint8_t>{0x41, 0x42}));
    // The next macroblock starts a new picture at the base.
    send(std::vector<std::uint8_t>(384, 0x77));
    // The count stayed at 4 when the picture ended and starts over with the next macroblock,
    // giving 1 and not 5.
    EXPECT_EQ(registers.word(YuvConverter::kTexCount), 1u);
    EXPECT_EQ(out(kBase, 1)[0], 0x77);
}

TEST_F(YuvConverterTest, SeparateTexturesLieOneAfterAnother) {
    registers.setWord(YuvConverter::kTexCtrl, kSeparate | kYuv422 | blocks(2, 1));
    yuv.restart();
    send(std::vector<std::uint8_t>(512, 0x11));
    send(std::vector<std::uint8_t>(512, 0x22));
    // Each texture is 16 * 16 * 2 = 512 bytes. Laid out as one picture 32 pixels wide, these two
    // bytes would be swapped: offset 511 would end row 7 of the second macroblock and 512 would
    // begin row 8 of the first.
    EXPECT_EQ(out(kBase + 511, 2), (std::vector<std::uint8_t>{0x11, 0x22}));
    EXPECT_EQ(out(kBase + 1024, 1)[0], 0x00);
    EXPECT_EQ(pictures, 1u);
}

TEST_F(YuvConverterTest, ANewBaseDropsAPartialMacroblockAndTheCount) {
    registers.setWord(YuvConverter::kTexCtrl, blocks(4, 4));
    send(std::vector<std::uint8_t>(384, 0x01));
    send(std::vector<std::uint8_t>(100, 0x02));
    yuv.restart();
    EXPECT_EQ(registers.word(YuvConverter::kTexCount), 0u);
    // Exactly one macroblock. Had the 100 earlier bytes been kept, the first output byte would be
    // 0x02.
    send(std::vector<std::uint8_t>(384, 0x03));
    EXPECT_EQ(registers.word(YuvConverter::kTexCount), 1u);
    EXPECT_EQ(out(kBase, 1)[0], 0x03);
    // The base counts in 8-byte steps.
    registers.setWord(YuvConverter::kTexBase, kBase + 0x1005);
    yuv.restart();
    send(std::vector<std::uint8_t>(384, 0x04));
    // The offset 0x1005 loses its low three bits and becomes 0x1000.
    EXPECT_EQ(out(kBase + 0x1000, 1)[0], 0x04);
}

TEST_F(YuvConverterTest, AFormatChangedWithinAMacroblockEndsIt) {
    registers.setWord(YuvConverter::kTexCtrl, kYuv422 | blocks(4, 4));
    send(std::vector<std::uint8_t>(400, 0x05));
    registers.setWord(YuvConverter::kTexCtrl, blocks(4, 4));
    // 400 bytes fall short of a YUV422 macroblock but exceed the 384 of YUV420, so the first byte
    // after the change completes it.
    send(std::vector<std::uint8_t>(4, 0x06));
    EXPECT_EQ(registers.word(YuvConverter::kTexCount), 1u);
    // The second macroblock needs 381 of these bytes after the three left over. Its first U is
    // therefore 0x06, while its first Y, input byte 128, is 0x07.
    send(std::vector<std::uint8_t>(384, 0x07));
    EXPECT_EQ(registers.word(YuvConverter::kTexCount), 2u);
    // The word that ended the first left three bytes for the second's U.
    EXPECT_EQ(out(kBase + 32, 2), (std::vector<std::uint8_t>{0x06, 0x07}));
}

TEST_F(YuvConverterTest, OutputIsSeenByWhatWasDecodedFromVideoRam) {
    registers.setWord(YuvConverter::kTexCtrl, blocks(1, 1));
    // Taken before the data arrives. The version has to differ afterwards, or a user of the
    // decoded texture could not tell that the memory under it changed.
    const std::uint32_t before = vram.pageVersion(kBase);
    send(numbered(384));
    EXPECT_NE(vram.pageVersion(kBase), before);
}

// Wired as the console has it: the graphics chip's registers, the FIFO at
// 0x10800000 and the system ASIC's event.
TEST(YuvConverterWiring, RegistersFifoAndEvent) {
    zr::sh4::Sh4Bus bus;
    Dmac dmac(bus);
    SystemAsic asic(dmac);
    Scheduler scheduler;
    VideoRam vram;
    // The register block needs a callback into the converter, and the converter needs the register
    // block. The pointer breaks that circle, and it must be set before the first register write
    // that triggers the callback.
    YuvConverter* converter = nullptr;
    PvrCore pvr(scheduler, asic, {{}, {}, [&converter] { converter->restart(); }});
    YuvConverter yuv(vram, pvr, [&asic] { asic.raise(HollyEvent::YuvDone); });
    converter = &yuv;
    TileAccelerator tileAccelerator(vram, scheduler, asic, pvr, [](const std::string&) {});
    TaFifo ta(vram, asic, tileAccelerator);
    ta.setYuvConverter(&yuv);

    pvr.write(0xA05F8148u, 4, kBase);
    pvr.write(0xA05F814Cu, 4, blocks(1, 1));
    // Sends 96 words, with the address cycling through 32 bytes of the FIFO. The later loop uses a
    // single address and gets the same count, so the order of the data matters and not the offset.
    for (unsigned i = 0; i < 384; i += 4) ta.write(0x10800000u + (i & 31u), 4, 0x80808080u);
    EXPECT_EQ(pvr.read(0xA05F8150u, 4), 1u);
    EXPECT_NE(asic.read(0xA05F6900u, 4) & (1u << static_cast<unsigned>(HollyEvent::YuvDone)), 0u);
    // The last byte of the 16 by 16 texture, at offset 511, shows that the whole macroblock was
    // written.
    EXPECT_EQ(vram.bytes()[kBase + 15 * 32 + 31], 0x80);
    pvr.write(0xA05F8150u, 4, 9); // read only
    EXPECT_EQ(pvr.read(0xA05F8150u, 4), 1u);
    // Writing the base restarts the converter even though the value is unchanged, so the count
    // falls from 1 to 0.
    pvr.write(0xA05F8148u, 4, kBase);
    EXPECT_EQ(pvr.read(0xA05F8150u, 4), 0u);
    ta.write(0x10800000u, 4, 0);
    pvr.write(0xA05F814Cu, 4, blocks(1, 1)); // drops the 4 bytes taken
    for (unsigned i = 0; i < 384; i += 4) ta.write(0x10800000u, 4, 0x11111111u);
    EXPECT_EQ(pvr.read(0xA05F8150u, 4), 1u);
    // Had the four zero bytes survived the control write, the first U here would be 0.
    EXPECT_EQ(vram.bytes()[kBase], 0x11);
}

} // namespace
} // namespace dm::dreamcast
