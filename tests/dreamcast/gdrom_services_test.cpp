// The boot ROM's GD-ROM services driven as KallistiOS's cdrom.c drives them
// (its init sequence, the TOC, PIO and DMA reads, abort), and as games'
// stream reads do, against a GD-ROM held in memory.
#include "dreamcast/gdrom/gdrom_services.hpp"

#include "gdrom_test_disc.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace dm::dreamcast {
namespace {

using test::kPrimaryVolumeFad;
using test::MemoryDisc;

// Calls GdromServices the way a program calls the boot ROM: arguments in registers and RAM, the
// result in r0, and pc showing whether control returns or goes to a callback. A command is queued
// by kSend, worked on by kExec and asked after by kCheck, which fills a four-word block; a DMA
// also needs the scheduler moved on to its end event. Streams stay open between transfers, and
// KosStream plays a driver on top of GdromHarness to count callbacks. Parameters, block and data
// have fixed places in RAM, so a later call may overwrite an earlier result.
constexpr std::uint32_t kReturnAddress = 0x8C0100A0u;
// 256 bytes lie between here and kBlock, more than the four words of the longest parameter list.
// kDriveStatus is given this address for its two result words, so they must be read before the
// next parameters are put.
constexpr std::uint32_t kParams = 0x8C200000u;
constexpr std::uint32_t kBlock = 0x8C200100u;
constexpr std::uint32_t kBuffer = 0x8C300000u;
constexpr std::uint32_t kOutsideRam = 0x04000000u; // texture memory
// Selector for r6; a 0 there picks the GD-ROM functions listed below.
constexpr std::uint32_t kMisc = 0xFFFFFFFFu;

// Function numbers, passed in r7.
enum Function : std::uint32_t {
    kSend = 0, kCheck = 1, kExec = 2, kInit = 3, kDriveStatus = 4, kDmaEnd = 5, kDmaTransfer = 6, kDmaCheck = 7,
    kAbort = 8, kReset = 9, kSectorMode = 10, kPioCallback = 11, kPioTransfer = 12, kPioCheck = 13,
};
// Command codes, passed in r4 of a kSend.
enum Command : std::uint32_t {
    kPioRead = 16, kDmaRead = 17, kGetToc2 = 19, kPlay = 20, kPlaySectors = 21, kPause = 22, kRelease = 23, kCmdInit = 24, kSeek = 27, kDmaStream = 28, kStop = 33,
    kGetScd = 34, kGetSession = 35, kReqStat = 36, kPioStream = 37, kGetVersion = 40,
};
// Results of kCheck. kNotFound is also what a finished request gives once its end has been
// reported.
enum Status : std::int32_t { kFailed = -1, kNotFound = 0, kProcessing = 1, kCompleted = 2, kStreaming = 3 };

struct Block {
    // Words 0 and 1 give the reason for a failure, word 2 the bytes moved, and word 3 is 1 while a
    // DMA read waits for its interrupt.
    std::uint32_t words[4];
    // Four words of one type leave no padding, so comparing the bytes is the same as comparing the
    // words.
    bool operator==(const Block& other) const { return std::memcmp(words, other.words, sizeof words) == 0; }
};

/// The machine around the services: the CPU's registers, RAM, the clock,
/// and a count of GD-DMA end events.
class GdromHarness {
public:
    // services is built from scheduler and a callback that counts in dmaEnds, which is why it is
    // declared after both.
    explicit GdromHarness(const Disc& disc, GdromTiming timing = {})
        : services(disc, scheduler, [this] { ++dmaEnds; }, timing) {}

    // Fills the registers a caller would set and serves one call. pc starts at a value that is
    // neither the return address nor a callback, so where it stands afterwards shows how the
    // service left. r0 is read as signed because failures are -1.
    std::int32_t call(std::uint32_t function, std::uint32_t r4 = 0, std::uint32_t r5 = 0, std::uint32_t selector = 0) {
        s.r[4] = r4;
        s.r[5] = r5;
        s.r[6] = selector;
        s.r[7] = function;
        s.pr = kReturnAddress;
        s.pc = 0x8C001000u;
        services.serve(s, bus);
        return static_cast<std::int32_t>(s.r[0]);
    }
    void put(std::uint32_t address, std::vector<std::uint32_t> words) {
        for (std::size_t i = 0; i < words.size(); ++i) bus.write32(address + static_cast<std::uint32_t>(4 * i), words[i]);
    }
    std::uint32_t word(std::uint32_t address) { return bus.read32(address); }

