/*
 * Checks the conversions in both directions on characters of one to four UTF-8 bytes, the
 * replacement of malformed input, and paths with accented names.
 */
#include "builder/port/text_encoding.hpp"

#include <gtest/gtest.h>

namespace dm::port {
namespace {

struct RoundTrip {
    const char* utf8;
    std::wstring wide;
};

TEST(TextEncoding, RoundTripsAcrossPlanes) {
    const RoundTrip cases[] = {
        {"", L""},
        {"plain ascii", L"plain ascii"},
        {"Jo\xC3\xA3o", L"Jo\u00E3o"},
        {"\xE2\x82\xAC 100", L"\u20AC 100"},
        {"\xF0\x9F\x8E\xAE", L"\U0001F3AE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromUtf8(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(toUtf8(c.wide), c.utf8) << c.utf8;
    }
}

TEST(TextEncoding, MalformedInputBecomesReplacementCharacter) {
    EXPECT_EQ(fromUtf8("a\xFFz"), L"a\uFFFDz");
    EXPECT_EQ(fromUtf8("\xC3"), L"\uFFFD");          // truncated sequence
    // Both bytes are consumed before the value 2F is rejected, so one replacement character comes
    // out, not two.
    EXPECT_EQ(fromUtf8("\xC0\xAF"), L"\uFFFD");      // overlong slash
    // The three bytes decode to D800, which is rejected only once it is whole.
    EXPECT_EQ(fromUtf8("\xED\xA0\x80"), L"\uFFFD");  // encoded surrogate
}

TEST(TextEncoding, PathsKeepNonAsciiNames) {
    const std::filesystem::path path = pathFromUtf8("jogos/Cora\xC3\xA7\xC3\xA3o.gdi");
    EXPECT_EQ(pathUtf8(path), "jogos/Cora\xC3\xA7\xC3\xA3o.gdi");
    EXPECT_EQ(path.extension(), ".gdi");
}

} // namespace
} // namespace dm::port
