// The maple bus's DMA as KallistiOS's maple_queue.c builds its list: per
// frame a descriptor word (payload length, port in bits 17-16, bit 31 on the
// last), the physical address of the frame's receive buffer, the frame
// header (command, recipient, sender, length) and the payload; a light-gun
// entry (pattern 2) may end the list. Started by MDST = 1 with MDEN set, or
// at vblank when MDTSEL bit 0 is set; MDST reads 1 until the bus is done,
// and then ISTNRM bit 12 is raised. With nothing plugged in, each frame's
// answer is 0xFFFFFFFF.
#include "dreamcast/holly/maple.hpp"
#include "dreamcast/holly/maple_frame.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace dm::dreamcast {
namespace {

// Drives the maple controller through its registers against a real bus, scheduler and interrupt
// controller. putList writes a command list into RAM and points MDSTAR at it; a test then sets
// MDEN and starts the transfer with MDST or a vblank. The answers are in the receive buffers as
// soon as the start returns, while the end is a scheduler event that a test must advance time to
// reach. The tests at the end check the frame helpers alone, without the fixture.
constexpr std::uint32_t kMdstar = 0xA05F6C04u;
constexpr std::uint32_t kMdtsel = 0xA05F6C10u;
constexpr std::uint32_t kMden = 0xA05F6C14u;
constexpr std::uint32_t kMdst = 0xA05F6C18u;
constexpr std::uint32_t kMsys = 0xA05F6C80u;
constexpr std::uint32_t kIstnrm = 0xA05F6900u;
constexpr std::uint32_t kMapleDmaDone = 1u << 12;
constexpr std::uint32_t kList = 0x0C200000u;    // physical, as maple_dma_addr writes it
constexpr std::uint32_t kReceive = 0x0C300000u; // one 1 KiB buffer per frame
constexpr std::uint32_t kNoDevice = 0xFFFFFFFFu;

// One request before encoding. Unit 0 is the port's main device and 1 to 5 are its sub-units.
// There is no length field: putList derives it from the payload.
struct Frame {
    std::uint32_t port;
    std::uint32_t unit;
    std::uint32_t command;
    std::vector<std::uint32_t> payload;
};

// Port in bits 7-6, then bit 5 for the main unit or one of bits 4-0 for a sub-unit: port 3, unit 1
// gives 0xC0 | 0x01 = 0xC1. It does not call maple::address, so an error there cannot hide in the
// lists built here.
std::uint32_t mapleAddress(std::uint32_t port, std::uint32_t unit) {
    return (port << 6) | (unit == 0 ? 0x20u : 1u << (unit - 1));
}

class MapleTest : public ::testing::Test {
protected:
    MapleTest() : dmac(bus), asic(dmac), maple(bus, scheduler, asic) {}

    void write(std::uint32_t address, std::uint32_t value) { maple.write(address, 4, value); }
    std::uint32_t status() { return maple.read(kMdst, 4); }
    std::uint32_t receiveBuffer(std::size_t frame) { return kReceive + static_cast<std::uint32_t>(frame) * 0x400; }

    /// Writes the list as maple_queue_flush does; returns the words written.
    std::vector<std::uint32_t> putList(const std::vector<Frame>& frames, bool gunMode = false) {
        std::vector<std::uint32_t> words;
        // Index of the latest descriptor. It has to be tracked because payloads make entries
        // differ in size, so the last one cannot be found from the word count.
        std::size_t last = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const Frame& f = frames[i];
            const auto length = static_cast<std::uint32_t>(f.payload.size());
            last = words.size();
            // The length counts payload words alone, so a frame without payload still takes three
            // words with length 0.
            words.push_back(length | (f.port << 16));
            words.push_back(receiveBuffer(i));
            // For the port B frame of kScan this gives 0x01406009: length 1, sender 0x40,
            // recipient 0x60, command 9.
            words.push_back((f.command & 0xFF) | (mapleAddress(f.port, f.unit) << 8) | ((f.port << 6) << 16) |
                            ((length & 0xFF) << 24));
            words.insert(words.end(), f.payload.begin(), f.payload.end());
            // Clears the whole buffer, so a 0xFFFFFFFF found later can only come from the
            // transfer, and a zero after it shows that nothing more was written.
            for (std::uint32_t w = 0; w < 0x100; ++w) bus.write32(receiveBuffer(i) + 4 * w, 0); // maple_frame_init
        }
        // The gun entry takes over the end mark, leaving the real frames before it unmarked.
        if (gunMode) {
            last = words.size();
            words.insert(words.end(), {0x200u | (2u << 16), 0u, 0u});
        }
        // Needs at least one frame or the gun entry, as otherwise there is no word to mark. The
        // returned copy includes this bit, which expectUntouchedList relies on.
        words[last] |= 0x80000000u;
        for (std::size_t i = 0; i < words.size(); ++i) bus.write32(kList + static_cast<std::uint32_t>(4 * i), words[i]);
        write(kMdstar, kList);
        return words;
    }
    void expectUntouchedList(const std::vector<std::uint32_t>& words) {
        for (std::size_t i = 0; i < words.size(); ++i)
            EXPECT_EQ(bus.read32(kList + static_cast<std::uint32_t>(4 * i)), words[i]) << "list word " << i;
    }

