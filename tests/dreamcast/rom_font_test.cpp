/*
 * Checks the font from buildRomFont at the addresses console programs work out for themselves.
 * Free functions turn a character code into a byte offset, a Glyph reads the pixels there, and the
 * tests ask which rows and columns hold ink. The fixture builds the font once and its tests only
 * read it, so their order doesn't matter. The last tests call layOutRomFont directly with
 * hand-made runs, to check where glyphs land and which errors ill-fitting input raises.
 */
#include "dreamcast/bios/rom_font.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace dm::dreamcast {
namespace {

// Glyph lookups as console programs make them (KallistiOS's bfont), written
// against the layout's raw numbers rather than the header's constants.

std::size_t latin1Offset(std::uint32_t ch) {
    std::size_t index = 288; // anything else, space included, reads the first wide glyph
    // Codes 33 to 126 take slots 1 to 94 and 160 to 255 take slots 96 to 191, so 'A' (65) is slot
    // 33, byte 1188. Slots 0 and 95, the overline and the yen sign, can't be reached from here.
    if (ch >= 33 && ch <= 126) index = ch - 32;
    if (ch >= 160 && ch <= 255) index = ch - 64;
    return index * 36;
}

// Kana follow the Latin-1 slots: code 0xA0 is slot 192 and 0xFF is slot 287, the last narrow one.
std::size_t halfWidthKanaOffset(std::uint32_t ch) { return (32 + ch) * 36; }

// EUC is the JIS code with the top bit of both bytes set, so 0xA4A2 becomes 0x2422.
std::uint32_t jisFromEuc(std::uint32_t euc) { return euc & ~0x8080u; }

std::uint32_t jisFromShiftJis(std::uint32_t sjis) {
    std::uint32_t high = (sjis >> 8) & 0xFF;
    std::uint32_t low = sjis & 0xFF;
    // Each lead byte covers two JIS rows, and this picks the odd one. For 0x82A0, 0x82 gives 0x23;
    // the trail byte 0xA0 drops to 0x9F, which is in the upper half, so it becomes 0x22 and the
    // row moves on to 0x24: 0x2422. Leads from 0xE0 subtract more because 0xA0 to 0xDF aren't lead
    // bytes.
    high = ((high - (high <= 0x9F ? 0x71 : 0xB1)) << 1) + 1;
    // Trail bytes skip 0x7F, so the later ones close up by one. This has to come before the
    // comparison with 0x9E, which expects the closed-up value.
    if (low > 0x7F) --low;
    if (low >= 0x9E) {
        low -= 0x7D;
        ++high;
    } else {
        low -= 0x1F;
    }
    return (high << 8) | low;
}

/// Rows 8-15 are absent, so the kanji rows close up behind row 7.
std::size_t jisOffset(std::uint32_t jis) {
    std::uint32_t row = (jis >> 8) & 0x7F;
    const std::uint32_t cell = jis & 0x7F;
    if (row >= 0x30) row -= 8;
    // The 144 is the narrow area counted in 72-byte slots (288 * 36 / 72), so 0x2121 gives byte
    // 10368, the start of the wide area. Rows below 0x21 would wrap around, as the arithmetic is
    // unsigned.
    return ((row - 0x21) * 94 + cell - 0x21 + 144) * 72;
}

// 7056 is the number of JIS slots: 75 full rows of 94 (1 to 7 and 16 to 83) plus 6 cells of row
// 84.
std::size_t symbolOffset(std::size_t symbol) { return 288 * 36 + (7056 + symbol) * 72; }
std::size_t iconOffset(std::size_t icon) { return 288 * 36 + (7056 + 22) * 72 + icon * 128; }

/// A glyph's pixels read the way programs draw them: rows of `width`
/// pixels packed back to back, the most significant bit leftmost.
struct Glyph {
    // Borrowed from the fixture, so a Glyph is usable only while the suite's font exists.
    const std::vector<std::uint8_t>* font;
    std::size_t offset;
    int width;
    int height;