    // Returns the request's id, above 0, or 0 when the queue is full. A command without parameters
    // passes a null pointer and leaves kParams as it was.
    std::int32_t send(std::uint32_t command, std::vector<std::uint32_t> params = {}) {
        if (params.empty()) return call(kSend, command, 0);
        put(kParams, params);
        return call(kSend, command, kParams);
    }
    // Each check is given the same block, so block() speaks for the latest one. kDmaCheck and
    // kPioCheck are pointed at kBlock too and put the bytes left in its first word.
    std::int32_t check(std::int32_t id) { return call(kCheck, static_cast<std::uint32_t>(id), kBlock); }
    Block block() { return {{word(kBlock), word(kBlock + 4), word(kBlock + 8), word(kBlock + 12)}}; }
    /// cdrom_exec_cmd: send, then exec server and check until the request
    /// is no longer processing.
    std::int32_t execute(std::uint32_t command, std::vector<std::uint32_t> params = {}) {
        // The clock is not moved here, so a request that waits for a DMA end uses up the ten tries
        // and comes back as kProcessing. kStreaming ends the loop like any other status.
        const std::int32_t id = send(command, std::move(params));
        EXPECT_GT(id, 0);
        for (int tries = 0; tries < 10; ++tries) {
            call(kExec);
            const std::int32_t status = check(id);
            if (status != kProcessing) return status;
        }
        return kProcessing;
    }
    // Needs a queued event: with none, next() is kNever and the clock would be sent there.
    void runClock() { scheduler.advanceTo(scheduler.next()); }
    bool ramEquals(std::uint32_t address, const MemoryDisc::Sector& sector, std::size_t from = 0, std::size_t size = 2048) {
        // A negative offset means the range is not in main RAM, and the test below stops before it
        // is added to the RAM pointer. `from` + `size` must stay within the sector.
        const std::int64_t offset = zr::sh4::Sh4Bus::ramOffset(address, static_cast<std::uint32_t>(size));
        return offset >= 0 && std::memcmp(bus.ram() + offset, sector.data() + from, size) == 0;
    }

