/*
 * Checks that checkEdition accepts the configured size and digest and rejects small deviations
 * from either. The first test works on the configured values alone; the second hashes the boot
 * file of a test disc and then alters its bytes.
 */
#include "builder/disc/edition.hpp"

#include "builder/disc/disc_drive.hpp"
#include "builder/disc/iso9660.hpp"
#include "builder/disc/sha256.hpp"
#include "builder/disc/test_disc.hpp"
#include "builder/failure.hpp"

#include <gtest/gtest.h>

namespace dm::builder {
namespace {

constexpr const char* notSupported = "this disc is not the supported Duskmere edition (USA, T52804N V1.002)";

// Turns the outcome into text, with "" for acceptance, so that one comparison covers both the
// throw and its message.
std::string checkMessage(std::uint64_t size, const std::string& digest) {
    try {
        checkEdition(size, digest);
        return "";
    } catch (const Failure& failure) {
        return failure.what();
    }
}

std::string digestOf(const std::vector<std::byte>& bytes) {
    Sha256 sha;
    sha.update(bytes.data(), bytes.size());
    return sha.hexDigest();
}

TEST(CheckEdition, AcceptsOnlyTheConfiguredBootFile) {
    const std::string digest(editionBootSha256);
    EXPECT_EQ(checkMessage(editionBootSize, digest), "");
    EXPECT_EQ(checkMessage(editionBootSize + 1, digest), notSupported);
    std::string changed = digest;
    // Picks a digit that surely differs from the present one, so the length stays 64 and only the
    // content is wrong.
    changed[10] = changed[10] == '0' ? '1' : '0';
    EXPECT_EQ(checkMessage(editionBootSize, changed), notSupported);
    std::string upper = digest;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A digest without letters has no distinct upper-case form, and the check would then rightly
    // accept it.
    if (upper != digest) {
        EXPECT_EQ(checkMessage(editionBootSize, upper), notSupported);
    }
    EXPECT_EQ(checkMessage(editionBootSize, digest + "0"), notSupported);
    EXPECT_EQ(checkMessage(editionBootSize, ""), notSupported);
}

TEST(CheckEdition, BootFileWithAChangedByteOrOneByteMore) {
    DiscDrive drive;
    drive.open(test::testDisc("edition"));
    BootFile boot = readBootFile(drive);
    // The build may be configured for another boot file, in which case the sample cannot match and
    // the test has nothing to compare.
    if (digestOf(boot.bytes) != editionBootSha256)
        GTEST_SKIP() << "the edition settings name another boot file than the sample game's";
    EXPECT_EQ(checkMessage(boot.bytes.size(), digestOf(boot.bytes)), "");
    auto changed = boot.bytes;
    // Flipping one bit keeps the size, so only the digest can cause the rejection.
    changed[1234] ^= std::byte{1};
    EXPECT_EQ(checkMessage(changed.size(), digestOf(changed)), notSupported);
    auto longer = boot.bytes;
    longer.push_back(std::byte{0});
    EXPECT_EQ(checkMessage(longer.size(), digestOf(longer)), notSupported);
}

} // namespace
} // namespace dm::builder
