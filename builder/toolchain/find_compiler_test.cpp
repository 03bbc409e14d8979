/*
 * Checks parseSetListing against one listing that mixes ordinary lines with the odd ones, and
 * against listings that yield nothing.
 */
#include "builder/toolchain/find_compiler.hpp"

#include <gtest/gtest.h>

namespace dm::builder {
namespace {

TEST(ParseSetListing, ReadsNameValueLines) {
    const std::string listing =
        "ALLUSERSPROFILE=C:\\ProgramData\r\n"
        "\r\n"
        "INCLUDE=C:\\VS\\include;C:\\Kits\\include\r\n"
        "TWO=a=b=\r\n"
        "=C:=C:\\work\r\n"
        "EMPTY=\r\n"
        "no sign here\r\n"
        "Path=C:\\first\n"
        "PATH=upper\r\n"
        "Path=C:\\second\r\n"
        "UNICODE=caf\xc3\xa9\r\n"
        "CR=x\r\r\n"
        "LAST=no line end";
    // Thirteen lines give nine entries: the blank line, the one starting with a sign and the one
    // without a sign are skipped, and the second Path replaces the first. PATH stays separate, as
    // names differ by case here.
    const EnvironmentMap expected{
        {L"ALLUSERSPROFILE", L"C:\\ProgramData"},
        {L"CR", L"x\r"},
        {L"EMPTY", L""},
        {L"INCLUDE", L"C:\\VS\\include;C:\\Kits\\include"},
        {L"LAST", L"no line end"},
        {L"PATH", L"upper"},
        {L"Path", L"C:\\second"},
        {L"TWO", L"a=b="},
        {L"UNICODE", L"caf\u00e9"},
    };
    EXPECT_EQ(parseSetListing(listing), expected);
}

TEST(ParseSetListing, EmptyListingGivesEmptyMap) {
    EXPECT_TRUE(parseSetListing("").empty());
    // Covers a line holding only a carriage return, an empty line and a line without a name.
    EXPECT_TRUE(parseSetListing("\r\n\n=x\r\n").empty());
}

} // namespace
} // namespace dm::builder