    // Members are built in this order, and each takes references to earlier ones: dmac needs bus,
    // asic needs dmac, maple needs bus, scheduler and asic.
    zr::sh4::Sh4Bus bus;
    Scheduler scheduler;
    Dmac dmac;
    SystemAsic asic;
    Maple maple;
};

// The middle frame's payload word puts the third descriptor at word 7 instead of 6, so a walk that
// ignored the length would miss the last frame.
const std::vector<Frame> kScan = {
    {0, 0, 1, {}},            // device info, port A
    {1, 0, 9, {0x01000000u}}, // get condition (controller), port B
    {3, 1, 1, {}},            // device info, port D sub-unit 1
};

TEST_F(MapleTest, EveryFrameIsAnsweredAsAnEmptyPort) {
    const std::vector<std::uint32_t> words = putList(kScan);
    write(kMden, 1);
    write(kMdst, 1);
    for (std::size_t i = 0; i < kScan.size(); ++i) {
        EXPECT_EQ(bus.read32(receiveBuffer(i)), kNoDevice) << "frame " << i;
        EXPECT_EQ(bus.read32(receiveBuffer(i) + 4), 0u) << "nothing follows the empty answer";
    }
    expectUntouchedList(words);
}

TEST_F(MapleTest, ALightGunEntryEndingTheListIsNoFrame) {
    const std::vector<std::uint32_t> words = putList({kScan[0]}, true);
    write(kMden, 1);
    write(kMdst, 1);
    EXPECT_EQ(bus.read32(receiveBuffer(0)), kNoDevice);
    expectUntouchedList(words);
    // The gun entry's receive address is 0. Were it handled as a frame, an answer could land at
    // the start of RAM.
    EXPECT_EQ(bus.read32(0x0C000000u), 0u);
}

TEST_F(MapleTest, TheTransferIsBusyUntilItsEndThenRaisesTheMapleEvent) {
    putList(kScan);
    write(kMden, 1);
    write(kMdst, 1);
    EXPECT_EQ(status(), 1u);
    const Cycles end = scheduler.next();
    // An assertion that stops the test, because the steps below do arithmetic on this time.
    ASSERT_NE(end, kNever);
    EXPECT_GT(end, scheduler.now());
    EXPECT_LT(end - scheduler.now(), kCpuHz / 60) << "a bus scan is over well within a frame";
    // One cycle early, MDST must still read 1 and the event bit must be clear, which ties both
    // changes to the scheduled cycle itself.
    scheduler.advanceTo(end - 1);
    EXPECT_EQ(status(), 1u);
    EXPECT_EQ(asic.read(kIstnrm, 4) & kMapleDmaDone, 0u);
    scheduler.advanceTo(end);
    EXPECT_EQ(status(), 0u);
    EXPECT_NE(asic.read(kIstnrm, 4) & kMapleDmaDone, 0u);
}

// The timeout sits in MSYS's upper half and is paid once per frame: 50000 x 20 ns = 1 ms, so the
// three frames of kScan wait 3 ms, or 3 * kCpuHz / 1000 cycles. The third case sets lower bits too
// and must wait just as long.
TEST_F(MapleTest, EachFrameNobodyAnswersWaitsTheTimeoutMsysSets) {
    // KallistiOS: 2 Mbit/s and a timeout of 50000 steps of 20 ns, 1 ms.
    const std::pair<std::uint32_t, Cycles> cases[] = {
        {0u, 0}, {50000u << 16, 3 * kCpuHz / 1000}, {(50000u << 16) | 0x300u, 3 * kCpuHz / 1000}};
    Cycles quickest = kNever;
    for (const auto& [msys, waits] : cases) {
        putList(kScan);
        write(kMsys, msys);
        write(kMden, 1);
        write(kMdst, 1);
        const Cycles took = scheduler.next() - scheduler.now();
        EXPECT_GE(took, waits) << "MSYS " << msys;
        // Half a millisecond of slack covers sending the words, and is still less than one frame's
        // timeout, so an extra wait would fail here.
        EXPECT_LT(took, waits + kCpuHz / 2000) << "MSYS " << msys << ": the frames' own words take little";
        quickest = std::min(quickest, took);
        // Runs the transfer to its end, since the next case could not start while the bus is busy.
        scheduler.advanceTo(scheduler.next());
    }
    EXPECT_LT(quickest, kCpuHz / 2000);
}

// A start with MDEN clear is dropped, not held back: no busy flag, no answer and no event left in
// the scheduler.
TEST_F(MapleTest, NothingStartsWhileTheBusIsDisabled) {
    putList(kScan);
    write(kMden, 0);
    write(kMdst, 1);
    EXPECT_EQ(status(), 0u);
    EXPECT_EQ(bus.read32(receiveBuffer(0)), 0u);
    EXPECT_EQ(scheduler.next(), kNever);
}

