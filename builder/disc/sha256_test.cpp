/*
 * Checks SHA-256 against known digests, against random splits of one message and against a list of
 * file digests. The parameterized tests run once per setting of setSha256Acceleration, which
 * changes a process-wide choice, so the fixture sets it before each test and restores it
 * afterwards. On a processor without SHA instructions both runs use the portable code.
 */
#include "builder/disc/sha256.hpp"

#include "builder/disc/test_disc.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace dm::builder {
namespace {

std::string digestOf(const std::string& message) {
    Sha256 sha;
    sha.update(message.data(), message.size());
    return sha.hexDigest();
}

// Drives the buffered path of update(), where a block is compressed only when its 64th byte
// arrives, and ends with an empty null update that must change nothing.
std::string digestByteByByte(const std::string& message) {
    Sha256 sha;
    for (const char c : message) sha.update(&c, 1);
    sha.update(nullptr, 0);
    return sha.hexDigest();
}

struct Vector {
    std::string message;
    const char* digest;
};

std::vector<Vector> standardVectors() {
    return {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // Around the padding boundaries: 55 bytes need one padding block,
        // 56 to 63 need two, 64 fill a block in update().
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    };
}

/// Runs every test once with the processor's SHA instructions (where it has
/// them) and once with the portable code.
class Sha256Test : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { previous_ = setSha256Acceleration(GetParam()); }
    void TearDown() override { setSha256Acceleration(previous_); }

private:
    bool previous_ = true;
};

TEST_P(Sha256Test, StandardMessagesWholeAndByteByByte) {
    for (const auto& v : standardVectors()) {
        EXPECT_EQ(digestOf(v.message), v.digest) << v.message.size();
        // Leaves only the million-byte message out of the bytewise check.
        if (v.message.size() < 100000) {
            EXPECT_EQ(digestByteByByte(v.message), v.digest) << v.message.size();
        }
    }
}

TEST_P(Sha256Test, AnySplitGivesTheSameDigest) {
    // The fixed seed gives the same message and splits in each run, so a failure can be
    // reproduced.
    std::mt19937 random(42);
    std::string message(5000, '\0');
    for (auto& c : message) c = static_cast<char>(random());
    const std::string whole = digestOf(message);
    for (int round = 0; round < 50; ++round) {
        Sha256 sha;
        std::size_t at = 0;
        while (at < message.size()) {
            // Pieces have 0 to 199 bytes, so they can be empty, stay within a block, or complete a
            // buffered block and carry whole blocks behind it.
            const std::size_t n = std::min<std::size_t>(random() % 200, message.size() - at);
            sha.update(message.data() + at, n);
            at += n;
        }
        EXPECT_EQ(sha.hexDigest(), whole);
    }
}

TEST_P(Sha256Test, FilesAgreeWithSha256sum) {
    std::istringstream sums(test::readBytes(test::hashFolder() / "sums.txt"));
    std::string digest, name;
    int files = 0;
    while (sums >> digest >> name) {
        EXPECT_EQ(sha256File(test::hashFolder() / name), digest) << name;
        ++files;
    }
    // Without the count, an empty or unreadable sums.txt would run the loop zero times and pass.
    EXPECT_EQ(files, 12);
}

INSTANTIATE_TEST_SUITE_P(Compression, Sha256Test, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Accelerated" : "Portable"; });

TEST(Sha256, HexDigestIsLowerCase) {
    const std::string digest = digestOf("abc");
    EXPECT_EQ(digest.size(), 64u);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(Sha256, EmptyAndMissingFiles) {
    test::TempFolder folder;
    test::writeBytes(folder / "empty", "");
    // An empty file has a digest, that of the empty message, which tells it apart from a file that
    // cannot be opened.
    EXPECT_EQ(sha256File(folder / "empty"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256File(folder / "missing"), "");
    // A folder must count as a file that cannot be opened, not as an empty one.
    EXPECT_EQ(sha256File(folder.path()), "");
}

} // namespace
} // namespace dm::builder
