#pragma once
// The boot ROM's GD-ROM services, served in C++: the machine calls serve()
// when the CPU reaches the address the vector at 0x8C0000BC (or its twin at
// 0x8C0000C0) points to. A program sends a command with its parameter
// block, calls the exec server until a check of the request says it ended,
// and reads the disc into its RAM by PIO (done within the exec server) or
// by DMA (done after the drive's time, announced by the GD-DMA end event).
#include "dreamcast/gdrom/cd_audio.hpp"
#include "dreamcast/gdrom/disc.hpp"
#include "dreamcast/gdrom/gdrom_requests.hpp"
#include "dreamcast/scheduler.hpp"
#include "sh4/image.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace dm::dreamcast {

/// How long DMA transfers take, in CPU cycles.
struct GdromTiming {
    /// From a DMA read's start to its first sector: the seek.
    Cycles seek = kCpuHz / 1000;
    /// One 2048-byte sector at the drive's 12x speed, 900 sectors a second.
    Cycles perSector = kCpuHz / 900;
};

/// The read format that the sector mode function sets.
struct SectorMode {
    std::uint32_t part = 0x2000;     ///< 0x2000 the data area, 0x1000 the whole sector
    std::uint32_t trackType = 2048;  ///< 1024 mode 1, 2048 mode 2, 0 whatever the disc holds
    std::uint32_t sectorSize = 2048; ///< bytes a read gives per sector
};

class GdromServices {
public:
    /// `dmaEnd` raises the GD-DMA end event (Holly's normal interrupt bit
    /// 14) when a DMA read or stream transfer has finished. The disc and the
    /// scheduler must outlive the services.
    GdromServices(const Disc& disc, Scheduler& scheduler, std::function<void()> dmaEnd, GdromTiming timing = {});
    ~GdromServices();
    GdromServices(const GdromServices&) = delete;
    GdromServices& operator=(const GdromServices&) = delete;

    /// One call of the vector: r6 selects the GD services (0) or MISC (-1),
    /// r7 the function, r4 and r5 are its arguments and r0 its result. Returns
    /// to the caller (pc = pr), except where a function hands over to the
    /// program's own callback: then pc is the callback and r4 its argument,
    /// and pr is left for it to return to the caller.
    void serve(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus);

    /// The drive's audio output, which the sound chip takes at its CD input.
    CdAudio& audio() { return audio_; }

private:
    /// A stream read: its data comes out in the transfers the program asks
    /// for, of any size.
    struct Stream {
        std::int32_t request = 0;
        bool dma = false;
        std::uint32_t startFad = 0;
        std::uint32_t bytesDone = 0;
        std::uint32_t bytesLeft = 0;
        /// A transfer asked for and not yet ended (a DMA under way, or a PIO
        /// transfer that the next exec server call carries out).
        std::uint32_t pendingAddress = 0;
        std::uint32_t pendingBytes = 0;
    };
    /// A program's function and its argument, for the end of a transfer.
    struct Callback {
        std::uint32_t function = 0;
        std::uint32_t argument = 0;
    };
    struct Call;

    void serveGd(Call& call);
    void serveMisc(Call& call);
    std::int32_t sendCommand(Call& call);
    std::int32_t checkCommand(Call& call);
    void execServer(Call& call);
    void start(GdromRequest& request, Call& call);
    void readSectors(GdromRequest& request, Call& call, bool dma);
    void play(GdromRequest& request, bool tracks);
    void readToc(GdromRequest& request, Call& call);
    void readSession(GdromRequest& request, Call& call);
    void readStatus(GdromRequest& request, Call& call);
    void readSubcode(GdromRequest& request, Call& call);
    void readVersion(GdromRequest& request, Call& call);
    void startStream(GdromRequest& request, bool dma);
    std::int32_t requestTransfer(Call& call, bool dma);
    std::int32_t checkTransfer(Call& call, bool dma);
    void endDma(Call& call);
    void finishPioTransfer(Call& call);
    void copyStream(Call& call);
    void endStreamTransfer();
    void endStream();
    void transferEnded();
    std::int32_t abortCommand(std::int32_t id);
    std::int32_t sectorMode(Call& call);
    void driveStatus(Call& call);
    std::uint32_t driveStatusCode() const;
    void reset();

    const Disc& disc_;
    Scheduler& scheduler_;
    std::function<void()> dmaEnd_;
    GdromTiming timing_;
    Scheduler::EventId transferEvent_;
    GdromRequests requests_;
    CdAudio audio_;
    SectorMode mode_;
    std::optional<Stream> stream_;
    Callback dmaCallback_;
    Callback pioCallback_;
    /// A stream's DMA transfer ended that the DMA end function has not yet
    /// handed over to the program's callback.
    bool dmaTransferEnded_ = false;
    bool standby_ = false;        ///< stopped by the program; reads spin the disc up again
    std::uint32_t position_ = 150; ///< the last sector read, for the status command
};

} // namespace dm::dreamcast
