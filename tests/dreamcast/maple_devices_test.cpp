// Port A as the machine wires it: a standard controller (A0) with a memory
// card in its first slot (A1), the other ports and slots empty. Each frame
// goes through a DMA list in RAM (maple_bus.hpp); the answers are checked
// word by word against what KallistiOS's drivers read: the device info
// record (controller.c, vmu.c), the condition (cont_cond_t: buttons active
// low, R then L trigger, stick bytes centred at 0x80), the error answers.
#include "maple_bus.hpp"

#include "dreamcast/holly/maple_controller.hpp"

#include <gtest/gtest.h>

#include <random>

namespace dm::dreamcast {
namespace {

using testing::CardHost;
using testing::Command;
using testing::MapleBus;

// Packs a frame header with the command in the lowest byte and the length, in payload words, in
// the highest: header(0x08, 0x00, 0x21, 3) is 0x03210008. The bytes are widened before the shifts;
// a length above 255 would lose its upper bits.
constexpr std::uint32_t header(std::uint8_t command, std::uint8_t recipient, std::uint8_t sender, unsigned length) {
    return std::uint32_t{command} | std::uint32_t{recipient} << 8 | std::uint32_t{sender} << 16 | length << 24;
}

class MapleDevicesTest : public ::testing::Test {
protected:
    MapleDevicesTest() : bus(host) {}
    // Declared before the bus, which keeps a reference to it and callbacks into it, so it must be
    // built first and destroyed last. Its card is empty, so these tests start with a newly
    // formatted one.
    CardHost host;
    MapleBus bus;
};

// One device of port A and the fields expected in its info record; text is compared at full width,
// padding included.
struct InfoCase {
    unsigned unit;
    // The controller answers as 0x21, its own 0x20 plus bit 0 for the card in the first slot; the
    // card answers as 0x01.
    std::uint8_t sender; ///< the main unit's with its slot bits
    std::uint32_t functions;
    std::uint32_t functionData[3];
    // Low byte first: 0x724400FF is area 0xFF, direction 0x00, then 0x44 and 0x72, the "Dr" that
    // begins the name.
    std::uint32_t areaAndDirection; ///< the word holding area code, direction and the name's first two bytes
    const char* name;
    // For the controller, 0x01F401AE splits into 430 standby and 500 maximum.
    std::uint32_t power; ///< standby in the low half, maximum in the high
    const char* version;
};

const InfoCase kInfoCases[] = {
    {0, 0x21, maple::kController, {0xFE060F00u, 0, 0}, 0x724400FFu, "Dreamcast Controller          ",
     0x01F401AEu, "Version 1.010,1998/09/28,315-6211-AB   ,Analog Module : The 4th Edition.5/8  +DF"},
    {1, 0x01, maple::kClock | maple::kLcd | maple::kMemoryCard, {0x403F7E7Eu, 0x00100500u, 0x00410F00u},
     0x695640FFu, "Visual Memory                 ", 0x0082007Cu,
     "Version 1.005,1999/04/15,315-6208-03,SEGA Visual Memory System BIOS Produced by "},
};

TEST_F(MapleDevicesTest, DeviceInfoIsTheRecordARealDeviceReports) {
    for (const InfoCase& c : kInfoCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint32_t> answer = bus.sendOne({0, c.unit, maple::kDeviceInfo, {}});
        // The header and 28 words, 112 bytes: function word 4, function data 12, area and
        // direction 2, name 30, licence 60, power 4. From this follow the text offsets 18 and 48
        // and the power at answer[28]. ASSERT guards the indexing below.
        ASSERT_EQ(answer.size(), 29u);
        EXPECT_EQ(answer[0], header(maple::kDeviceInfoAnswer, 0x00, c.sender, 28));
        EXPECT_EQ(answer[1], c.functions);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(answer[2 + i], c.functionData[i]) << "function data " << i;
        EXPECT_EQ(answer[5], c.areaAndDirection);
        EXPECT_EQ(testing::payloadText(answer, 18, 30), c.name);
        EXPECT_EQ(testing::payloadText(answer, 48, 60),
                  "Produced By or Under License From SEGA ENTERPRISES,LTD.     ");
        EXPECT_EQ(answer[28], c.power);

        const std::vector<std::uint32_t> extended = bus.sendOne({0, c.unit, maple::kExtendedInfo, {}});
        // The extended record is the same 112 bytes followed by 80 of version text, 192 bytes or
        // 48 words, plus the header.
        ASSERT_EQ(extended.size(), 49u);
        EXPECT_EQ(extended[0], header(maple::kExtendedInfoAnswer, 0x00, c.sender, 48));
        // The headers are left out of the comparison, since they differ in command and length.
        EXPECT_EQ(std::vector<std::uint32_t>(extended.begin() + 1, extended.begin() + 29),
                  std::vector<std::uint32_t>(answer.begin() + 1, answer.end()));
        EXPECT_EQ(testing::payloadText(extended, 112, 80), c.version);
    }
}

TEST_F(MapleDevicesTest, EmptyPortsAndSlotsAnswerNothing) {
    // Empty ports, empty slots of port A and a slot on an empty port all go into one list, so the
    // last frame shows that silence doesn't stop the frames after it.
    const std::vector<Command> commands = {
        {1, 0, maple::kDeviceInfo, {}}, {3, 0, maple::kDeviceInfo, {}}, {0, 2, maple::kDeviceInfo, {}},
        {0, 5, maple::kDeviceInfo, {}}, {2, 1, maple::kGetCondition, {maple::kController}},
        {0, 0, maple::kDeviceInfo, {}}, // still answers after the empty ones
    };
    const auto answers = bus.send(commands);
    // The bound leaves out the last frame, the one that is answered.
    for (std::size_t i = 0; i + 1 < commands.size(); ++i) {
        EXPECT_EQ(answers[i], std::vector<std::uint32_t>{maple::kNoResponse}) << "frame " << i;
        // Silence is one word, 0xFFFFFFFF; the next word still holds the fill value, so nothing
        // was written behind it.
        EXPECT_EQ(bus.bus().read32(MapleBus::receive(i) + 4), testing::kUntouched) << "frame " << i;
    }
    EXPECT_EQ(answers.back()[0] & 0xFFu, maple::kDeviceInfoAnswer);
}

// A host state and the two condition words it has to become.
struct ConditionCase {
    const char* what;
    ControllerState state;
    // Buttons in the low half, a held one reading 0; then the right trigger, with the left on top.
    // A left of 0xFF and a right of 0x40 give 0xFF40FFFF.
    std::uint32_t buttons; ///< the condition's first word
    // Horizontal position in the lowest byte, vertical in the next. The upper two bytes stay at
    // the centre, 0x80, in all the cases.
    std::uint32_t stick;   ///< its second
};

// START with A clears bits 2 and 3, so 0xFFFF becomes 0xFFF3. The five buttons of the third case
// clear bits 1, 4, 7, 9 and 10, which gives 0xF96D.
const ConditionCase kConditionCases[] = {
    {"nothing held", {}, 0x0000FFFFu, 0x80808080u},
    {"START and A", {ControllerState::kStart | ControllerState::kA}, 0x0000FFF3u, 0x80808080u},
    {"the pad and X, Y, B",
     {ControllerState::kUp | ControllerState::kRight | ControllerState::kX | ControllerState::kY | ControllerState::kB},
     0x0000F96Du, 0x80808080u},
    {"triggers: right below left", {0, 0xFF, 0x40}, 0xFF40FFFFu, 0x80808080u},
    {"stick full left and down", {0, 0, 0, 0x01, 0xFF}, 0x0000FFFFu, 0x8080FF01u},
};

TEST_F(MapleDevicesTest, GetConditionAnswersWhatTheHostHoldsNow) {
    for (const ConditionCase& c : kConditionCases) {
        // The host's callback returns this member when it is called, so a change here reaches the
        // running machine without building a new one.
        host.controller = c.state;
        EXPECT_EQ(bus.sendOne({0, 0, maple::kGetCondition, {maple::kController}}),
                  (std::vector<std::uint32_t>{header(maple::kDataTransfer, 0x00, 0x21, 3), maple::kController,
                                              c.buttons, c.stick}))
            << c.what;
    }
}

// A reset's acknowledgement has no payload, so the sender byte is all there is to compare: the
// controller adds the bit for its filled slot, while the card gives its own address alone.
TEST_F(MapleDevicesTest, AMainUnitReportsItsSlotsOnEveryAnswer) {
    EXPECT_EQ(bus.sendOne({0, 0, maple::kReset, {}}), std::vector<std::uint32_t>{header(maple::kAcknowledge, 0, 0x21, 0)});
    EXPECT_EQ(bus.sendOne({0, 1, maple::kReset, {}}), std::vector<std::uint32_t>{header(maple::kAcknowledge, 0, 0x01, 0)});
}

// A request that a device has to refuse, and the command its refusal carries.
struct ErrorCase {
    const char* what;
    unsigned unit;
    std::uint8_t command;
    std::vector<std::uint32_t> payload;
    std::uint8_t answer;
};

// Block 256 makes the word 0x00010000, whose low block byte is 0, so a card that ignored the high
// byte would read block 0. Partition 1 is the word's lowest byte. The write at phase 4 has a full
// phase of data, so the phase number alone is at fault; the short one has two words where 32
// belong.
const ErrorCase kErrorCases[] = {
    {"controller: condition of another function", 0, maple::kGetCondition, {maple::kMemoryCard}, maple::kFunctionUnsupported},
    {"controller: condition without a function", 0, maple::kGetCondition, {}, maple::kFunctionUnsupported},
    {"controller: block read", 0, maple::kBlockRead, {maple::kMemoryCard, 0}, maple::kFunctionUnsupported},
    {"controller: a command no device has", 0, 0x20, {}, maple::kUnknownCommand},
    {"card: the controller's condition", 1, maple::kGetCondition, {maple::kController}, maple::kFunctionUnsupported},
    {"card: read of block 256", 1, maple::kBlockRead, {maple::kMemoryCard, testing::blockWord(256)}, maple::kFileError},
    {"card: read of partition 1", 1, maple::kBlockRead, {maple::kMemoryCard, 1}, maple::kFileError},
    {"card: read at phase 1", 1, maple::kBlockRead, {maple::kMemoryCard, testing::blockWord(3, 1)}, maple::kFileError},
    {"card: write at phase 4", 1, maple::kBlockWrite,
     {maple::kMemoryCard, testing::blockWord(3, 4), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     maple::kFileError},
    {"card: write of a short phase", 1, maple::kBlockWrite, {maple::kMemoryCard, testing::blockWord(3), 1, 2},
     maple::kFileError},
    {"card: a screen of the wrong size", 1, maple::kBlockWrite, {maple::kLcd, 0, 1, 2, 3}, maple::kFileError},
    {"card: media info of the screen", 1, maple::kGetMediaInfo, {maple::kController}, maple::kFunctionUnsupported},
    {"card: a command no device has", 1, 0x7F, {}, maple::kUnknownCommand},
};

TEST_F(MapleDevicesTest, CommandsADeviceCannotDoGetTheirErrorAnswer) {
    for (const ErrorCase& c : kErrorCases) {
        const std::vector<std::uint32_t> answer = bus.sendOne({0, c.unit, c.command, c.payload});
        // A refusal is a bare header with length 0. It still comes from the device's usual
        // address, the controller's with its slot bit.
        EXPECT_EQ(answer, std::vector<std::uint32_t>{header(c.answer, 0, c.unit == 0 ? 0x21 : 0x01, 0)}) << c.what;
    }
    // Looked at both before and after a vblank: saves wait for the vblank, so the first look alone
    // would miss a refused write that had still marked the card as changed.
    EXPECT_EQ(host.saves.size(), 0u);
    bus.nextVblank();
    EXPECT_EQ(host.saves.size(), 0u) << "a refused write changes nothing";
}

TEST_F(MapleDevicesTest, TheCardsScreenTakesEachPictureForTheHost) {
    std::vector<std::uint32_t> payload = {maple::kLcd, 0};
    // 48 words are the picture's 192 bytes. The largest factor is 48 and 4 * 48 = 192 fits a byte,
    // so no byte carries into the next and the last word is 0x306090C0.
    for (std::uint32_t i = 0; i < 48; ++i) payload.push_back(0x01020304u * (i + 1));
    EXPECT_EQ(bus.sendOne({0, 1, maple::kBlockWrite, payload}),
              std::vector<std::uint32_t>{header(maple::kAcknowledge, 0, 0x01, 0)});
    payload[0] = maple::kLcd;
    // The same picture under another command: the card must take it this way too and hand it over
    // a second time.
    EXPECT_EQ(bus.sendOne({0, 1, maple::kSetCondition, payload}),
              std::vector<std::uint32_t>{header(maple::kAcknowledge, 0, 0x01, 0)});
    // Both pictures are there without a call to nextVblank, unlike the saves of the flash.
    ASSERT_EQ(host.screens.size(), 2u);
    ASSERT_EQ(host.screens[0].size(), vmu::kScreenBytes);
    // Words are unpacked low byte first, so 0x01020304 arrives as 04 03 02 01.
    EXPECT_EQ(host.screens[0][0], 0x04);
    EXPECT_EQ(host.screens[0][3], 0x01);
    EXPECT_EQ(host.screens[0][191], 0x30) << "the top byte of the last word, 0x01020304 * 48";
    EXPECT_EQ(bus.machine().memoryCard().screenUpdates(), 2u);
    EXPECT_EQ(host.saves.size(), 0u) << "the screen is not the flash";
}

TEST_F(MapleDevicesTest, TheClockKeepsTheTimeAProgramSets) {
    // The first word has the year in its low half, then month and day: 0x030107EB. The second has
    // hour, minute and second from the lowest byte up, with 6 on top: 0x060F1E08.
    const std::vector<std::uint32_t> time = {2027u | 1u << 16 | 3u << 24, 8u | 30u << 8 | 15u << 16 | 6u << 24};
    EXPECT_EQ(bus.sendOne({0, 1, maple::kBlockWrite, {maple::kClock, 0, time[0], time[1]}})[0] & 0xFFu,
              maple::kAcknowledge);
    // The read follows the write directly and expects the very same second. Unlike a memory card
    // block, the answer has no block word: the function and the two time words make length 3.
    EXPECT_EQ(bus.sendOne({0, 1, maple::kBlockRead, {maple::kClock, 0}}),
              (std::vector<std::uint32_t>{header(maple::kDataTransfer, 0, 0x01, 3), maple::kClock, time[0], time[1]}));
    // Asked for its condition, the same function answers with buttons rather than the time: eight
    // bits, where 1 means released.
    EXPECT_EQ(bus.sendOne({0, 1, maple::kGetCondition, {maple::kClock}}),
              (std::vector<std::uint32_t>{header(maple::kDataTransfer, 0, 0x01, 2), maple::kClock, 0x000000FFu}))
        << "the card's own buttons, all released";
}

// A list start and a receive address, at least one of which makes the transfer leave RAM.
struct DamagedListCase {
    const char* what;
    std::uint32_t list;    ///< MDSTAR
    std::uint32_t receive; ///< the first frame's receive address
};

TEST_F(MapleDevicesTest, AListOutsideRamIsReportedOnceAndStopped) {
    // RAM ends below 0x0D000000. A list at 0x0CFFFFFC has room for its descriptor, but the receive
    // address would lie outside. An answer at 0x0CFFFFF0 has 16 bytes left, while the device info
    // needs 29 words, 116 bytes.
    const DamagedListCase cases[] = {
        {"the list in the boot ROM", 0x00001000u, testing::kReceive},
        {"the list at RAM's last word", 0x0CFFFFFCu, testing::kReceive},
        {"the answer into video RAM", testing::kList, 0x05000000u},
        {"the answer over RAM's end", testing::kList, 0x0CFFFFF0u},
    };
    for (const DamagedListCase& c : cases) {
        // A new host and machine for each case, because a machine reports a damaged list once and
        // an earlier case would use that up.
        CardHost fresh;
        MapleBus other(fresh);
        zr::sh4::Sh4Bus& ram = other.bus();
        if (c.list == testing::kList) {
            // A complete frame with nothing wrong but its receive address: last descriptor with no
            // payload, the address, then a device info request to port A's main unit.
            ram.write32(c.list, 0x80000000u);
            ram.write32(c.list + 4, c.receive);
            ram.write32(c.list + 8, header(maple::kDeviceInfo, 0x20, 0x00, 0));
        } else if (c.list >= 0x0C000000u) {
            // One word is all that fits before RAM ends. For the boot ROM case nothing is written,
            // as that address lies below RAM.
            ram.write32(c.list, 0x80000000u);
        }
        // The second run shows that the report isn't repeated and that the bus accepts a new start
        // after a damaged list.
        for (int run = 0; run < 2; ++run) {
            ram.write32(testing::kMdstar, c.list);
            ram.write32(testing::kMden, 1);
            ram.write32(testing::kMdst, 1);
            other.finish();
        }
        EXPECT_EQ(fresh.log.size(), 1u) << c.what;
        // EXPECT lets the test go on after a failure, so an empty log has to be kept away from
        // log[0].
        if (!fresh.log.empty()) {
            EXPECT_NE(fresh.log[0].find("maple bus:"), std::string::npos) << fresh.log[0];
        }
        EXPECT_EQ(ram.read32(testing::kMdst) & 1u, 0u) << c.what << ": the bus still ends its list";
    }
}

TEST_F(MapleDevicesTest, ListsOfRandomWordsEndAndLeaveTheBusWorking) {
    // A fixed seed gives the same lists on every run, so a failing list number can be reproduced.
    std::mt19937 random(1234);
    zr::sh4::Sh4Bus& ram = bus.bus();
    for (int list = 0; list < 200; ++list) {
        // Random descriptors whose answers go somewhere in RAM (or not).
        for (std::uint32_t w = 0; w < 64; ++w) {
            std::uint32_t word = random();
            // Word 1 is where the first frame's receive address lies. About half of the words at
            // these positions become aligned addresses from 0x0C400000 to 0x0C4FFFFC, so that some
            // answers really are written, well away from the list; the rest stay random.
            if (w % 4 == 1 && (random() & 1u)) word = 0x0C400000u + (word & 0x000FFFFCu);
            ram.write32(testing::kList + 4 * w, word);
        }
        ram.write32(testing::kMdstar, testing::kList);
        ram.write32(testing::kMden, 1);
        ram.write32(testing::kMdst, 1);
        bus.finish();
        // finish() gives up after 100000 turns, so a list that never ends fails here and doesn't
        // hang the test.
        ASSERT_EQ(ram.read32(testing::kMdst) & 1u, 0u) << "list " << list;
    }
    // At most one, as the random words may or may not make a list the machine reports.
    EXPECT_LE(host.log.size(), 1u) << "a damaged list is reported once";
    // After all the lists, an ordinary request on the same machine must still get the controller's
    // answer, with its function in the first payload word.
    EXPECT_EQ(bus.sendOne({0, 0, maple::kGetCondition, {maple::kController}})[1], maple::kController);
}

} // namespace
} // namespace dm::dreamcast