    bool ink(int x, int y) const {
        // Rows aren't padded to whole bytes. In a 12-pixel glyph, the pixel at (0, 1) is bit 12,
        // which is mask 0x08 of byte 1.
        const std::size_t bit = static_cast<std::size_t>(y * width + x);
        return ((*font)[offset + bit / 8] & (0x80 >> (bit % 8))) != 0;
    }
    bool blank() const { return inkedRows().empty(); }
    // Lists each inked row once, from the top down, so front() and back() are the glyph's upper
    // and lower edges. A blank glyph gives an empty list.
    std::vector<int> inkedRows() const {
        std::vector<int> rows;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (ink(x, y)) {
                    rows.push_back(y);
                    break;
                }
            }
        }
        return rows;
    }
    std::vector<int> inkedColumns() const {
        std::vector<int> columns;
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                if (ink(x, y)) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    }
    std::vector<std::uint8_t> bytes() const {
        const auto first = font->begin() + static_cast<std::ptrdiff_t>(offset);
        // Divides exactly for the three sizes in use: 36, 72 and 128 bytes.
        return {first, first + width * height / 8};
    }
};

class RomFontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { font_ = new std::vector<std::uint8_t>(buildRomFont()); }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }

    static Glyph narrow(std::size_t offset) { return {font_, offset, 12, 24}; }
    static Glyph wide(std::size_t offset) { return {font_, offset, 24, 24}; }
    static Glyph icon(std::size_t offset) { return {font_, offset, 32, 32}; }

    static std::vector<std::uint8_t>* font_;
};

std::vector<std::uint8_t>* RomFontTest::font_ = nullptr;

TEST_F(RomFontTest, AreasSitWhereTheConsolesFontHasThem) {
    EXPECT_EQ(kRomFontNarrowOffset, 0u);
    EXPECT_EQ(kRomFontWideOffset, 288u * 36);
    EXPECT_EQ(kRomFontSymbolOffset, kRomFontWideOffset + 7056u * 72);
    EXPECT_EQ(kRomFontIconOffset, kRomFontSymbolOffset + 22u * 72);
    EXPECT_EQ(kRomFontSize, kRomFontIconOffset + 129u * 128);
    EXPECT_EQ(font_->size(), kRomFontSize);
    // The last JIS character (row 84, cell 6) ends where the symbols begin.
    EXPECT_EQ(jisOffset(0x7426) + 72, kRomFontSymbolOffset);
    EXPECT_EQ(symbolOffset(0), kRomFontSymbolOffset);
    EXPECT_EQ(iconOffset(0), kRomFontIconOffset);
}

struct LocatedGlyph {
    const char* name;
    std::size_t offset;
    bool isWide;
};

TEST_F(RomFontTest, GlyphsAreInkedWhereProgramsLookForThem) {
    const LocatedGlyph cases[] = {
        {"A", latin1Offset('A'), false},
        {"g", latin1Offset('g'), false},
        {"~", latin1Offset('~'), false},
        {"inverted exclamation", latin1Offset(0xA1), false},
        {"e acute", latin1Offset(0xE9), false},
        {"y diaeresis", latin1Offset(0xFF), false},
        {"overline", 0, false},
        {"yen", 95 * 36, false},
        {"half-width a", halfWidthKanaOffset(0xB1), false},
        {"half-width n", halfWidthKanaOffset(0xDD), false},
        {"hiragana a (EUC)", jisOffset(jisFromEuc(0xA4A2)), true},
        {"hiragana a (Shift-JIS)", jisOffset(jisFromShiftJis(0x82A0)), true},
        {"katakana a (EUC)", jisOffset(jisFromEuc(0xA5A2)), true},
        {"katakana a (Shift-JIS)", jisOffset(jisFromShiftJis(0x8341)), true},
        {"kanji kan, level 1 (Shift-JIS)", jisOffset(jisFromShiftJis(0x8ABF)), true},
        {"first level 2 kanji (Shift-JIS)", jisOffset(jisFromShiftJis(0x989F)), true},
        {"last kanji (EUC)", jisOffset(jisFromEuc(0xF4A6)), true},
        {"A button", symbolOffset(11), true},
        {"Start button", symbolOffset(20), true},
        {"memory card", symbolOffset(21), true},
    };
    // The flag chooses how many pixels are read, 24 or 12 to a row; one inked pixel is enough to
    // pass.
    for (const LocatedGlyph& c : cases) {
        const Glyph glyph = c.isWide ? wide(c.offset) : narrow(c.offset);
        EXPECT_FALSE(glyph.blank()) << c.name;
    }
}