    Scheduler scheduler;
    zr::sh4::Sh4State s;
    zr::sh4::Sh4Bus bus;
    int dmaEnds = 0;
    GdromServices services;
};

/// A GD-ROM with an ISO 9660 primary volume descriptor where it belongs and
/// a recognisable sector after it.
MemoryDisc isoDisc() {
    MemoryDisc disc;
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and C, D, 0 and 1 are all hex digits. The length 7 covers the type byte, CD001 and the
    // version byte.
    disc.put(kPrimaryVolumeFad, std::string("\x01" "CD001\x01", 7), 0x10);
    disc.put(kPrimaryVolumeFad + 1, std::string("\xFF" "CD001\x01", 7), 0x80);
    return disc;
}

TEST(GdromServicesTest, KosInitSequence) {
    const MemoryDisc disc = isoDisc();
    GdromHarness h(disc);
    h.call(kInit);
    EXPECT_EQ(h.s.pc, kReturnAddress);
    // cdrom_reinit: the init command, then the sector mode for the disc type.
    EXPECT_EQ(h.execute(kCmdInit), kCompleted);
    EXPECT_EQ(h.block(), (Block{{0, 0, 0, 0}}));
    EXPECT_EQ(h.call(kDriveStatus, kParams), 0);
    EXPECT_EQ(h.word(kParams), 1u);        // paused
    EXPECT_EQ(h.word(kParams + 4), 0x80u); // GD-ROM
    h.put(kParams, {0, 0x2000, 1024, 2048});
    EXPECT_EQ(h.call(kSectorMode, kParams), 0);
    // A first word of 1 asks for the mode instead of setting it. The other words are zeroed, so
    // the 1024 and 2048 found below can only come from the service.
    h.put(kParams, {1, 0, 0, 0});
    EXPECT_EQ(h.call(kSectorMode, kParams), 0);
    EXPECT_EQ(h.word(kParams + 8), 1024u);
    EXPECT_EQ(h.word(kParams + 12), 2048u);
}

TEST(GdromServicesTest, ReadsTheTocOfBothAreasInTheConsolesFormat) {
    const MemoryDisc disc = isoDisc();
    GdromHarness h(disc);
    h.call(kInit);
    EXPECT_EQ(h.execute(kGetToc2, {0, kBuffer}), kCompleted);
    EXPECT_EQ(h.word(kBuffer), 0x41000000u | 150);
    EXPECT_EQ(h.word(kBuffer + 4), 0x01000000u | 600);
    // Track 3 belongs to the other area, so its slot is unused here; the second read fills it in
    // the same buffer.
    EXPECT_EQ(h.word(kBuffer + 8), 0xFFFFFFFFu);
    EXPECT_EQ(h.word(kBuffer + 99 * 4), 0x41010000u);
    EXPECT_EQ(h.word(kBuffer + 100 * 4), 0x01020000u);
    EXPECT_EQ(h.execute(kGetToc2, {1, kBuffer}), kCompleted);
    EXPECT_EQ(h.word(kBuffer + 8), 0x41000000u | 45150);
    EXPECT_EQ(h.word(kBuffer + 99 * 4), 0x41030000u);
    EXPECT_EQ(h.word(kBuffer + 101 * 4), 0x41000000u | disc.toc().leadOutFad);
}

TEST(GdromServicesTest, TheHighDensityTocOfACdEndsWithoutAResult) {
    DiscToc cd;
    cd.tracks = {{1, 150, 1000, true}};
    cd.leadOutFad = 1150;
    const MemoryDisc disc(cd);
    GdromHarness h(disc);
    // The marker shows that asking for an area the disc does not have leaves the buffer alone. The
    // request ends as kNotFound, not as kFailed.
    h.put(kBuffer, {0x12345678});
    EXPECT_EQ(h.execute(kGetToc2, {1, kBuffer}), kNotFound);
    EXPECT_EQ(h.word(kBuffer), 0x12345678u);
}

TEST(GdromServicesTest, PioReadOfThePrimaryVolumeDescriptor) {
    const MemoryDisc disc = isoDisc();
    GdromHarness h(disc);
    h.call(kInit);
    // Through the uncached mirror, as a program may pass it.
    const std::uint32_t buffer = kBuffer | 0x20000000u;
    // 0xAC300000 and 0x8C300000 name the same RAM, so the checks below can look through kBuffer.
    // PIO finishes within the exec calls, so the clock need not move and no end event is raised.
    EXPECT_EQ(h.execute(kPioRead, {kPrimaryVolumeFad, 2, buffer, 0}), kCompleted);
    EXPECT_EQ(h.block(), (Block{{0, 0, 4096, 0}}));
    EXPECT_TRUE(h.ramEquals(kBuffer, disc.sector(kPrimaryVolumeFad)));
    EXPECT_TRUE(h.ramEquals(kBuffer + 2048, disc.sector(kPrimaryVolumeFad + 1)));
    EXPECT_EQ(h.dmaEnds, 0);
}

/// cdrom_read_sectors_dma_irq: the request processes until the GD-DMA end
/// event, whose handler runs the exec server and checks it.
TEST(GdromServicesTest, DmaReadEndsWithTheGdDmaEvent) {
    const MemoryDisc disc = isoDisc();
    // A seek of 1000 and 50 a sector put the end of a two-sector read at cycle 1100, as the clock
    // still stands at 0.
    const GdromTiming timing{1000, 50};
    GdromHarness h(disc, timing);
    h.call(kInit);
    // The mask leaves the physical address 0x0C300000, which the service takes as well as a
    // program's address.
    const std::int32_t id = h.send(kDmaRead, {kPrimaryVolumeFad, 2, kBuffer & 0x1FFFFFFFu, 0});
    h.call(kExec);
    EXPECT_EQ(h.check(id), kProcessing);
    EXPECT_EQ(h.block(), (Block{{0, 0, 0, 1}})); // waiting for the interrupt
    EXPECT_EQ(h.scheduler.next(), timing.seek + 2 * timing.perSector);
    EXPECT_EQ(h.dmaEnds, 0);
    h.runClock();
    EXPECT_EQ(h.dmaEnds, 1);
    h.call(kExec);
    EXPECT_EQ(h.check(id), kCompleted);
    EXPECT_EQ(h.block(), (Block{{0, 0, 4096, 0}}));
    EXPECT_EQ(h.check(id), kNotFound); // reported once
    EXPECT_TRUE(h.ramEquals(kBuffer, disc.sector(kPrimaryVolumeFad)));
    EXPECT_TRUE(h.ramEquals(kBuffer + 2048, disc.sector(kPrimaryVolumeFad + 1)));
}

TEST(GdromServicesTest, FailedReadsSayWhyAndWriteNothing) {
    struct Case {
        const char* name;
        std::uint32_t command;
        std::uint32_t fad;
        std::uint32_t count;
        std::uint32_t buffer;
        Block block;
    };
    const MemoryDisc disc = isoDisc();
    const std::uint32_t end = disc.toc().leadOutFad;
    const Block outOfRange{{5, 0x21, 0, 0}};
    const Block badBuffer{{5, 0x24, 0, 0}};
    // Where both range and buffer are wrong, the range is what gets reported: 0x20000000 sectors
    // of 2048 bytes are 2^40 bytes, whose low 32 bits are zero, so a 32-bit size would look empty.
    // At 0x8CFFF800 one sector still fits before RAM ends at 0x8D000000, and the second makes the
    // read fail. FAD 30000 lies above the low area's lead-out at 2100 and below track 3 at 45150.
    const Case cases[] = {
        {"past the lead-out", kPioRead, end, 1, kBuffer, outOfRange},
        {"across the lead-out", kDmaRead, end - 1, 2, kBuffer, outOfRange},
        {"between the areas", kPioRead, 30000, 1, kBuffer, outOfRange},
        {"before the first track", kDmaRead, 0, 1, kBuffer, outOfRange},
        {"into texture memory", kDmaRead, kPrimaryVolumeFad, 1, kOutsideRam, badBuffer},
        {"past the end of RAM", kPioRead, kPrimaryVolumeFad, 2, 0x8CFFF800u, badBuffer},
        {"more than RAM holds", kPioRead, kHighDensityStartFad, 0x20000000u, kBuffer, outOfRange},
    };
    // A new machine for each case, so that no event or error left by one reaches the next.
    for (const Case& c : cases) {
        GdromHarness h(disc);
        h.put(kBuffer, {0xAAAAAAAAu});
        EXPECT_EQ(h.execute(c.command, {c.fad, c.count, c.buffer, 0}), kFailed) << c.name;
        EXPECT_EQ(h.block(), c.block) << c.name;
        EXPECT_EQ(h.word(kBuffer), 0xAAAAAAAAu) << c.name;
        // A refused DMA read must not queue its end event, or the program would get an interrupt
        // for data that never came.
        EXPECT_EQ(h.scheduler.next(), kNever) << c.name;
        EXPECT_EQ(h.dmaEnds, 0) << c.name;
    }
}

TEST(GdromServicesTest, AbortEndsARequestWithoutItsEvent) {
    const MemoryDisc disc = isoDisc();
    GdromHarness h(disc);
    h.call(kInit);
    const std::int32_t id = h.send(kDmaRead, {kPrimaryVolumeFad, 1, kBuffer, 0});
    h.call(kExec);
    // The abort withdraws the queued end event and forgets the request, so the check below finds
    // nothing and a second abort fails.
    EXPECT_EQ(h.call(kAbort, static_cast<std::uint32_t>(id)), 0);
    EXPECT_EQ(h.scheduler.next(), kNever);
    EXPECT_EQ(h.check(id), kNotFound);
    EXPECT_EQ(h.call(kAbort, static_cast<std::uint32_t>(id)), -1);
    // A finished request cannot be aborted, and the drive takes the next.
    EXPECT_EQ(h.execute(kSeek, {kPrimaryVolumeFad}), kCompleted);
    // Finished by the exec pass but not yet checked: the abort is refused and the result is still
    // there to be fetched.
    const std::int32_t done = h.send(kStop);
    h.call(kExec);
    EXPECT_EQ(h.call(kAbort, static_cast<std::uint32_t>(done)), -1);
    EXPECT_EQ(h.check(done), kCompleted);
}

TEST(GdromServicesTest, RequestsRunOneAtATimeInTheOrderSent) {
    const MemoryDisc disc = isoDisc();
    GdromHarness h(disc);
    h.call(kInit);
    const std::int32_t first = h.send(kSeek, {kPrimaryVolumeFad});
    const std::int32_t second = h.send(kStop);
    // Ids start at 1 on a new machine, which keeps 0 free to mean a refused send.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // One exec pass finishes only the request at the head of the queue; the second has to wait for
    // the next pass, whichever is checked first.
    h.call(kExec);
    EXPECT_EQ(h.check(second), kProcessing);
    EXPECT_EQ(h.check(first), kCompleted);
    h.call(kExec);
    EXPECT_EQ(h.check(second), kCompleted);
    h.call(kDriveStatus, kParams);
    EXPECT_EQ(h.word(kParams), 2u); // standby after stop
    EXPECT_EQ(h.check(99), kNotFound);
    EXPECT_EQ(h.block(), (Block{{0, 0, 0, 0}}));
    // A full queue refuses with 0; reset empties it.
    for (std::size_t i = 0; i < GdromRequests::kCapacity; ++i) EXPECT_GT(h.send(kStop), 0);
    EXPECT_EQ(h.send(kStop), 0);
    h.call(kReset);
    EXPECT_GT(h.send(kStop), 0);
}

TEST(GdromServicesTest, WithoutADiscCommandsFailAsNotReady) {
    const NoDisc disc;
    GdromHarness h(disc);
    h.call(kInit);
    EXPECT_EQ(h.call(kDriveStatus, kParams), 0);
    EXPECT_EQ(h.word(kParams), 7u);
    EXPECT_EQ(h.word(kParams + 4), 0u);
    // One parameter list serves all three commands because the missing disc is reported ahead of
    // bad parameters: read by kPioRead, these words would be FAD 0 and a huge count.
    for (std::uint32_t command : {kCmdInit, kGetToc2, kPioRead}) {
        EXPECT_EQ(h.execute(command, {0, kBuffer, 0, 0}), kFailed) << command;
        EXPECT_EQ(h.block(), (Block{{2, 0x3A, 0, 0}})) << command;
    }
}

TEST(GdromServicesTest, InformationCommands) {
    const MemoryDisc disc = isoDisc();
    GdromHarness h(disc);
    h.call(kInit);
    EXPECT_EQ(h.execute(kGetSession, {2, kBuffer}), kCompleted);
    EXPECT_EQ(h.word(kBuffer), 0x00030001u); // paused, 0, track 3, then FAD 45150 (0x00B05E) big-endian
    // The six bytes are 01 00 03 00 B0 5E in memory, so a little-endian read of the last two gives
    // 0x5EB0.
    EXPECT_EQ(h.bus.read16(kBuffer + 4), 0x5EB0u);
    EXPECT_EQ(h.execute(kGetVersion, {kBuffer}), kCompleted);
    // Compares 27 characters and a closing byte of 2. The mask turns kBuffer into its offset from
    // the start of RAM.
    EXPECT_EQ(std::memcmp(h.bus.ram() + (kBuffer & 0xFFFFFF), "GDC Version 1.10 1999-03-31\x02", 28), 0);
    EXPECT_EQ(h.execute(kGetScd, {2, 24, kBuffer, 0}), kFailed); // the media catalogue is not kept
    EXPECT_EQ(h.block(), (Block{{5, 0x20, 0, 0}}));
}

TEST(GdromServicesTest, PlayCommandsDriveTheAudioAndTheStatus) {
    MemoryDisc disc = isoDisc();
    disc.putAudio(600, 1000, -1000);
    GdromHarness h(disc);
    h.call(kInit);
    // The answer goes to kParams, which the next command with parameters writes anew.
    const auto driveStatus = [&h] {
        h.call(kDriveStatus, kParams);
        return h.word(kParams);
    };
    // Takes a single stereo pair, so each call moves a running play on by one of the 588 pairs in
    // a sector. Sound is drawn through fill(), so the scheduler's clock plays no part here.
    const auto firstSample = [&h] {
        std::int16_t out[2] = {};
        h.services.audio().fill(out, 1);
        return out[0];
    };
    // Tracks 1 to 3 play from the start of 1: its data is silent.
    EXPECT_EQ(h.execute(kPlay, {1, 3, 4, 0}), kCompleted);
    EXPECT_EQ(driveStatus(), 3u);
    EXPECT_EQ(h.services.audio().position(), 150u);
    // Starting the play uses up none of the four repeats.
    EXPECT_EQ(h.services.audio().repeatsLeft(), 4u);
    EXPECT_EQ(h.execute(kPlay, {2, 2, 0, 0}), kCompleted);
    EXPECT_EQ(firstSample(), 1000);
    // The four parameters are addresses of result words: the drive's state, the track and, in the
    // low 24 bits of the third, the FAD. One pair taken from sector 600 leaves the place at 600.
    EXPECT_EQ(h.execute(kReqStat, {kBuffer, kBuffer + 4, kBuffer + 8, kBuffer + 12}), kCompleted);
    EXPECT_EQ(h.word(kBuffer), 3u);
    EXPECT_EQ(h.word(kBuffer + 4), 2u);
    EXPECT_EQ(h.word(kBuffer + 8) & 0x00FFFFFFu, 600u);
    EXPECT_EQ(h.execute(kPause), kCompleted);
    EXPECT_EQ(driveStatus(), 1u);
    EXPECT_EQ(firstSample(), 0);
    EXPECT_EQ(h.execute(kRelease), kCompleted);
    EXPECT_EQ(driveStatus(), 3u);
    EXPECT_EQ(firstSample(), 1000);
    // Sectors: a FAD range.
    EXPECT_EQ(h.execute(kPlaySectors, {600, 601, 0, 0}), kCompleted);
    EXPECT_EQ(driveStatus(), 3u);
    // A data read takes the head away from the music.
    EXPECT_EQ(h.execute(kPioRead, {kPrimaryVolumeFad, 1, kBuffer, 0}), kCompleted);
    EXPECT_EQ(driveStatus(), 1u);
    EXPECT_EQ(firstSample(), 0);
    // Music is started again so that the stop is seen to act on a running play, and to end in
    // standby (2) rather than pause (1).
    EXPECT_EQ(h.execute(kPlay, {2, 2, 0, 0}), kCompleted);
    EXPECT_EQ(h.execute(kStop), kCompleted);
    EXPECT_EQ(driveStatus(), 2u);
}

TEST(GdromServicesTest, TheSubcodeSaysWhereThePlayIs) {
    MemoryDisc disc = isoDisc();
    GdromHarness h(disc);
    h.call(kInit);
    // Asks for form 1 in 14 bytes: a four-byte header with the audio status at index 1 and the
    // length after it, then the place of the play.
    const auto qData = [&h] {
        EXPECT_EQ(h.execute(kGetScd, {1, 14, kBuffer, 0}), kCompleted);
        std::vector<int> bytes;
        for (std::uint32_t i = 0; i < 14; ++i) bytes.push_back(h.bus.read8(kBuffer + i));
        return bytes;
    };
    // Nothing played yet: no audio status, the drive's place (the data track's start after init).
    EXPECT_EQ(qData()[1], 0x15);
    EXPECT_EQ(h.execute(kPlaySectors, {600, 602, 0, 0}), kCompleted);
    // 600 pairs are 588 + 12, so the first fill leaves the play 12 pairs into its second sector.
    // The fill after the release makes 1200 in all, more than the 1176 pairs of the two sectors,
    // and so reaches the end.
    std::int16_t out[2 * 600] = {};
    // In the answer below, bytes 7 to 9 count one sector since the start of the track, and the
    // last three hold 0x000259, which is 601.
    h.services.audio().fill(out, 600); // one sector and a bit
    // Playing track 2 (audio: control 0, ADR 1), one sector in, at FAD 601.
    EXPECT_EQ(qData(), (std::vector<int>{0, 0x11, 0, 14, 0x01, 2, 1, 0, 0, 1, 0, 0, 0x02, 0x59}));
    EXPECT_EQ(h.execute(kPause), kCompleted);
    EXPECT_EQ(qData()[1], 0x12);
    EXPECT_EQ(h.execute(kRelease), kCompleted);
    h.services.audio().fill(out, 600);
    EXPECT_EQ(qData()[1], 0x13); // the play reached its end
    // The raw form: its header, then the Q channel in bit 6 of each byte.
    EXPECT_EQ(h.execute(kGetScd, {0, 100, kBuffer, 0}), kCompleted);
    // The ended play still reports its last sector, 601 = 8 * 75 + 1 frames, and not the exclusive
    // end 602. The length of 100 is made up of 4 header bytes and 96 of subcode.
    EXPECT_EQ(h.bus.read8(kBuffer + 1), 0x13);
    EXPECT_EQ(h.bus.read8(kBuffer + 3), 100);
    int q[12] = {};
    // Each of the 96 bytes carries one bit of Q, highest bit first, which makes 12 bytes in all.
    // Byte 9, for example, sets 0x80 >> 1 = 0x40 in q[1].
    for (std::uint32_t i = 0; i < 96; ++i) {
        const std::uint8_t byte = h.bus.read8(kBuffer + 4 + i);
        // The other seven channels have to be zero.
        EXPECT_EQ(byte & ~0x40, 0) << i;
        if (byte & 0x40) q[i / 8] |= 0x80 >> (i % 8);
    }
    // Track 2, index 1, 1 frame in; on the disc 601 = 00:08:01 (BCD).
    EXPECT_EQ((std::vector<int>(q, q + 10)), (std::vector<int>{0x01, 0x02, 0x01, 0, 0, 0x01, 0, 0x00, 0x08, 0x01}));
    // The last two bytes are the Q channel's check code; the test asks only that they are not both
    // zero.
    EXPECT_NE(q[10] << 8 | q[11], 0);
}

TEST(GdromServicesTest, PlayOutsideTheDiscFails) {
    const MemoryDisc disc = isoDisc();
    GdromHarness h(disc);
    h.call(kInit);
    // The disc has no track 4, and a play from 3 to 1 runs backwards.
    for (const std::vector<std::uint32_t>& params : {std::vector<std::uint32_t>{4, 4, 0, 0}, {3, 1, 0, 0}}) {
        EXPECT_EQ(h.execute(kPlay, params), kFailed);
        EXPECT_EQ(h.block(), (Block{{5, 0x21, 0, 0}}));
    }
    // A sector range has to run forwards and start on the disc: the first track begins at 150, so
    // 100 is outside.
    for (const std::vector<std::uint32_t>& params : {std::vector<std::uint32_t>{601, 600, 0, 0}, {100, 200, 0, 0}}) {
        EXPECT_EQ(h.execute(kPlaySectors, params), kFailed);
    }
    // A refused play leaves the drive paused.
    h.call(kDriveStatus, kParams);
    EXPECT_EQ(h.word(kParams), 1u);
}

TEST(GdromServicesTest, DmaStreamTransfersAnySizeAndCallsBack) {
    const MemoryDisc disc = isoDisc();
    GdromHarness h(disc);
    h.call(kInit);
    const std::int32_t id = h.send(kDmaStream, {kPrimaryVolumeFad, 2});
    h.call(kExec);
    EXPECT_EQ(h.check(id), kStreaming);
    // The words are an address and a count of bytes, not sectors: 3000 ends inside the second
    // sector.
    h.put(kParams, {kBuffer, 3000});
    EXPECT_EQ(h.call(kDmaTransfer, static_cast<std::uint32_t>(id), kParams), 0);
    EXPECT_EQ(h.call(kDmaTransfer, static_cast<std::uint32_t>(id), kParams), -1); // one at a time
    EXPECT_EQ(h.call(kDmaCheck, static_cast<std::uint32_t>(id), kBlock), 1);
    h.runClock();
    EXPECT_EQ(h.dmaEnds, 1);
    EXPECT_EQ(h.call(kDmaCheck, static_cast<std::uint32_t>(id), kBlock), 0);
    // The count is what the whole stream still holds, not what the transfer lacks.
    EXPECT_EQ(h.word(kBlock), 4096u - 3000u);
    // The program's DMA end handler hands over to its stream callback.
    EXPECT_EQ(h.call(kDmaEnd, 0x8C0F0000u, 7), 0);
    // The service jumps to the callback rather than calling it: r4 holds the callback's argument
    // and pr is still the caller's, so the callback returns straight to the program.
    EXPECT_EQ(h.s.pc, 0x8C0F0000u);
    EXPECT_EQ(h.s.r[4], 7u);
    EXPECT_EQ(h.s.pr, kReturnAddress);
    h.call(kDmaEnd, 0x8C0F0000u, 7);
    EXPECT_EQ(h.s.pc, kReturnAddress); // no transfer ended since
    // Only 1096 bytes are left. Too large a request is refused whole and costs the stream nothing,
    // as the exact rest is accepted right after it.
    h.put(kParams, {kBuffer + 3000, 5000});
    EXPECT_EQ(h.call(kDmaTransfer, static_cast<std::uint32_t>(id), kParams), -1); // more than is left
    h.put(kParams, {kBuffer + 3000, 4096 - 3000});
    EXPECT_EQ(h.call(kDmaTransfer, static_cast<std::uint32_t>(id), kParams), 0);
    h.runClock();
    // The stream ends at the exec server's next pass after its last data.
    EXPECT_EQ(h.check(id), kStreaming);
    EXPECT_EQ(h.call(kDmaCheck, static_cast<std::uint32_t>(id), kBlock), 0);
    EXPECT_EQ(h.word(kBlock), 0u);
    h.call(kExec);
    EXPECT_EQ(h.check(id), kCompleted);
    EXPECT_EQ(h.block(), (Block{{0, 0, 4096, 0}}));
    EXPECT_TRUE(h.ramEquals(kBuffer, disc.sector(kPrimaryVolumeFad)));
    EXPECT_TRUE(h.ramEquals(kBuffer + 2048, disc.sector(kPrimaryVolumeFad + 1)));
}

TEST(GdromServicesTest, PioStreamTransfersAtTheExecServer) {
    const MemoryDisc disc = isoDisc();
    GdromHarness h(disc);
    h.call(kInit);
    // A PIO callback is registered once and used by later exec passes, whereas a DMA callback is
    // handed over anew at each end. The 9 is the argument it will find in r4.
    h.call(kPioCallback, 0x8C0E0000u, 9);
    const std::int32_t id = h.send(kPioStream, {kPrimaryVolumeFad, 1});
    h.call(kExec);
    h.put(kParams, {kBuffer, 1000});
    EXPECT_EQ(h.call(kPioTransfer, static_cast<std::uint32_t>(id), kParams), 0);
    // Accepting a PIO transfer only notes it: the check answers 1 until an exec pass has moved the
    // data.
    EXPECT_EQ(h.call(kPioCheck, static_cast<std::uint32_t>(id), kBlock), 1);
    // This pass moves the 1000 bytes and, with 1048 still to come, leaves through the callback
    // instead of returning.
    h.call(kExec);
    EXPECT_EQ(h.s.pc, 0x8C0E0000u);
    EXPECT_EQ(h.s.r[4], 9u);
    EXPECT_EQ(h.call(kPioCheck, static_cast<std::uint32_t>(id), kBlock), 0);
    EXPECT_EQ(h.word(kBlock), 1048u);
    EXPECT_EQ(h.check(id), kStreaming);
    // The block counts the bytes moved so far, while kPioCheck counts those left.
    EXPECT_EQ(h.block().words[2], 1000u);
    h.put(kParams, {kBuffer + 1000, 1048});
    EXPECT_EQ(h.call(kPioTransfer, static_cast<std::uint32_t>(id), kParams), 0);
    h.call(kExec);
    EXPECT_EQ(h.s.pc, kReturnAddress); // no callback after the last transfer
    EXPECT_EQ(h.check(id), kStreaming);
    EXPECT_EQ(h.call(kPioCheck, static_cast<std::uint32_t>(id), kBlock), 0);
    EXPECT_EQ(h.word(kBlock), 0u);
    // The stream is drained but still open, so the request is turned down; the exec pass after it
    // closes the stream.
    h.put(kParams, {kBuffer + 2048, 2});
    EXPECT_EQ(h.call(kPioTransfer, static_cast<std::uint32_t>(id), kParams), -1); // nothing left
    h.call(kExec);
    EXPECT_EQ(h.s.pc, kReturnAddress);
    EXPECT_EQ(h.check(id), kCompleted);
    EXPECT_EQ(h.block().words[2], 2048u);
    EXPECT_TRUE(h.ramEquals(kBuffer, disc.sector(kPrimaryVolumeFad)));
    // The check above has reported the end, so the id is no longer known.
    EXPECT_EQ(h.call(kPioCheck, static_cast<std::uint32_t>(id), kBlock), -1);
    EXPECT_EQ(h.dmaEnds, 0);
}

/// KallistiOS's cdrom.c stream functions over the harness, each call as
/// that driver makes it, with blocking transfers. Its callback counts every
/// hand-over to it, and the one call the driver makes itself.
class KosStream {
public:
    // Nothing runs at this address; it only lets call() recognise a hand-over by pc.
    static constexpr std::uint32_t kCallback = 0x8C0F0000u;
    static constexpr std::uint32_t kCallbackArgument = 0x8C0F1000u;

