/*
 * Writes and copies real files in a temporary folder through writeFile, copyFile and OutputFile,
 * then reads them back with a plain ifstream so that the check does not lean on the code under
 * test. Ordinary failures are turned into text by errorOf and compared by prefix. The full-disk
 * test catches NoSpaceLeft itself, because there the exception's type matters as well as its
 * message.
 */
#include "builder/file_output.hpp"

#include "builder/config.hpp"
#include "builder/port/text_encoding.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace dm::builder {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends and zero bytes as they are on disk. A file that cannot be opened
// reads as an empty string.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives an empty string when the call throws nothing, which then fails the caller's prefix check.
std::string errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

TEST(FileOutput, WritesReplacingWhatWasThere) {
    const testing::TempFolder temp;
    const fs::path file = temp / "f.bin";
    // The explicit length carries the text past its zero byte, where a plain literal would end.
    // The next write has 3 bytes against these 27, so a tail left from the longer text would show.
    writeFile(file, std::string("a much longer first text\0\xff", 27));
    writeFile(file, std::string("\0\n\r", 3));
    EXPECT_EQ(readBytes(file), std::string("\0\n\r", 3));
    writeFile(file, "");
    EXPECT_EQ(readBytes(file), "");
}

TEST(FileOutput, CopyTakesBytesAndPermissionsOverAnyFileOfThatName) {
    const testing::TempFolder temp;
    // Larger than one copy chunk, so the copy loops, and not a multiple of it.
    std::string bytes;
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, byte 256 is
    // 1 and the byte at 1 MiB is 81. A chunk written twice or out of order therefore changes the
    // comparison.
    for (std::size_t i = 0; i < (std::size_t{1} << 20) * 2 + 77; ++i) bytes += static_cast<char>(i * 7 + i / 251);
    writeFile(temp / "from", bytes);
    fs::permissions(temp / "from", fs::perms::owner_all);
    writeFile(temp / "to", "older and different");
    // The target starts with other permissions than the source, so equal permissions afterwards
    // must come from the copy.
    fs::permissions(temp / "to", fs::perms::owner_read);
    copyFile(temp / "from", temp / "to");
    EXPECT_EQ(readBytes(temp / "to"), bytes);
    EXPECT_EQ(fs::status(temp / "to").permissions(), fs::status(temp / "from").permissions());
    writeFile(temp / "empty", "");
    copyFile(temp / "empty", temp / "to");
    EXPECT_EQ(readBytes(temp / "to"), "");
}

TEST(FileOutput, FailuresNameTheFileAndTheSystemsReason) {
    const testing::TempFolder temp;
    const fs::path missing = temp / "missing" / "f.txt";
    const struct {
        const char* what;
        std::function<void()> call;
        std::string prefix;
    } cases[] = {
        {"write into a missing folder", [&] { writeFile(missing, "x"); }, "cannot create " + port::pathUtf8(missing)},
        {"copy from a missing file", [&] { copyFile(missing, temp / "to"); }, "cannot read " + port::pathUtf8(missing)},
        {"copy into a missing folder", [&] { writeFile(temp / "from", "x"); copyFile(temp / "from", missing); },
         "cannot create " + port::pathUtf8(missing)},
        {"write over a folder", [&] { writeFile(temp.path(), "x"); }, "cannot create " + port::pathUtf8(temp.path())},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.call);
        // rfind from position 0 matches only at the start, so this tests that the message begins
        // with the prefix.
        EXPECT_EQ(error.rfind(c.prefix + ": ", 0), 0u) << c.what << ": " << error;
        // The 2 is the length of ": ", so some system text must follow it.
        EXPECT_GT(error.size(), c.prefix.size() + 2) << c.what;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    }
}

TEST(FileOutput, AFullDiskIsToldAsSuchNamingTheFile) {
    // /dev/full takes every write with "no space left on device".
    if (std::string(config::exeSuffix) == ".exe" || !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const fs::path full = "/dev/full";
    const testing::TempFolder temp;
    writeFile(temp / "from", std::string(5000, 'x'));
    const std::string expected = "no space left on the disk writing /dev/full";
    // A few bytes can wait in the stream's buffer until close, while a megabyte is likely to reach
    // the device during write. Both routes must end in the same exception.
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { writeFile(full, "a few bytes"); },
             [&] { writeFile(full, std::string(1 << 20, 'x')); },
             [&] {
                 OutputFile out(full, OutputFile::Mode::text);
                 out.write("line\n", 5);
                 out.close();
             }}) {
        try {
            call();
            ADD_FAILURE() << "no failure";
        } catch (const NoSpaceLeft& error) {
            EXPECT_EQ(std::string(error.what()), expected);
        }
    }
}

} // namespace
} // namespace dm::builder
