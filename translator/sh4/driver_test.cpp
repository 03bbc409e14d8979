/*
 * Tests image reading and the translator's command-line behaviour, the first on string streams and
 * the second on real files in a temporary folder. The DriverTest cases write an input, call run,
 * and compare the exit code and the exact or partial error text. Several also look at the output
 * folder, since a failed run must neither create one for a bad image nor touch an existing one.
 */
#include "translator/sh4/driver.hpp"

#include "tests/support/temp_folder.hpp"
#include "translator/sh4/text_forms.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dm::translator {
namespace {

namespace fs = std::filesystem;

class DriverTest : public ::testing::Test {
protected:
    fs::path writeInput(const std::string& bytes) {
        const fs::path path = folder_ / "input.bin";
        dm::testing::writeFile(path, bytes);
        return path;
    }
    // Runs the translator; returns the exit code and keeps what it printed.
    int run(const std::vector<fs::path>& args) {
        std::ostringstream err;
        const int code = runTranslator(args, err);
        err_ = err.str();
        return code;
    }

    // Must be declared before folder_, which is initialised from it; members are built in
    // declaration order.
    dm::testing::TempFolder temp_;
    const fs::path folder_ = temp_.path();
    std::string err_;
};

constexpr const char* kUsage = "usage: dm-recomp INPUT_BINARY NEW_OUTPUT_DIRECTORY\n";
constexpr const char* kBadImage = "expected a nonempty image of whole little-endian SH-4 words\n";

TEST(ReadImage, WordsAreLittleEndian) {
    // The explicit length keeps the zero bytes; without it the string would end after the first
    // byte.
    std::istringstream in(std::string("\x09\x00\x0b\x00\x05\xe1", 6));
    EXPECT_EQ(readImage(in, 6), (std::vector<std::uint16_t>{0x0009, 0x000B, 0xE105}));
}

TEST(ReadImage, ShortStreamIsAnIncompleteImage) {
    // The file shrank between measuring and reading.
    for (std::size_t size : {2u, 4u, 200000u}) {
        // Always two bytes short: size 2 gives an empty stream, while 200000 passes three full
        // chunks of 65536 bytes and fails in the last one, which wants 3392 bytes and finds 3390.
        std::istringstream in(std::string(size - 2, '\x09'));
        try {
            readImage(in, size);
            ADD_FAILURE() << "no failure for " << size;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "incomplete image");
        }
    }
}

TEST(ReadImage, LongImageAcrossReadChunks) {
    std::string bytes;
    for (unsigned i = 0; i < 100000; ++i) {
        bytes.push_back(static_cast<char>(i & 0xFF));
        // From i = 65536 on, the shifted value exceeds a byte and the cast drops the excess, which
        // is why the expected words below are masked to 16 bits.
        bytes.push_back(static_cast<char>(i >> 8));
    }
    std::istringstream in(bytes);
    const std::vector<std::uint16_t> image = readImage(in, bytes.size());
    ASSERT_EQ(image.size(), 100000u);
    for (unsigned i = 0; i < 100000; ++i) ASSERT_EQ(image[i], static_cast<std::uint16_t>(i & 0xFFFF));
}

TEST_F(DriverTest, ArgumentCount) {
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(err_, kUsage);
    EXPECT_EQ(run({folder_ / "a"}), 1);
    EXPECT_EQ(err_, kUsage);
    EXPECT_EQ(run({folder_ / "a", folder_ / "b", folder_ / "c"}), 1);
    EXPECT_EQ(err_, kUsage);
}

TEST_F(DriverTest, BadImages) {
    // An empty file, then odd sizes of one and three bytes; the zero byte needs the explicit
    // length.
    for (const std::string& bytes : {std::string(), std::string("\x09"), std::string("\x09\x00\x0b", 3)}) {
        EXPECT_EQ(run({writeInput(bytes), folder_ / "out"}), 1);
        EXPECT_EQ(err_, kBadImage);
        EXPECT_FALSE(fs::exists(folder_ / "out")) << "a bad image must leave no folder";
    }
    EXPECT_EQ(run({folder_ / "missing.bin", folder_ / "out"}), 1);
    EXPECT_EQ(err_, kBadImage);
    EXPECT_EQ(run({folder_, folder_ / "out"}), 1) << "a folder is no image";
    EXPECT_EQ(err_, kBadImage);
}

TEST_F(DriverTest, ImageLargerThanTheOffsetRangeIsRejectedBeforeReading) {
    // A sparse file: the size alone decides, nothing is read.
    const fs::path input = writeInput("");
    std::error_code error;
    fs::resize_file(input, kMaxImageBytes + 1, error);  // even, one byte past the limit
    // Some file systems cannot hold a file of nearly 4 GiB, and that says nothing about the
    // translator.
    if (error) GTEST_SKIP() << "no sparse file: " << error.message();
    EXPECT_EQ(run({input, folder_ / "out"}), 1);
    EXPECT_EQ(err_, kBadImage);
    EXPECT_FALSE(fs::exists(folder_ / "out"));
}

TEST_F(DriverTest, ExistingOutputFolderIsLeftAlone) {
    fs::create_directory(folder_ / "out");
    std::ofstream(folder_ / "out" / "keep.txt") << "keep";
    // The image is valid here, so only the existing folder can cause the failure.
    EXPECT_EQ(run({writeInput(std::string("\x09\x00", 2)), folder_ / "out"}), 1);
    EXPECT_EQ(err_, "expected a new output directory\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "out"), fs::directory_iterator()), 1);
    // The image is examined first.
    EXPECT_EQ(run({writeInput("\x09"), folder_ / "out"}), 1);
    // The folder still exists, yet the odd-sized image is what gets reported, which fixes the
    // order of the two checks.
    EXPECT_EQ(err_, kBadImage);
}

TEST_F(DriverTest, MissingParentFailsInCreateDirectory) {
    const fs::path output = folder_ / "no" / "out";
    // create_directory makes a single level, so the missing parent is a real error and not the
    // existing-folder case.
    EXPECT_EQ(run({writeInput(std::string("\x09\x00", 2)), output}), 1);
    EXPECT_NE(err_.find("create_directory"), std::string::npos) << err_;
    EXPECT_NE(err_.find(pathText(output)), std::string::npos) << err_;
    // The first line break must also be the last character.
    EXPECT_EQ(err_.find('\n'), err_.size() - 1) << "one line";
    // A file in the way fails the same way, not as an existing folder.
    std::ofstream(folder_ / "file") << "x";
    EXPECT_EQ(run({writeInput(std::string("\x09\x00", 2)), folder_ / "file"}), 1);
    EXPECT_NE(err_.find("create_directory"), std::string::npos) << err_;
}

TEST_F(DriverTest, SuccessWritesEveryFile) {
    // The words are 0xE105, 0x000B (rts) and 0x0009 (nop), so the return has its delay slot inside
    // the image.
    EXPECT_EQ(run({writeInput(std::string("\x05\xe1\x0b\x00\x09\x00", 6)), folder_ / "out"}), 0);
    EXPECT_EQ(err_, "");
    for (const char* name : {"dispatch.cpp", "part_0.cpp", "dynamic.tsv", "coverage.txt"}) {
        EXPECT_TRUE(fs::exists(folder_ / "out" / name)) << name;
    }
    // This name must not remain after a successful run.
    EXPECT_FALSE(fs::exists(folder_ / "out" / "coverage.pending"));
}

} // namespace
} // namespace dm::translator
