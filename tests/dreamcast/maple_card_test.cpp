// The memory card in slot A1: a new card formatted as KallistiOS's VMU file
// system (vmufs.c) expects to mount it, blocks read whole and written in
// four phases of 128 bytes then ended with phase 4 (vmu.c), the media info,
// and the card's bytes handed to the host at the vblank after the writes,
// which a new machine reads back.
#include "maple_bus.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace dm::dreamcast {
namespace {

using testing::blockWord;
using testing::CardHost;
using testing::MapleBus;

// Reads a 16-bit value stored low byte first, so the bytes 0xFE 0x00 give 254. Nothing checks the
// range: offset + 1 has to lie inside the card.
std::uint16_t half(const std::vector<std::uint8_t>& card, std::size_t offset) {
    return static_cast<std::uint16_t>(card[offset] | card[offset + 1] << 8);
}

// A FAT entry is two bytes, indexed by block number, so the 256 entries fill one 512-byte block
// exactly; the entry of block 255 sits at bytes 510 and 511.
std::uint16_t fatEntry(const std::vector<std::uint8_t>& card, unsigned block) {
    return half(card, vmu::kFatBlock * vmu::kBlockBytes + 2 * block);
}

// The size comes first and is an ASSERT because the reads below index the card without checks.
// 131072 bytes are 256 blocks of 512, which puts the root block, 255, at byte 130560.
TEST(VmuFormatTest, ANewCardHasTheRootFatAndAnEmptyDirectory) {
    const std::vector<std::uint8_t> card = vmu::formattedCard();
    ASSERT_EQ(card.size(), 131072u);
    const std::size_t root = 255 * 512;
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(card[root + i], 0x55) << "format marker byte " << i;
    const std::pair<std::size_t, std::uint16_t> fields[] = {
        {0x46, 254}, // FAT
        {0x48, 1},   // its blocks
        {0x4A, 253}, // directory
        {0x4C, 13},  // its blocks
        {0x50, 200}, // user blocks
    };
    for (const auto& [offset, value] : fields) EXPECT_EQ(half(card, root + offset), value) << "root offset " << offset;
    // The root and the FAT take one block each, so their chains end where they start.
    EXPECT_EQ(fatEntry(card, 255), vmu::kLastInChain);
    EXPECT_EQ(fatEntry(card, 254), vmu::kLastInChain);
    // The directory chain runs downwards: 253 points to 252 and so on until 242 points to 241,
    // which ends it. Twelve links and the end make the 13 blocks the root gives.
    for (unsigned block = 253; block > 241; --block) EXPECT_EQ(fatEntry(card, block), block - 1) << block;
    EXPECT_EQ(fatEntry(card, 241), vmu::kLastInChain);
    // Free reaches past the 200 user blocks: blocks 200 to 240 lie between them and the directory
    // and are marked free as well.
    for (unsigned block = 0; block < 241; ++block) EXPECT_EQ(fatEntry(card, block), vmu::kFree) << block;
    // ASSERT stops at the first wrong byte; an EXPECT could print thousands of failures for one
    // badly filled area.
    for (std::size_t i = 241 * 512; i < 254 * 512; ++i) ASSERT_EQ(card[i], 0) << "directory byte " << i;
    for (std::size_t i = 0; i < 200 * 512; ++i) ASSERT_EQ(card[i], 0) << "user byte " << i;
}

// The size has to match exactly, so one byte short and one byte over are both refused.
TEST(VmuFormatTest, OnlyAWholeCardWithItsMarkerIsFormatted) {
    std::vector<std::uint8_t> card = vmu::formattedCard();
    EXPECT_TRUE(vmu::isFormatted(card));
    EXPECT_FALSE(vmu::isFormatted(std::span(card).first(card.size() - 1)));
    card.push_back(0);
    EXPECT_FALSE(vmu::isFormatted(card));
    // Back to the right size, so that the next refusal can come from the marker alone. The changed
    // byte is the last of its 16, which shows that the whole marker is compared.
    card.pop_back();
    card[255 * 512 + 15] = 0x54;
    EXPECT_FALSE(vmu::isFormatted(card));
    // An empty span has no root block to look at, so the size has to be judged before the marker
    // is read.
    EXPECT_FALSE(vmu::isFormatted({}));
}

// The fixture keeps no machine: each test makes its own CardHost and MapleBus. The host's card has
// to be filled before the bus is built, since the bus asks for the callbacks once, in its
// constructor.
class MapleCardTest : public ::testing::Test {
protected:
    /// The frames vmu_block_write sends to write `bytes` to `block`: four
    /// phases, then the end of the write.
    static std::vector<testing::Command> blockWrite(unsigned block, const std::vector<std::uint8_t>& bytes) {
        std::vector<testing::Command> commands;
        for (unsigned phase = 0; phase < 4; ++phase) {
            std::vector<std::uint32_t> payload = {maple::kMemoryCard, blockWord(block, phase)};
            // Phase n carries bytes 128n to 128n + 127, so `bytes` must hold at least 512; a
            // shorter vector makes subspan undefined.
            const std::vector<std::uint32_t> words = packBytes(std::span(bytes).subspan(128 * phase, 128));
            payload.insert(payload.end(), words.begin(), words.end());
            commands.push_back({0, 1, maple::kBlockWrite, payload});
        }
        // The end of the write has no data, just the function and the block word with phase 4: for
        // block 10 that is 0x0A000400.
        commands.push_back({0, 1, maple::kCompleteWrite, {maple::kMemoryCard, blockWord(block, 4)}});
        return commands;
    }
    /// Sends them, one list each; returns each answer's command.
    static std::vector<std::uint8_t> writeBlock(MapleBus& bus, unsigned block, const std::vector<std::uint8_t>& bytes) {
        std::vector<std::uint8_t> answers;
        for (const testing::Command& command : blockWrite(block, bytes)) {
            // The low byte of an answer's header is its command. A frame nobody answered gives
            // 0xFF here, so it can't pass for an acknowledgement.
            answers.push_back(static_cast<std::uint8_t>(bus.sendOne(command)[0]));
        }
        return answers;
    }
    // A good answer has 131 words: the header, the function, the block word and 128 words of data,
    // which are 512 bytes.
    static std::vector<std::uint8_t> readBlock(MapleBus& bus, unsigned block) {
        const std::vector<std::uint32_t> answer = bus.sendOne({0, 1, maple::kBlockRead, {maple::kMemoryCard, blockWord(block)}});
        EXPECT_EQ(answer.size(), 131u);
        // ASSERT can't be used in a function that returns a value. The empty result makes the
        // caller's comparison fail too and keeps the indexing below in range.
        if (answer.size() != 131u) return {};
        EXPECT_EQ(answer[0], 0x08u | 0x01u << 16 | 130u << 24) << "data transfer from A1 to the host, 130 words";
        EXPECT_EQ(answer[1], maple::kMemoryCard);
        EXPECT_EQ(answer[2], blockWord(block)) << "the block word comes back";
        return unpackWords(std::span(answer).subspan(3));
    }
    // Counts up from the seed and wraps after 255: with seed 199, byte 57 is 0 again.
    static std::vector<std::uint8_t> pattern(std::uint8_t seed) {
        std::vector<std::uint8_t> bytes(512);
        std::iota(bytes.begin(), bytes.end(), seed);
        return bytes;
    }
};

TEST_F(MapleCardTest, ABlockWrittenInFourPhasesReadsBack) {
    CardHost host;
    MapleBus bus(host);
    // Five answers: one for each of the four phases and one for the end of the write.
    const std::vector<std::uint8_t> acks(5, maple::kAcknowledge);
    // Block 0, the last user block and one past 255's high byte.
    for (const unsigned block : {0u, 199u, 255u}) {
        // The block number is the seed, so the three blocks get different contents. Writing block
        // 255 replaces the root, yet it still reads back, because block reads don't go through the
        // file system.
        const std::vector<std::uint8_t> bytes = pattern(static_cast<std::uint8_t>(block));
        EXPECT_EQ(writeBlock(bus, block, bytes), acks) << block;
        EXPECT_EQ(readBlock(bus, block), bytes) << block;
    }
    EXPECT_EQ(readBlock(bus, 1), std::vector<std::uint8_t>(512, 0)) << "its neighbour is untouched";
}

TEST_F(MapleCardTest, MediaInfoGivesTheCardsLayout) {
    CardHost host;
    MapleBus bus(host);
    // After the function word the layout comes as pairs of 16-bit values, the first in the low
    // half: root 255 and FAT 254 make 0x00FE00FF. They agree with the root block fields checked in
    // VmuFormatTest.
    EXPECT_EQ(bus.sendOne({0, 1, maple::kGetMediaInfo, {maple::kMemoryCard, 0}}),
              (std::vector<std::uint32_t>{
                  0x08u | 0x01u << 16 | 7u << 24, maple::kMemoryCard,
                  255u | 0u << 16,   // last block, partition
                  255u | 254u << 16, // root, FAT
                  1u | 253u << 16,   // FAT blocks, directory
                  13u | 0u << 16,    // directory blocks, icon
                  200u | 31u << 16,  // save area
                  0u,
              }));
}

TEST_F(MapleCardTest, WritesOfOneFrameReachTheHostOnceAtTheNextVblank) {
    CardHost host;
    MapleBus bus(host);
    std::vector<testing::Command> commands = blockWrite(10, pattern(1));
    const std::vector<testing::Command> second = blockWrite(11, pattern(2));
    // Both writes go into one list of ten frames, so that the two blocks change close together and
    // can share a save.
    commands.insert(commands.end(), second.begin(), second.end());
    const int vblanks = host.vblanks;
    for (const std::vector<std::uint32_t>& answer : bus.send(commands)) EXPECT_EQ(answer[0] & 0xFFu, maple::kAcknowledge);
    // send() turns the machine until the bus is idle and may cross a vblank itself. A save is then
    // allowed, so the check applies only if the count stood still.
    if (host.vblanks == vblanks) {
        EXPECT_TRUE(host.saves.empty()) << "nothing is saved in the middle of a frame";
    }
    bus.nextVblank();
    ASSERT_EQ(host.saves.size(), 1u);
    // This refers into host.saves, and a further save could move the vector's elements, so it is
    // used up before the next nextVblank.
    const std::vector<std::uint8_t>& saved = host.saves[0];
    ASSERT_EQ(saved.size(), vmu::kCardBytes);
    EXPECT_TRUE(std::equal(saved.begin() + 10 * 512, saved.begin() + 11 * 512, pattern(1).begin()));
    EXPECT_TRUE(std::equal(saved.begin() + 11 * 512, saved.begin() + 12 * 512, pattern(2).begin()));
    // The save has to clear the mark the writes left, or the whole card would go to the host again
    // at each vblank.
    bus.nextVblank();
    EXPECT_EQ(host.saves.size(), 1u) << "a frame without writes saves nothing";
}

TEST_F(MapleCardTest, ANewMachineReadsTheCardTheLastOneSaved) {
    CardHost first;
    {
        // The inner scope ends the first machine before the second starts. `first` outlives it, as
        // the callbacks point into the host, and keeps the saved bytes.
        MapleBus bus(first);
        writeBlock(bus, 42, pattern(9));
        // Without this vblank the write would stay in the machine and saves would be empty.
        bus.nextVblank();
    }
    ASSERT_FALSE(first.saves.empty());
    CardHost second;
    // Set before the bus is built: CardHost offers loadCard only when the card isn't empty at that
    // moment.
    second.card = first.saves.back();
    MapleBus bus(second);
    EXPECT_EQ(readBlock(bus, 42), pattern(9));
    const std::vector<std::uint8_t> formatted = vmu::formattedCard();
    // The root block was never written, so it must come back from the save just as formatting made
    // it.
    EXPECT_EQ(readBlock(bus, 255), std::vector<std::uint8_t>(formatted.begin() + 255 * 512, formatted.end()));
}

TEST_F(MapleCardTest, ACardOfTheWrongSizeFromTheHostStartsFormatted) {
    CardHost host;
    // 1000 bytes are enough for loadCard to be offered but far from a whole card. Block 0 must
    // then read as zeros, not 0xAB, which shows that no part of the bad image was kept.
    host.card.assign(1000, 0xAB);
    MapleBus bus(host);
    EXPECT_EQ(readBlock(bus, 0), std::vector<std::uint8_t>(512, 0));
    EXPECT_TRUE(vmu::isFormatted(bus.machine().memoryCard().card()));
}

} // namespace
} // namespace dm::dreamcast
