/*
 * Checks that scanOut turns the display registers and video RAM into the picture a screen shows.
 * Most tests set the registers through KosDisplay, fill a Vram32 by its 32-bit path addresses and
 * compare the pixels with known colours. The pattern ties the two sides together: pack gives the
 * stored form of a colour and shown the form expected on screen, so the two must agree on which
 * bits a format keeps. The last test also prints the time per frame, without setting a limit on
 * it.
 */
#include "dreamcast/pvr/scanout.hpp"

#include "dreamcast/pvr/vram.hpp"
#include "kos_video_mode.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace dm::dreamcast {
namespace {

using test::Cable;
using test::KosDisplay;
using test::KosMode;
using test::KosPixels;

/// Video RAM as a program fills it through the 32-bit path (0xA5000000).
class Vram32 {
public:
    // Starts as zeros, so a test needs to write only the pixels it looks at.
    Vram32() : bytes_(kVramSize, 0) {}
    // The mask wraps the offset into video RAM, and vram64From32 then finds the byte's place in
    // the 64-bit layout, which is the one handed to scanOut.
    void store8(std::uint32_t offset, std::uint8_t value) { bytes_[vram64From32(offset & kVramMask)] = value; }
    void store(std::uint32_t offset, std::uint32_t value, unsigned bytes) {
        // Lowest byte first, with each byte's address translated on its own, so a value is stored
        // correctly even where neighbouring 32-bit addresses lie apart in the array.
        for (unsigned i = 0; i < bytes; ++i) store8(offset + i, static_cast<std::uint8_t>(value >> (8 * i)));
    }
    // A view of this object's storage, so the Vram32 has to outlive its use.
    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

struct Rgb {
    std::uint32_t r, g, b;
};

/// A pattern whose every pixel differs from its neighbours in each channel.
Rgb patternAt(unsigned x, unsigned y) { return {(x * 7 + y) & 0xFFu, (x ^ (y * 3)) & 0xFFu, (x + y * 5) & 0xFFu}; }

/// A pixel in KOS's format, as vid_clear packs it.
std::uint32_t pack(KosPixels pm, Rgb c) {
    // The low bits of each channel are dropped, not rounded: 0xFF, 0x00, 0x80 packs to 0xF810 in
    // RGB565.
    switch (pm) {
    case KosPixels::Rgb555: return ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3);
    case KosPixels::Rgb565: return ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3);
    case KosPixels::Rgb888Packed:
    case KosPixels::Rgb0888: return (c.r << 16) | (c.g << 8) | c.b;
    }
    // Only a value outside the enumeration gets here.
    return 0;
}

/// What the screen shows for it with FB_R_CTRL's concat bits at 0, as KOS
/// leaves them: the dropped low bits read as zero.
std::uint32_t shown(KosPixels pm, Rgb c) {
    // Masks where pack shifts, which leaves each channel in its place in a 0xRRGGBB word. In
    // RGB565 green keeps six bits, hence 0xFC, while red and blue keep five.
    switch (pm) {
    case KosPixels::Rgb555: return ((c.r & 0xF8u) << 16) | ((c.g & 0xF8u) << 8) | (c.b & 0xF8u);
    case KosPixels::Rgb565: return ((c.r & 0xF8u) << 16) | ((c.g & 0xFCu) << 8) | (c.b & 0xF8u);
    case KosPixels::Rgb888Packed:
    case KosPixels::Rgb0888: return (c.r << 16) | (c.g << 8) | c.b;
    }
    return 0;
}

/// Draws the pattern into a width x height framebuffer at `base`, line after
/// line, as a KOS program draws through vram_s/vram_l.
void drawPattern(Vram32& vram, std::uint32_t base, unsigned width, unsigned height, KosPixels pm) {
    // Lines follow each other without padding, so the line pitch is width * bpp bytes.
    const unsigned bpp = test::bytesPerPixel(pm);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            vram.store(base + (y * width + x) * bpp, pack(pm, patternAt(x, y)), bpp);
}

// The mode gives the framebuffer's size; the screen size is what scanOut should produce after any
// doubling.
struct ModeCase {
    std::string name;
    KosMode mode;
    Cable cable;
    KosPixels pm;
    std::uint32_t base;
    unsigned screenWidth, screenHeight;
};

class KosModeScanout : public ::testing::TestWithParam<ModeCase> {};