// Register values before a vblank, and whether that vblank should start the list.
struct TriggerCase {
    std::uint32_t mdtsel;
    std::uint32_t mden;
    bool starts;
};

class MapleTriggerTest : public MapleTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(MapleTriggerTest, AVblankStartsTheListOnlyWithTheVblankTriggerAndTheBusEnabled) {
    putList(kScan);
    write(kMdtsel, GetParam().mdtsel);
    write(kMden, GetParam().mden);
    maple.onVblank();
    // Compares two truth values, so one line checks both that an answer appears when expected and
    // that none appears otherwise.
    EXPECT_EQ(bus.read32(receiveBuffer(0)) == kNoDevice, GetParam().starts);
    EXPECT_EQ(status(), GetParam().starts ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Registers, MapleTriggerTest,
                         ::testing::Values(TriggerCase{1, 1, true}, TriggerCase{0, 1, false}, TriggerCase{1, 0, false}));

TEST_F(MapleTest, AVblankDuringATransferDoesNotStartAnother) {
    putList(kScan);
    write(kMdtsel, 1);
    write(kMden, 1);
    maple.onVblank();
    const Cycles end = scheduler.next();
    // Wipes the first answer, so that a second run of the list during the transfer would show up
    // as a new 0xFFFFFFFF.
    bus.write32(receiveBuffer(0), 0);
    maple.onVblank();
    EXPECT_EQ(bus.read32(receiveBuffer(0)), 0u);
    EXPECT_EQ(scheduler.next(), end) << "the end stays where it was";
    scheduler.advanceTo(end);
    maple.onVblank();
    EXPECT_EQ(bus.read32(receiveBuffer(0)), kNoDevice) << "the next vblank runs the list again";
}

// No entry written here carries bit 31, so the walk must stop by a limit of its own; without one,
// the start might not return or MDST might stay at 1.
TEST_F(MapleTest, AListWithoutItsLastBitStillEnds) {
    // Descriptors of the NOP pattern (7) only, none marked last.
    for (std::uint32_t i = 0; i < 0x1000; ++i) bus.write32(kList + 4 * i, 0x00000700u);
    write(kMdstar, kList);
    write(kMden, 1);
    write(kMdst, 1);
    EXPECT_EQ(status(), 1u);
    scheduler.advanceTo(scheduler.next());
    EXPECT_EQ(status(), 0u);
}

TEST(MapleFrameTest, AddressesNameAPortAndAUnit) {
    struct Case {
        unsigned port, unit;
        std::uint8_t address;
    };
    for (const Case& c : {Case{0, 0, 0x20}, Case{0, 1, 0x01}, Case{0, 5, 0x10}, Case{2, 2, 0x82}, Case{3, 0, 0xE0}}) {
        EXPECT_EQ(maple::address(c.port, c.unit), c.address) << c.port << "/" << c.unit;
        EXPECT_EQ(maple::unitOf(c.address), c.unit) << c.port << "/" << c.unit;
    }
    // Bit 5 decides: 0x21 also has slot bit 0 set, yet it means unit 0 and not unit 1.
    EXPECT_EQ(maple::unitOf(0x21), 0u) << "a main unit's address with its slot bits";
    // With no unit bit set, the result is kUnits, one past the last valid unit, so callers must
    // check for it before indexing.
    EXPECT_EQ(maple::unitOf(0x40), maple::kUnits) << "port B's host: no unit";
}

TEST(MapleFrameTest, TheHeaderHoldsCommandAddressesAndLength) {
    MapleFrame frame;
    frame.command = maple::kDataTransfer;
    frame.recipient = 0x40;
    frame.sender = 0x61;
    frame.payload = {1, 2, 3};
    // Reads from the top byte down as length 3, sender 0x61, recipient 0x40, command 8. The length
    // comes from the payload's size.
    EXPECT_EQ(frame.header(), 0x03614008u);
    const MapleFrame back = MapleFrame::fromHeader(0x03614008u);
    EXPECT_EQ(back.command, frame.command);
    EXPECT_EQ(back.recipient, frame.recipient);
    EXPECT_EQ(back.sender, frame.sender);
    // fromHeader leaves the payload empty although the header says 3 words; the caller has to
    // fetch those itself.
    EXPECT_TRUE(back.payload.empty());
}

TEST(MapleFrameTest, BytesPackIntoLittleEndianWords) {
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5};
    EXPECT_EQ(packBytes(bytes), (std::vector<std::uint32_t>{0x04030201u, 0x00000005u}));
    // Packing fills the last word with zeros and keeps no byte count, so five bytes come back as
    // eight.
    EXPECT_EQ(unpackWords(std::vector<std::uint32_t>{0x04030201u, 0x00000005u}),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 0, 0, 0}));
    EXPECT_TRUE(packBytes({}).empty());
}

} // namespace
} // namespace dm::dreamcast