struct SameCharacter {
    const char* name;
    std::uint32_t euc;
    std::uint32_t shiftJis;
};

TEST_F(RomFontTest, EucAndShiftJisReachTheSameGlyph) {
    const SameCharacter cases[] = {
        {"ideographic comma", 0xA1A2, 0x8141},  {"hiragana a", 0xA4A2, 0x82A0}, {"hiragana n", 0xA4F3, 0x82F1},
        {"katakana a", 0xA5A2, 0x8341},         {"katakana vu", 0xA5F4, 0x8394}, {"kanji kan", 0xB4C1, 0x8ABF},
        {"first level 2 kanji", 0xD0A1, 0x989F}, {"last kanji", 0xF4A6, 0xEAA4},
    };
    // For the kanji kan, 0xB4C1 and 0x8ABF both come down to 0x3441.
    for (const SameCharacter& c : cases) {
        EXPECT_EQ(jisOffset(jisFromEuc(c.euc)), jisOffset(jisFromShiftJis(c.shiftJis))) << c.name;
    }
}

TEST_F(RomFontTest, BlanksAreBlank) {
    EXPECT_TRUE(narrow(latin1Offset(' ')).blank()) << "space reads the ideographic space";
    EXPECT_TRUE(narrow(latin1Offset(0xA0)).blank()) << "no-break space";
    EXPECT_TRUE(narrow(halfWidthKanaOffset(0xA0)).blank());
    EXPECT_TRUE(wide(jisOffset(0x2121)).blank()) << "ideographic space";
}

TEST_F(RomFontTest, CapitalIIsNarrowAndSymmetric) {
    const Glyph glyph = narrow(latin1Offset('I'));
    const std::vector<int> columns = glyph.inkedColumns();
    ASSERT_FALSE(columns.empty());
    const int left = columns.front();
    const int right = columns.back();
    EXPECT_LE(right - left + 1, 8);
    for (int y = 0; y < 24; ++y) {
        // Mirrors about the middle of the inked columns, not of the cell, so the letter needn't be
        // centred in its 12 pixels.
        for (int x = left; x <= right; ++x) EXPECT_EQ(glyph.ink(x, y), glyph.ink(left + right - x, y)) << x << "," << y;
    }
}

TEST_F(RomFontTest, HyphenIsInkedOnlyInTheMiddleRows) {
    const std::vector<int> rows = narrow(latin1Offset('-')).inkedRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), 8);
    EXPECT_LE(rows.back(), 16);
    EXPECT_GE(narrow(latin1Offset('-')).inkedColumns().size(), 6u);
}

TEST_F(RomFontTest, DescendersReachBelowTheCapitals) {
    // Rows count downwards, so a larger last row means ink lower in the cell.
    EXPECT_GT(narrow(latin1Offset('g')).inkedRows().back(), narrow(latin1Offset('A')).inkedRows().back());
    EXPECT_LT(narrow(latin1Offset('^')).inkedRows().back(), narrow(latin1Offset('A')).inkedRows().back());
}

TEST_F(RomFontTest, EveryPrintableLatin1CharacterHasAGlyphOfItsOwn) {
    std::set<std::vector<std::uint8_t>> seen;
    for (std::uint32_t ch = 33; ch <= 255; ++ch) {
        // Codes 127 to 159 have no narrow slot of their own, and 160 is the blank no-break space.
        if (ch > 126 && ch < 161) continue;
        if (ch == 0xAD) continue; // the soft hyphen is drawn as a hyphen
        const Glyph glyph = narrow(latin1Offset(ch));
        EXPECT_FALSE(glyph.blank()) << ch;
        // The set holds whole bitmaps, so insert reports false when an earlier character has the
        // same pixels.
        EXPECT_TRUE(seen.insert(glyph.bytes()).second) << ch << " looks like another character";
    }
}