TEST_P(KosModeScanout, ShowsTheFramebufferAtTheScreensResolution) {
    const ModeCase& c = GetParam();
    KosDisplay display;
    display.setMode(c.mode, c.cable, c.pm);
    display.setStart(c.base);
    Vram32 vram;
    drawPattern(vram, c.base, c.mode.width, c.mode.height, c.pm);

    const Picture picture = scanOut(display.scanout(), vram.bytes());
    // Asserted before the loop, since the scales and the pixel checks below depend on the size
    // being right.
    ASSERT_EQ(picture.width, c.screenWidth);
    ASSERT_EQ(picture.height, c.screenHeight);
    // Whole-number scales: a 320-pixel line on a 640-pixel screen gives 2, so screen columns 0 and
    // 1 both expect framebuffer column 0. A mode whose size doesn't divide the screen's would need
    // another mapping.
    const unsigned xScale = c.screenWidth / c.mode.width;
    const unsigned yScale = c.screenHeight / c.mode.height;
    // Counts every mismatch but reports only the first five, so a broken mode doesn't flood the
    // log with up to 307200 messages.
    unsigned wrong = 0;
    for (unsigned y = 0; y < picture.height; ++y)
        for (unsigned x = 0; x < picture.width; ++x)
            if (picture.at(x, y) != shown(c.pm, patternAt(x / xScale, y / yScale)) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " reads " << std::hex << picture.at(x, y);
    EXPECT_EQ(wrong, 0u);
}

// The banks meet at 0x400000. The RGB0888 case covers 0x300000 up to 0x42C000 and the interlaced
// one 0x3C0000 up to 0x456000, so both cross over partway down the picture.
INSTANTIATE_TEST_SUITE_P(
    KosModes, KosModeScanout,
    ::testing::Values(
        ModeCase{"Vga640x480Rgb565", test::kKos640x480Vga, Cable::Vga, KosPixels::Rgb565, 0, 640, 480},
        ModeCase{"NtscInterlaced640x480", test::kKos640x480NtscIl, Cable::Composite, KosPixels::Rgb565, 0, 640, 480},
        ModeCase{"PalInterlaced640x480", test::kKos640x480PalIl, Cable::Composite, KosPixels::Rgb565, 0, 640, 480},
        ModeCase{"Vga320x240Doubled", test::kKos320x240Vga, Cable::Vga, KosPixels::Rgb565, 0, 640, 480},
        ModeCase{"Ntsc320x240Progressive", test::kKos320x240Ntsc, Cable::Composite, KosPixels::Rgb565, 0, 640, 480},
        ModeCase{"Vga640x480Rgb888Packed", test::kKos640x480Vga, Cable::Vga, KosPixels::Rgb888Packed, 0, 640, 480},
        ModeCase{"Vga640x480Rgb0888", test::kKos640x480Vga, Cable::Vga, KosPixels::Rgb0888, 0, 640, 480},
        ModeCase{"Vga640x480Rgb555", test::kKos640x480Vga, Cable::Vga, KosPixels::Rgb555, 0, 640, 480},
        // The second of two framebuffers runs from the first bank into the second.
        ModeCase{"FramebufferAcrossTheBanks", test::kKos640x480Vga, Cable::Vga, KosPixels::Rgb0888, 0x00300000u, 640,
                 480},
        ModeCase{"InterlacedAcrossTheBanks", test::kKos640x480NtscIl, Cable::Composite, KosPixels::Rgb565, 0x003C0000u,
                 640, 480}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

struct WideningCase {
    std::string name;
    KosPixels pm;
    std::uint32_t pixel;
    std::uint32_t concat;
    std::uint32_t expected;
};

class ChannelWidening : public ::testing::TestWithParam<WideningCase> {};

// The concat value has three bits. Five-bit channels take all of them, and six-bit green takes the
// lower two: concat 5 (binary 101) on black RGB565 gives 0x05 for red and blue but 0x01 for green.
TEST_P(ChannelWidening, AppendsTheConcatBitsBelowShortChannels) {
    const WideningCase& c = GetParam();
    KosDisplay display;
    display.setMode(test::kKos640x480Vga, Cable::Vga, c.pm);
    // The bits are ORed in, which relies on setMode having left the concat field at 0.
    display.set(ScanoutRegisters::kFbRCtrlOffset, display.get(ScanoutRegisters::kFbRCtrlOffset) | (c.concat << 4));
    Vram32 vram;
    // One 16-bit pixel at the framebuffer's start is enough, as only (0, 0) is compared.
    vram.store(0, c.pixel, 2);
    EXPECT_EQ(scanOut(display.scanout(), vram.bytes()).at(0, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, ChannelWidening,
    ::testing::Values(WideningCase{"FullRgb565", KosPixels::Rgb565, 0xFFFF, 0, 0xF8FCF8},
                      WideningCase{"FullRgb565ConcatAllOnes", KosPixels::Rgb565, 0xFFFF, 7, 0xFFFFFF},
                      WideningCase{"BlackRgb565Concat5", KosPixels::Rgb565, 0x0000, 5, 0x050105},
                      WideningCase{"FullRgb555IgnoresBit15", KosPixels::Rgb555, 0xFFFF, 0, 0xF8F8F8},
                      WideningCase{"RedRgb555Concat3", KosPixels::Rgb555, 0x7C00, 3, 0xFB0303}),
    [](const ::testing::TestParamInfo<WideningCase>& info) { return info.param.name; });

struct BorderCase {
    std::string name;
    bool framebufferOn;
    bool blanked;
};

class BorderOnly : public ::testing::TestWithParam<BorderCase> {};

TEST_P(BorderOnly, ShowsTheBorderColourOverTheWholeScreen) {
    const BorderCase& c = GetParam();
    KosDisplay display;
    display.setMode(test::kKos640x480Vga, Cable::Vga, KosPixels::Rgb565);
    display.setBorder(0x12, 0x34, 0x56);
    // Both registers are read back after setMode so that only the bit under test changes and the
    // mode's other settings stay.
    const std::uint32_t ctrl = display.get(ScanoutRegisters::kFbRCtrlOffset);
    const std::uint32_t vo = display.get(ScanoutRegisters::kVoControlOffset);
    // Bit 0 of this register turns the framebuffer on, and bit 3 of the next one blanks the video.
    // Either condition alone must bring up the border.
    display.set(ScanoutRegisters::kFbRCtrlOffset, c.framebufferOn ? (ctrl | 1u) : (ctrl & ~1u));
    display.set(ScanoutRegisters::kVoControlOffset, c.blanked ? (vo | 8u) : (vo & ~8u));
    Vram32 vram;
    // Without a drawn pattern, framebuffer pixels showing through would be plain black and harder
    // to recognise.
    drawPattern(vram, 0, 640, 480, KosPixels::Rgb565);

    const Picture picture = scanOut(display.scanout(), vram.bytes());
    ASSERT_EQ(picture.width, 640u);
    ASSERT_EQ(picture.height, 480u);
    // ASSERT ends the test at the first wrong pixel instead of reporting each one.
    for (const std::uint32_t pixel : picture.pixels) ASSERT_EQ(pixel, 0x123456u);
}

// The remaining combination, framebuffer on and not blanked, is what the mode tests above run
// with.
INSTANTIATE_TEST_SUITE_P(Display, BorderOnly,
                         ::testing::Values(BorderCase{"FramebufferOff", false, false},
                                           BorderCase{"VideoBlanked", true, true},
                                           BorderCase{"KosDisabled", false, true}),
                         [](const ::testing::TestParamInfo<BorderCase>& info) { return info.param.name; });

TEST(ScanoutTest, KosSwitchingTheDisplayOffShowsItsBorderColour) {
    KosDisplay display;
    display.setMode(test::kKos640x480Vga, Cable::Vga, KosPixels::Rgb565);
    display.setBorder(0xFF, 0x00, 0x80);
    display.setEnabled(false);
    Vram32 vram;
    drawPattern(vram, 0, 640, 480, KosPixels::Rgb565);
    // The pattern's pixel here would show as 0xB090F0, so it can't be taken for the border.
    // Enabling the display again must bring it back without another setMode.
    EXPECT_EQ(scanOut(display.scanout(), vram.bytes()).at(320, 240), 0xFF0080u);
    display.setEnabled(true);
    EXPECT_EQ(scanOut(display.scanout(), vram.bytes()).at(320, 240), shown(KosPixels::Rgb565, patternAt(320, 240)));
}

TEST(ScanoutTest, TheModulusSkipsWordsBetweenLines) {
    // A 320 x 240 window into a 640-pixel-wide RGB565 buffer: 160 words a
    // line shown, 160 skipped, so the modulus is 161.
    KosDisplay display;
    display.setMode(test::kKos640x480Vga, Cable::Vga, KosPixels::Rgb565);
    // The width and height fields hold one less than the count: 159 stands for 160 words, which is
    // 640 bytes or 320 RGB565 pixels, and 239 for 240 lines. The modulus is one more than the
    // words skipped.
    display.set(ScanoutRegisters::kFbRSizeOffset, (161u << 20) | (239u << 10) | 159u);
    Vram32 vram;
    drawPattern(vram, 0, 640, 480, KosPixels::Rgb565);

    const Picture picture = scanOut(display.scanout(), vram.bytes());
    ASSERT_EQ(picture.width, 320u);
    ASSERT_EQ(picture.height, 240u);
    // Pixel (0, 1) is the telling one: it lies 640 pixels into the buffer, but would be read from
    // 320 if the modulus were ignored. The other points check both ends of the first line and the
    // last line.
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{319u, 0u}, std::pair{0u, 1u}, std::pair{200u, 239u}})
        EXPECT_EQ(picture.at(x, y), shown(KosPixels::Rgb565, patternAt(x, y))) << x << "," << y;
}

TEST(ScanoutTest, GeometryFollowsTheRegistersWithoutReadingVideoRam) {
    KosDisplay display;
    display.setMode(test::kKos320x240Vga, Cable::Vga, KosPixels::Rgb888Packed);
    // Takes the registers alone, so no Vram32 is needed. The 320 x 240 mode reaches 640 x 480 by
    // repeating each pixel and each line twice.
    const ScanoutGeometry g = scanoutGeometry(display.scanout());
    EXPECT_EQ(g.depth, FramebufferDepth::Rgb888Packed);
    EXPECT_EQ(g.framebufferWidth, 320u);
    EXPECT_EQ(g.fieldLines, 240u);
    EXPECT_EQ(g.pixelRepeat, 2u);
    EXPECT_EQ(g.lineRepeat, 2u);
    EXPECT_FALSE(g.interlaced);
    EXPECT_TRUE(g.shown);
}

TEST(ScanoutTest, RefusesAnythingButTheWholeVideoRam) {
    const std::vector<std::uint8_t> small(1024);
    // The size of the span is what must be refused here, so default registers will do.
    EXPECT_THROW(scanOut(ScanoutRegisters{}, small), std::invalid_argument);
}

TEST(ScanoutTest, CostOfOneFrame) {
    struct Case {
        const char* name;
        KosMode mode;
        Cable cable;
        KosPixels pm;
    };
    for (const Case& c : {Case{"VGA 640x480 RGB565", test::kKos640x480Vga, Cable::Vga, KosPixels::Rgb565},
                          Case{"VGA 640x480 RGB888 packed", test::kKos640x480Vga, Cable::Vga, KosPixels::Rgb888Packed},
                          Case{"VGA 640x480 RGB0888", test::kKos640x480Vga, Cable::Vga, KosPixels::Rgb0888},
                          Case{"NTSC 640x480 interlaced RGB565", test::kKos640x480NtscIl, Cable::Composite,
                               KosPixels::Rgb565},
                          Case{"VGA 320x240 doubled RGB565", test::kKos320x240Vga, Cable::Vga, KosPixels::Rgb565}}) {
        KosDisplay display;
        display.setMode(c.mode, c.cable, c.pm);
        Vram32 vram;
        drawPattern(vram, 0, c.mode.width, c.mode.height, c.pm);
        Picture picture;
        // One call before the clock starts keeps first-use costs, such as giving the empty picture
        // its storage, out of the average.
        scanOut(display.scanout(), vram.bytes(), picture);
        constexpr int kFrames = 100;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) scanOut(display.scanout(), vram.bytes(), picture);
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        std::printf("[ scan-out ] %s: %.3f ms a frame\n", c.name, spent.count() / kFrames);
        // Maps the screen position back to the framebuffer, so (10, 10) is (5, 5) in the doubled
        // mode. It also confirms that a picture reused for all the frames still holds the right
        // colours.
        EXPECT_EQ(picture.at(10, 10), shown(c.pm, patternAt(10 * c.mode.width / 640, 10 * c.mode.height / 480)));
    }
}

} // namespace
} // namespace dm::dreamcast