    KosStream(GdromHarness& harness, bool dma) : h_(harness), dma_(dma) {}

    /// cdrom_stream_start: the stream command, run until it streams.
    bool start(std::uint32_t fad, std::uint32_t sectors) {
        handle_ = h_.send(dma_ ? kDmaStream : kPioStream, {fad, sectors});
        for (int tries = 0; tries < 10; ++tries) {
            call(kExec);
            const std::int32_t status = h_.check(handle_);
            if (status != kProcessing) return status == kStreaming;
        }
        return false;
    }
    /// cdrom_stream_set_callback: only a PIO stream's goes to the boot ROM
    /// at once; a DMA stream's goes with each GD-DMA end.
    void setCallback() {
        if (!dma_) call(kPioCallback, kCallback, kCallbackArgument);
    }
    /// cdrom_stream_request, blocking.
    bool request(std::uint32_t address, std::uint32_t bytes) {
        if (handle_ <= 0) return false;
        h_.put(kParams, {address, bytes});
        if (call(dma_ ? kDmaTransfer : kPioTransfer, static_cast<std::uint32_t>(handle_), kParams) < 0) return false;
        if (dma_) {
            // Asleep until the GD-DMA end handler: exec server, check, and
            // the callback handed to function 5 while the stream is on.
            const int ends = h_.dmaEnds;
            // The step must raise exactly one end event, so both a transfer that never ends and
            // one that ends twice fail the request.
            h_.runClock();
            if (h_.dmaEnds != ends + 1) return false;
            // After the last data this pass ends the stream, and the check below takes the one
            // report of kCompleted. The polling loop then sees kNotFound, which is why it counts
            // that as done.
            call(kExec);
            h_.check(handle_);
            call(kDmaEnd, kCallback, kCallbackArgument);
        }
        // cdrom_check_transfer, polled.
        for (int tries = 0; tries < 10; ++tries) {
            call(kExec);
            const std::int32_t status = h_.check(handle_);
            if (status == kFailed) return false;
            if (status == kNotFound || status == kCompleted) {
                handle_ = 0;
                return true;
            }
            std::uint32_t left = 0;
            // A result of 0 means no transfer is under way, though the stream may go on; `left`
            // then tells the end of the data from a gap between two requests.
            if (progress(left) == 0) {
                // The driver's own call for a PIO stream's last transfer,
                // which the boot ROM does not call back after.
                if (!dma_ && left == 0) ++callbacks;
                return true;
            }
        }
        return false;
    }
    /// cdrom_stream_progress.
    std::int32_t progress(std::uint32_t& left) {
        // Cleared first, so a stream that has closed reads as nothing left without asking the
        // service. A DMA stream is in that state after its final request.
        left = 0;
        if (handle_ <= 0) return 0;
        const std::int32_t result = call(dma_ ? kDmaCheck : kPioCheck, static_cast<std::uint32_t>(handle_), kBlock);
        left = h_.word(kBlock);
        return result;
    }
    /// cdrom_stream_stop, not aborting a DMA: a stream still on is aborted.
    bool stop() {
        if (handle_ <= 0) return true;
        for (int tries = 0; tries < 10; ++tries) {
            call(kExec);
            const std::int32_t status = h_.check(handle_);
            if (status == kFailed) return false;
            // The result of the abort is not looked at: a stream that was still on counts as
            // stopped either way. kProcessing falls through to another try.
            if (status == kStreaming) call(kAbort, static_cast<std::uint32_t>(handle_));
            if (status == kNotFound || status == kCompleted || status == kStreaming) {
                handle_ = 0;
                return true;
            }
        }
        return false;
    }