TEST_F(RomFontTest, WideGlyphsUseBothHalvesOfTheirRows) {
    for (const std::uint32_t euc : {0xA4A2u, 0xA5A2u, 0xB4C1u}) {
        const std::vector<int> columns = wide(jisOffset(jisFromEuc(euc))).inkedColumns();
        ASSERT_FALSE(columns.empty());
        // Ink on both sides of column 12 shows that the glyph fills a 24-pixel cell rather than
        // one narrow half.
        EXPECT_LT(columns.front(), 12) << std::hex << euc;
        EXPECT_GE(columns.back(), 12) << std::hex << euc;
    }
    EXPECT_NE(wide(jisOffset(jisFromEuc(0xA4A2))).bytes(), wide(jisOffset(jisFromEuc(0xA5A2))).bytes());
}

TEST_F(RomFontTest, IconsAreStoredUpsideDownAndMirrored) {
    // An F looks different under either flip, so getting just one of the two right would fail. The
    // wide glyph's pixel (0, 0) is expected at (27, 27) in the icon.
    const Glyph f = icon(iconOffset(0x65));
    const Glyph fullWidthF = wide(jisOffset(0x2346));
    ASSERT_FALSE(fullWidthF.blank());
    // The letter icons carry the wide letters with a four-pixel margin.
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) EXPECT_EQ(f.ink(31 - (x + 4), 31 - (y + 4)), fullWidthF.ink(x, y)) << x << "," << y;
    }
    EXPECT_FALSE(icon(iconOffset(0x7A)).blank()) << "checker board";
}

struct BadGlyphs {
    const char* name;
    std::vector<RomFontRun> runs;
    std::string bits;
    std::string message;
};

TEST(RomFontLayOutTest, PlacesARunAtItsSlots) {
    // Wide slots run on past the characters into the symbols, so 7056 + 21 is the last symbol,
    // whose 72 bytes end right where the icons begin.
    const std::vector<RomFontRun> runs = {{RomFontArea::Wide, 7056 + 21, 1}, {RomFontArea::Icon, 128, 1}};
    // 72 bytes of 0xFF and 128 of 0x00 (an icon may be given blank).
    const std::string bits = std::string(96, '/') + std::string(171, 'A') + "=";
    const std::vector<std::uint8_t> font = layOutRomFont(runs, bits);
    ASSERT_EQ(font.size(), kRomFontSize);
    // The exact count shows that no second copy was written; the two checks after it pin the run's
    // first and last byte.
    EXPECT_EQ(std::count(font.begin(), font.end(), 0xFF), 72);
    EXPECT_EQ(font[kRomFontIconOffset - 1], 0xFF);
    EXPECT_EQ(font[kRomFontIconOffset - 72], 0xFF);
}

TEST(RomFontLayOutTest, RejectsGlyphsThatDoNotFit) {
    // 48 base64 characters carry 36 bytes, one narrow glyph of zeros.
    const std::string oneNarrow(48, 'A');
    const BadGlyphs cases[] = {
        {"past the narrow area", {{RomFontArea::Narrow, 287, 2}}, oneNarrow + oneNarrow, "leaves its area"},
        {"past the icons", {{RomFontArea::Icon, 129, 1}}, std::string(171, 'A') + "=", "leaves its area"},
        {"bits too short", {{RomFontArea::Narrow, 0, 2}}, oneNarrow, "end before the runs"},
        {"bits left over", {{RomFontArea::Narrow, 0, 1}}, oneNarrow + "AAAA", "follow the runs"},
        {"not base64", {{RomFontArea::Narrow, 0, 1}}, std::string(47, 'A') + "*", "not a base64 character"},
    };
    for (const BadGlyphs& c : cases) {
        try {
            layOutRomFont(c.runs, c.bits);
            // Reached only when nothing was thrown. The message check below then tells the
            // different errors apart, since they share one exception type.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

} // namespace
} // namespace dm::dreamcast
