// The memory card's file among the saves: a new card when there is none, the
// card written whole and read again by the next run, a damaged file kept
// aside under a new name (never over another), and under --verify nothing
// written to the folder.
#include "game/memory_card_file.hpp"

#include "dreamcast/holly/maple_vmu.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace dm::game {
namespace {

using dm::testing::TempFolder;
namespace vmu = dreamcast::vmu;

// Runs loadMemoryCard() and saveMemoryCard() on temporary folders through a SaveStore, then reads
// the folder directly to see what is really on disk. FolderSaves writes to the folder, while
// MemorySaves reads from it and keeps its writes to itself. Loading gives back a usable card in
// each case here. The tests differ in what happens to the file already there, what is logged and
// whether the card is marked as saved.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MemoryCardFileTest : public ::testing::Test {
protected:
    // The callback collects the lines meant for the player, so a test can tell a quiet load from
    // one that reported damage.
    LoadedCard load(SaveStore& saves) {
        return loadMemoryCard(saves, kFirstCardFile, [this](const std::string& line) { log.push_back(line); });
    }
    // Changing one byte makes this card differ from a new one while it still passes the format
    // check, so a load that fell back to a fresh card would be noticed.
    std::vector<std::uint8_t> written() {
        std::vector<std::uint8_t> card = vmu::formattedCard();
        card[7] = 0x42; // a user block's byte
        return card;
    }
    TempFolder folder;
    std::vector<std::string> log;
};

TEST_F(MemoryCardFileTest, NoFileGivesANewFormattedCard) {
    FolderSaves saves(folder.path());
    const LoadedCard card = load(saves);
    EXPECT_EQ(card.bytes, vmu::formattedCard());
    EXPECT_TRUE(card.saved);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "reading makes no file";
}

TEST_F(MemoryCardFileTest, TheCardSurvivesARestart) {
    {
        // The first store is gone before the second is made, so the card can come back through the
        // file alone.
        FolderSaves saves(folder.path());
        saveMemoryCard(saves, kFirstCardFile, written());
    }
    EXPECT_EQ(fileBytes(folder / "vmu_a1.bin"), written());
    FolderSaves again(folder.path());
    EXPECT_EQ(load(again).bytes, written());
    EXPECT_TRUE(log.empty());
}

TEST_F(MemoryCardFileTest, ADamagedFileIsKeptAsideAndTheCardStartsFormatted) {
    std::vector<std::uint8_t> unmarked = vmu::formattedCard();
    // Block 255 of 512 bytes starts at byte 130560 and carries the format marker. Clearing its
    // first byte leaves a file of the right length that is still not a formatted card.
    unmarked[255 * 512] = 0;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"short", std::string(1000, 'x')},
        {"empty", std::string()},
        {"long", std::string(vmu::kCardBytes + 5, '\x55')},
        {"no format marker", std::string(unmarked.begin(), unmarked.end())},
    };
    for (const auto& [what, bytes] : cases) {
        TempFolder here;
        dm::testing::writeFile(here / "vmu_a1.bin", bytes);
        // With number 1 already taken, the damaged file has to go to number 2, and the older copy
        // must keep its text.
        dm::testing::writeFile(here / "vmu_a1-damaged-1.bin", "an older one");
        log.clear();
        FolderSaves saves(here.path());
        const LoadedCard card = load(saves);
        EXPECT_EQ(card.bytes, vmu::formattedCard()) << what;
        EXPECT_TRUE(card.saved) << what;
        ASSERT_EQ(log.size(), 1u) << what;
        EXPECT_NE(log[0].find("vmu_a1-damaged-2.bin"), std::string::npos) << log[0];
        const std::vector<std::uint8_t> aside = fileBytes(here / "vmu_a1-damaged-2.bin");
        EXPECT_EQ(std::string(aside.begin(), aside.end()), bytes) << what << ": kept whole";
        const std::vector<std::uint8_t> older = fileBytes(here / "vmu_a1-damaged-1.bin");
        EXPECT_EQ(std::string(older.begin(), older.end()), "an older one") << what << ": never overwritten";
    }
}

TEST_F(MemoryCardFileTest, ADamagedCardThatCannotBeKeptAsideIsNotSaved) {
    dm::testing::writeFile(folder / "vmu_a1.bin", "short");
    // Takes all the names from 1 to 99, so no place is left for the damaged file.
    for (int n = 1; n <= 99; ++n) dm::testing::writeFile(folder / ("vmu_a1-damaged-" + std::to_string(n) + ".bin"), "x");
    FolderSaves saves(folder.path());
    const LoadedCard card = load(saves);
    // The card is usable for this run but marked as not saved, since writing it would destroy the
    // damaged file, which is still in its place.
    EXPECT_FALSE(card.saved);
    EXPECT_EQ(card.bytes, vmu::formattedCard());
    ASSERT_EQ(log.size(), 1u);
    const std::vector<std::uint8_t> kept = fileBytes(folder / "vmu_a1.bin");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "short");
}

TEST_F(MemoryCardFileTest, UnderVerifyNothingIsWritten) {
    dm::testing::writeFile(folder / "vmu_a1.bin", "short");
    // The damaged file is on disk, yet loading must neither rename nor copy it. The second load
    // below finds the card that was just saved in memory instead.
    MemorySaves saves(folder.path());
    EXPECT_EQ(load(saves).bytes, vmu::formattedCard());
    saveMemoryCard(saves, kFirstCardFile, written());
    EXPECT_EQ(load(saves).bytes, written()) << "the run sees its own writes";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    // A copy set aside would show up here as a second name.
    EXPECT_EQ(names, std::vector<std::string>{"vmu_a1.bin"});
    const std::vector<std::uint8_t> kept = fileBytes(folder / "vmu_a1.bin");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "short");
}

} // namespace
} // namespace dm::game