    int callbacks = 0;

private:
    // Stands between the driver and the harness so that a hand-over is counted wherever it
    // happens: a PIO callback comes out of kExec, a DMA one out of kDmaEnd. It also checks that
    // the callback got its argument and would return to the caller.
    std::int32_t call(std::uint32_t function, std::uint32_t r4 = 0, std::uint32_t r5 = 0) {
        const std::int32_t result = h_.call(function, r4, r5);
        if (h_.s.pc == kCallback) {
            EXPECT_EQ(h_.s.r[4], kCallbackArgument);
            EXPECT_EQ(h_.s.pr, kReturnAddress);
            ++callbacks;
        }
        return result;
    }

    GdromHarness& h_;
    bool dma_;
    // The id of the open stream. At 0 there is none, and request() then fails, progress() reports
    // nothing left and stop() succeeds, all without a call.
    std::int32_t handle_ = 0;
};

/// KallistiOS's cd-stream-test: a stream read in two blocking transfers of
/// half its size each, the callback running once per transfer.
TEST(GdromServicesTest, KosStreamCallsBackOncePerTransfer) {
    struct Case {
        const char* name;
        bool dma;
        std::uint32_t sectors;
    };
    const Case cases[] = {
        {"DMA, eight sectors", true, 8},
        {"PIO, eight sectors", false, 8},
        {"DMA, one sector", true, 1},
        {"PIO, one sector", false, 1},
    };
    MemoryDisc disc;
    for (std::uint32_t i = 0; i < 8; ++i) {
        // Each sector gets its own text and its own byte value, 0 to 119 in steps of 17, so
        // swapped or repeated sectors show up in the comparison.
        disc.put(kPrimaryVolumeFad + i, "sector " + std::to_string(i), static_cast<std::uint8_t>(17 * i));
    }
    for (const Case& c : cases) {
        GdromHarness h(disc);
        h.call(kInit);
        KosStream stream(h, c.dma);
        // Eight sectors make halves of 8192 bytes, but one sector makes halves of 1024, so a
        // transfer may also end in the middle of a sector.
        const std::uint32_t half = c.sectors * 2048 / 2;
        ASSERT_TRUE(stream.start(kPrimaryVolumeFad, c.sectors)) << c.name;
        stream.setCallback();
        std::uint32_t left = 0;
        EXPECT_TRUE(stream.request(kBuffer, half)) << c.name;
        EXPECT_EQ(stream.progress(left), 0) << c.name;
        EXPECT_EQ(left, half) << c.name;
        EXPECT_TRUE(stream.request(kBuffer + half, half)) << c.name;
        // By now a DMA stream has closed and progress() answers by itself. A PIO stream is still
        // open, and it is the exec pass in stop() that ends it.
        EXPECT_EQ(stream.progress(left), 0) << c.name;
        EXPECT_EQ(left, 0u) << c.name;
        EXPECT_TRUE(stream.stop()) << c.name;
        // For DMA both calls come from the service. For PIO the first does and the second is the
        // driver's own, after the last transfer.
        EXPECT_EQ(stream.callbacks, 2) << c.name;
        EXPECT_EQ(h.dmaEnds, c.dma ? 2 : 0) << c.name;
        for (std::uint32_t i = 0; i < c.sectors; ++i) {
            EXPECT_TRUE(h.ramEquals(kBuffer + 2048 * i, disc.sector(kPrimaryVolumeFad + i))) << c.name << " " << i;
        }
        // The stream has ended: the drive takes the next command.
        EXPECT_EQ(h.execute(kSeek, {kPrimaryVolumeFad}), kCompleted) << c.name;
    }
}

TEST(GdromServicesTest, SectorModeAcceptsTheUserDataFormatOnly) {
    struct Case {
        std::vector<std::uint32_t> words;
        std::int32_t result;
    };
    // Word 0 is 0 to set the mode, and the accepted sets have 0x2000 in word 1 and 2048 in word 3.
    // In word 2 both 0 and 2048 pass while 512 does not.
    const Case cases[] = {
        {{0, 0x2000, 2048, 2048}, 0},  {{0, 0x2000, 0, 2048}, 0},    {{0, 0x1000, 0, 2352}, -1},
        {{0, 0x2000, 2048, 2336}, -1}, {{0, 0x2000, 512, 2048}, -1}, {{2, 0x2000, 2048, 2048}, -1},
    };
    const MemoryDisc disc = isoDisc();
    for (const Case& c : cases) {
        GdromHarness h(disc);
        h.put(kParams, c.words);
        EXPECT_EQ(h.call(kSectorMode, kParams), c.result) << c.words[1] << " " << c.words[3];
    }
    GdromHarness h(disc);
    // The parameter block itself has to lie in RAM.
    EXPECT_EQ(h.call(kSectorMode, kOutsideRam), -1);
}

TEST(GdromServicesTest, MiscAndUnknownFunctions) {
    const MemoryDisc disc = isoDisc();
    GdromHarness h(disc);
    // The selector decides what a function number means: 0 is kSend under selector 0 but an init
    // under kMisc.
    EXPECT_EQ(h.call(0, 0, 0, kMisc), 0);             // init
    EXPECT_EQ(h.call(1, 1, 0x8C0D0000u, kMisc), -1);  // set vector
    EXPECT_EQ(h.call(0, 0, 0, 3), -1);                // a super function of the program's
    // One past the last GD-ROM function in the list, so it is refused; the program still gets
    // control back at its return address.
    EXPECT_EQ(h.call(14), -1);
    EXPECT_EQ(h.s.pc, kReturnAddress);
}

} // namespace
} // namespace dm::dreamcast
