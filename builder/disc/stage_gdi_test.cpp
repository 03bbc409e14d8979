/*
 * Checks stageGdi on tables written into one temporary folder and staged into another. stageError
 * writes the table as game.gdi, runs the staging and turns the outcome into text, so a test
 * compares either an empty string for success or the exact message. The last test stages the built
 * test discs and compares their tables of contents with the originals.
 */
#include "builder/disc/stage_gdi.hpp"

#include "builder/disc/gdi_disc.hpp"
#include "builder/disc/test_disc.hpp"
#include "builder/failure.hpp"
#include "builder/port/text_encoding.hpp"

#include <gtest/gtest.h>

namespace dm::builder {
namespace {

class StageGdi : public ::testing::Test {
protected:
    // Only Failure becomes text; a file-system error leaves this method and fails the test.
    std::string stageError(const std::string& table) {
        test::writeBytes(source / "game.gdi", table);
        try {
            stageGdi(source / "game.gdi", disc.path());
            return "";
        } catch (const Failure& failure) {
            return failure.what();
        }
    }

    test::TempFolder source;
    test::TempFolder disc;
};

TEST_F(StageGdi, CopiesTheTableAndItsTracks) {
    test::writeBytes(source / "t 1.bin", "first");
    test::writeBytes(source / "t2.raw", "second");
    test::writeBytes(source / "unused.bin", "unused");
    // The quoted name holds a space, and the copied disc.gdi must keep the \r\n line ends byte for
    // byte.
    const std::string table = "2\r\n1 0 4 2352 \"t 1.bin\" 0\r\n2 450 0 2352 t2.raw 0\r\n";
    EXPECT_EQ(stageError(table), "");
    EXPECT_EQ(test::readBytes(disc / "disc.gdi"), table);
    EXPECT_EQ(test::readBytes(disc / "t 1.bin"), "first");
    EXPECT_EQ(test::readBytes(disc / "t2.raw"), "second");
    EXPECT_FALSE(std::filesystem::exists(disc / "unused.bin"));
}

TEST_F(StageGdi, OverwritesAnEarlierStaging) {
    test::writeBytes(source / "t.bin", "new");
    // Longer than the new contents, so a leftover tail would show in the comparison.
    test::writeBytes(disc / "t.bin", "old contents");
    test::writeBytes(disc / "disc.gdi", "old table");
    EXPECT_EQ(stageError("1\n1 0 4 2048 t.bin 0\n"), "");
    EXPECT_EQ(test::readBytes(disc / "t.bin"), "new");
    EXPECT_EQ(test::readBytes(disc / "disc.gdi"), "1\n1 0 4 2048 t.bin 0\n");
}

TEST_F(StageGdi, Failures) {
    test::writeBytes(source / "t.bin", "track");
    const std::string invalid = "invalid GDI: " + port::pathUtf8(source / "game.gdi");
    struct Case {
        const char* table;
        std::string error;
    };
    // 0 and 100 lie just outside the allowed 1 to 99. A count of 3 with two track lines runs out
    // of lines, and a blank line counts as a track line with an empty name.
    const Case cases[] = {
        {"0\n", invalid},
        {"100\n", invalid},
        {"x\n", invalid},
        {"3\n1 0 4 2048 t.bin 0\n2 450 0 2352 t.bin 0\n", "truncated GDI"},
        {"2\n\n1 0 4 2048 t.bin 0\n", "missing track: "},
        {"1\n1 0 4 2048 sub/t.bin 0\n", "missing track: sub/t.bin"},
        {"1\n1 0 4 2048 absent.bin 0\n", "missing track: absent.bin"},
        {"1\n1 0 4 2048 .. 0\n", "missing track: .."},
    };
    for (const auto& c : cases) EXPECT_EQ(stageError(c.table), c.error) << c.table;
}

TEST_F(StageGdi, MissingTableIsInvalid) {
    try {
        stageGdi(source / "none.gdi", disc.path());
        FAIL();
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), "invalid GDI: " + port::pathUtf8(source / "none.gdi"));
    }
}

TEST_F(StageGdi, StagedBuiltDiscOpens) {
    for (const char* name : {"standard", "cooked"}) {
        const auto target = disc / name;
        // Nothing here creates the target folder, so stageGdi has to.
        stageGdi(test::testDisc(name), target);
        GdiDisc staged(target / "disc.gdi");
        GdiDisc original(test::testDisc(name));
        EXPECT_EQ(staged.toc(), original.toc()) << name;
    }
}

} // namespace
} // namespace dm::builder
