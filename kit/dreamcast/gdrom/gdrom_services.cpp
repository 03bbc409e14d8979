#include "dreamcast/gdrom/gdrom_services.hpp"

#include "dreamcast/gdrom/console_toc.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <utility>

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kGdSelector = 0;
constexpr std::uint32_t kMiscSelector = 0xFFFFFFFFu;

enum class GdFunction : std::uint32_t {
    SendCommand = 0,
    CheckCommand = 1,
    ExecServer = 2,
    Init = 3,
    DriveStatus = 4,
    DmaEnd = 5,
    DmaTransfer = 6,
    DmaCheck = 7,
    Abort = 8,
    Reset = 9,
    SectorMode = 10,
    PioCallback = 11,
    PioTransfer = 12,
    PioCheck = 13,
};

enum class MiscFunction : std::uint32_t { Init = 0, SetVector = 1 };

enum class GdCommand : std::uint32_t {
    PioRead = 16,
    DmaRead = 17,
    GetToc = 18,
    GetToc2 = 19,
    Play = 20,
    PlaySectors = 21,
    Pause = 22,
    Release = 23,
    Init = 24,
    Seek = 27,
    DmaStream = 28,
    Nop = 29,
    Stop = 33,
    GetSubcode = 34,
    GetSession = 35,
    RequestStatus = 36,
    PioStream = 37,
    DmaStreamEx = 38,
    PioStreamEx = 39,
    GetVersion = 40,
};

/// What the drive reports of a failed command: its sense key and additional
/// sense code.
struct DriveSense {
    std::uint32_t key;
    std::uint32_t code;
};
constexpr DriveSense kSenseNoDisc{2, 0x3A};     // not ready: medium not present
constexpr DriveSense kSenseOutOfRange{5, 0x21}; // illegal request: address out of range
constexpr DriveSense kSenseUnsupported{5, 0x20}; // illegal request: command not supported
// The drive never sees where its data goes, so no sense fits a buffer that
// is not RAM; the nearest is a bad field in the parameter block.
constexpr DriveSense kSenseBadBuffer{5, 0x24};

constexpr std::uint32_t kDriveBusyWaitingInterrupt = 1;
constexpr std::uint32_t kFadMask = 0x00FFFFFFu;

void failRequest(GdromRequest& request, DriveSense sense) {
    request.status = RequestStatus::Failed;
    request.block = {sense.key, sense.code, 0, 0};
}

void completeRequest(GdromRequest& request, std::uint32_t bytes) {
    request.status = RequestStatus::Completed;
    request.block.bytes = bytes;
    request.block.waiting = 0;
}

/// Every sector from `fad` on, `count` of them, lies in a track.
bool rangeOnDisc(const DiscToc& toc, std::uint32_t fad, std::uint32_t count) {
    const std::uint64_t end = std::uint64_t{fad} + count;
    for (std::uint64_t at = fad; at < end;) {
        const DiscTrackInfo* track = toc.trackAt(static_cast<std::uint32_t>(at));
        if (track == nullptr) return false;
        at = track->endFad();
    }
    return true;
}

bool needsDisc(GdCommand command) { return command != GdCommand::Nop && command != GdCommand::GetVersion; }

} // namespace

/// One call's registers and guest memory. Guest memory is RAM only: an
/// address elsewhere reads as absent and is never written.
struct GdromServices::Call {
    zr::sh4::Sh4State& s;
    zr::sh4::Sh4Bus& bus;

    std::uint32_t arg(unsigned n) const { return s.r[4 + n]; }
    void result(std::int32_t value) { s.r[0] = static_cast<std::uint32_t>(value); }
    /// Makes the return from this call enter the program's callback first.
    void handOver(const Callback& callback) {
        s.pc = callback.function;
        s.r[4] = callback.argument;
    }

    std::uint8_t* ram(std::uint32_t address, std::uint64_t size) {
        if (size > zr::sh4::Sh4Bus::kRamSize) return nullptr;
        const std::int64_t offset = zr::sh4::Sh4Bus::ramOffset(address, static_cast<std::uint32_t>(size));
        return offset < 0 ? nullptr : bus.ram() + offset;
    }
    bool write(std::uint32_t address, const void* data, std::size_t size) {
        std::uint8_t* target = ram(address, size);
        if (target == nullptr) return false;
        std::memcpy(target, data, size);
        return true;
    }
    bool write32(std::uint32_t address, std::uint32_t value) {
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                       static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
        return write(address, bytes, sizeof bytes);
    }
    std::optional<std::uint32_t> read32(std::uint32_t address) {
        const std::uint8_t* p = ram(address, 4);
        if (p == nullptr) return std::nullopt;
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
};

GdromServices::GdromServices(const Disc& disc, Scheduler& scheduler, std::function<void()> dmaEnd, GdromTiming timing)
    : disc_(disc), scheduler_(scheduler), dmaEnd_(std::move(dmaEnd)), timing_(timing),
      transferEvent_(scheduler.add([this] { transferEnded(); })), audio_(disc) {}

GdromServices::~GdromServices() { scheduler_.cancel(transferEvent_); }

void GdromServices::serve(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus) {
    Call call{s, bus};
    s.pc = s.pr;
    if (s.r[6] == kGdSelector) {
        serveGd(call);
    } else if (s.r[6] == kMiscSelector) {
        serveMisc(call);
    } else {
        // Super functions 1 to 7 are a program's own, which set vector never
        // installs here.
        call.result(-1);
    }
}

void GdromServices::serveGd(Call& call) {
    call.result(0);
    switch (static_cast<GdFunction>(call.arg(3))) {
    case GdFunction::SendCommand: call.result(sendCommand(call)); break;
    case GdFunction::CheckCommand: call.result(checkCommand(call)); break;
    case GdFunction::ExecServer: execServer(call); break;
    case GdFunction::Init:
        reset();
        mode_ = {};
        break;
    case GdFunction::DriveStatus: driveStatus(call); break;
    case GdFunction::DmaEnd: endDma(call); break;
    case GdFunction::DmaTransfer: call.result(requestTransfer(call, true)); break;
    case GdFunction::DmaCheck: call.result(checkTransfer(call, true)); break;
    case GdFunction::Abort: call.result(abortCommand(static_cast<std::int32_t>(call.arg(0)))); break;
    case GdFunction::Reset: reset(); break;
    case GdFunction::SectorMode: call.result(sectorMode(call)); break;
    case GdFunction::PioCallback: pioCallback_ = {call.arg(0), call.arg(1)}; break;
    case GdFunction::PioTransfer: call.result(requestTransfer(call, false)); break;
    case GdFunction::PioCheck: call.result(checkTransfer(call, false)); break;
    default: call.result(-1); break;
    }
}

void GdromServices::serveMisc(Call& call) {
    // Init puts the vectors back as they were, which they already are; no
    // super function can be set, as serve() has nothing to run them with.
    call.result(static_cast<MiscFunction>(call.arg(3)) == MiscFunction::Init ? 0 : -1);
}

std::int32_t GdromServices::sendCommand(Call& call) {
    std::array<std::uint32_t, 4> params{};
    if (call.arg(1) != 0) {
        for (std::uint32_t i = 0; i < params.size(); ++i) params[i] = call.read32(call.arg(1) + 4 * i).value_or(0);
    }
    return requests_.add(call.arg(0), params);
}

std::int32_t GdromServices::checkCommand(Call& call) {
    const auto id = static_cast<std::int32_t>(call.arg(0));
    RequestBlock block;
    RequestStatus status = RequestStatus::NotFound;
    if (const GdromRequest* request = requests_.find(id)) {
        block = request->block;
        status = request->status;
        if (request->finished()) requests_.remove(id);
    }
    const std::uint32_t words[4] = {block.senseKey, block.senseCode, block.bytes, block.waiting};
    for (std::uint32_t i = 0; i < 4; ++i) call.write32(call.arg(1) + 4 * i, words[i]);
    return static_cast<std::int32_t>(status);
}

void GdromServices::execServer(Call& call) {
    // The drive ends a stream's command after its last data has gone out,
    // and the boot ROM sees that end on its next pass: until then a check
    // still says streaming, with nothing left. KallistiOS counts on that
    // check to call its stream callback for a PIO stream's last transfer.
    if (stream_ && stream_->bytesLeft == 0) {
        endStream();
    } else if (stream_ && !stream_->dma && stream_->pendingBytes != 0) {
        finishPioTransfer(call);
        return;
    }
    GdromRequest* request = requests_.current();
    if (request != nullptr && !request->started) start(*request, call);
}

void GdromServices::start(GdromRequest& request, Call& call) {
    request.started = true;
    const auto command = static_cast<GdCommand>(request.command);
    if (!disc_.present() && needsDisc(command)) return failRequest(request, kSenseNoDisc);
    switch (command) {
    case GdCommand::PioRead: return readSectors(request, call, false);
    case GdCommand::DmaRead: return readSectors(request, call, true);
    case GdCommand::GetToc:
    case GdCommand::GetToc2: return readToc(request, call);
    case GdCommand::GetSession: return readSession(request, call);
    case GdCommand::RequestStatus: return readStatus(request, call);
    case GdCommand::GetSubcode: return readSubcode(request, call);
    case GdCommand::GetVersion: return readVersion(request, call);
    case GdCommand::DmaStream:
    case GdCommand::DmaStreamEx: return startStream(request, true);
    case GdCommand::PioStream:
    case GdCommand::PioStreamEx: return startStream(request, false);
    case GdCommand::Stop:
        audio_.stop();
        standby_ = true;
        return completeRequest(request, 0);
    case GdCommand::Play:
    case GdCommand::PlaySectors: return play(request, command == GdCommand::Play);
    case GdCommand::Pause:
        audio_.pause();
        return completeRequest(request, 0);
    case GdCommand::Release:
        audio_.resume();
        return completeRequest(request, 0);
    case GdCommand::Init:
    case GdCommand::Seek:
        audio_.stop();
        standby_ = false;
        return completeRequest(request, 0);
    case GdCommand::Nop: return completeRequest(request, 0);
    default: return failRequest(request, kSenseUnsupported);
    }
}

void GdromServices::readSectors(GdromRequest& request, Call& call, bool dma) {
    const std::uint32_t fad = request.params[0] & kFadMask;
    const std::uint32_t count = request.params[1];
    if (!rangeOnDisc(disc_.toc(), fad, count)) return failRequest(request, kSenseOutOfRange);
    std::uint8_t* target = call.ram(request.params[2], std::uint64_t{count} * kUserDataBytes);
    if (target == nullptr) return failRequest(request, kSenseBadBuffer);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::span<std::uint8_t, kUserDataBytes> sector(target + std::size_t{i} * kUserDataBytes, kUserDataBytes);
        if (!disc_.read(fad + i, sector)) return failRequest(request, kSenseOutOfRange);
    }
    standby_ = false;
    audio_.stop(); // the head leaves the music for the data
    if (count != 0) position_ = fad + count - 1;
    // The data is in RAM at once; a DMA read says so only when the drive
    // would have delivered it.
    if (!dma || count == 0) return completeRequest(request, count * kUserDataBytes);
    request.block.waiting = kDriveBusyWaitingInterrupt;
    scheduler_.schedule(transferEvent_, scheduler_.now() + timing_.seek + count * timing_.perSector);
}

/// Tracks (start, end, repeats) or sectors (start FAD, end FAD, repeats):
/// from the start of the first to the end of the last, played in machine
/// time by the audio output.
void GdromServices::play(GdromRequest& request, bool tracks) {
    const DiscToc& toc = disc_.toc();
    std::uint32_t start = request.params[0] & kFadMask;
    std::uint32_t end = request.params[1] & kFadMask;
    if (tracks) {
        const DiscTrackInfo* first = nullptr;
        const DiscTrackInfo* last = nullptr;
        for (const DiscTrackInfo& track : toc.tracks) {
            if (track.number == request.params[0]) first = &track;
            if (track.number >= request.params[0] && track.number <= request.params[1]) last = &track;
        }
        if (first == nullptr || last == nullptr) return failRequest(request, kSenseOutOfRange);
        start = first->startFad;
        end = last->endFad();
    } else if (start >= end || !rangeOnDisc(toc, start, 1) || end > toc.leadOutFad) {
        return failRequest(request, kSenseOutOfRange);
    }
    standby_ = false;
    audio_.play(start, end, request.params[2] & 0xFu);
    completeRequest(request, 0);
}

void GdromServices::readToc(GdromRequest& request, Call& call) {
    const std::uint32_t area = request.params[0];
    if (area > static_cast<std::uint32_t>(DiscArea::High)) return failRequest(request, kSenseUnsupported);
    const std::optional<ConsoleToc> toc = consoleToc(disc_.toc(), static_cast<DiscArea>(area));
    // Asked for the high-density area of a CD, the boot ROM ends the request
    // with neither a result nor an error.
    if (!toc) return requests_.remove(request.id);
    const std::uint32_t address = request.params[1];
    if (call.ram(address, toc->size() * 4) == nullptr) return failRequest(request, kSenseBadBuffer);
    for (std::size_t i = 0; i < toc->size(); ++i) call.write32(address + static_cast<std::uint32_t>(4 * i), (*toc)[i]);
    completeRequest(request, 0);
}

void GdromServices::readSession(GdromRequest& request, Call& call) {
    const auto info = sessionInfo(disc_.toc(), request.params[0], static_cast<std::uint8_t>(driveStatusCode()));
    if (!call.write(request.params[1], info.data(), info.size())) return failRequest(request, kSenseBadBuffer);
    completeRequest(request, static_cast<std::uint32_t>(info.size()));
}

/// Four words to four addresses: the status (and a play's repeats left in
/// bits 8 to 11), the track, its ADR and control with the FAD, and the index.
void GdromServices::readStatus(GdromRequest& request, Call& call) {
    const bool playing = audio_.state() != CdAudio::State::Idle;
    const std::uint32_t position = playing ? audio_.position() : position_;
    const DiscTrackInfo* track = disc_.toc().trackAt(position);
    const std::uint32_t control = track != nullptr && track->isData ? 4 : 0;
    const std::uint32_t repeats = playing ? audio_.repeatsLeft() : 0;
    const std::uint32_t words[4] = {driveStatusCode() | repeats << 8, track != nullptr ? track->number : 0,
                                    1u << 28 | control << 24 | (position & kFadMask), 1};
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (call.ram(request.params[i], 4) == nullptr) return failRequest(request, kSenseBadBuffer);
    }
    for (std::uint32_t i = 0; i < 4; ++i) call.write32(request.params[i], words[i]);
    completeRequest(request, 10);
}

namespace {

/// The CRC of a Q subchannel's ten bytes (x^16 + x^12 + x^5 + 1), stored
/// inverted, as a disc holds it.
std::uint16_t subcodeCrc(const std::uint8_t* bytes, std::size_t count) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        crc = static_cast<std::uint16_t>(crc ^ bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
        }
    }
    return static_cast<std::uint16_t>(~crc);
}

std::uint8_t bcd(std::uint32_t value) { return static_cast<std::uint8_t>((value / 10 % 10) << 4 | value % 10); }

} // namespace

/// Subcode of the sector playing (or last read): r4's block is {format,
/// size, buffer}. Format 1 is the Q channel's data (14 bytes: the audio
/// status, the track's control and ADR, its number and index, the FAD within
/// the track and on the disc); format 0 the raw P-W subcode (100 bytes), in
/// which only the Q channel is held (bit 6 of each byte).
void GdromServices::readSubcode(GdromRequest& request, Call& call) {
    const std::uint32_t format = request.params[0];
    if (format > 1) return failRequest(request, kSenseUnsupported);
    std::uint8_t status = 0x15; // no audio status
    if (audio_.state() == CdAudio::State::Playing) status = 0x11;
    else if (audio_.ended()) status = 0x13;
    else if (audio_.state() == CdAudio::State::Paused) status = 0x12;
    const std::uint32_t fad = audio_.state() != CdAudio::State::Idle || audio_.ended() ? audio_.position() : position_;
    const DiscTrackInfo* track = disc_.toc().trackAt(fad);
    const std::uint32_t elapsed = track != nullptr ? fad - track->startFad : 0;
    const std::uint8_t control = track != nullptr && track->isData ? 4 : 0;
    const std::uint8_t number = track != nullptr ? static_cast<std::uint8_t>(track->number) : 0;
    std::vector<std::uint8_t> out;
    if (format == 1) {
        out = {0, status, 0, 14, static_cast<std::uint8_t>(control << 4 | 1), number, 1,
               static_cast<std::uint8_t>(elapsed >> 16), static_cast<std::uint8_t>(elapsed >> 8),
               static_cast<std::uint8_t>(elapsed), 0, static_cast<std::uint8_t>(fad >> 16),
               static_cast<std::uint8_t>(fad >> 8), static_cast<std::uint8_t>(fad)};
    } else {
        // The Q channel as a disc's subcode holds it: times in minutes,
        // seconds and frames (BCD), then its CRC; a bit in each of 96 bytes.
        const std::uint32_t absolute = fad;
        std::uint8_t q[12] = {static_cast<std::uint8_t>(control << 4 | 1), bcd(number), bcd(1),
                              bcd(elapsed / 75 / 60), bcd(elapsed / 75 % 60), bcd(elapsed % 75), 0,
                              bcd(absolute / 75 / 60), bcd(absolute / 75 % 60), bcd(absolute % 75), 0, 0};
        const std::uint16_t crc = subcodeCrc(q, 10);
        q[10] = static_cast<std::uint8_t>(crc >> 8);
        q[11] = static_cast<std::uint8_t>(crc);
        out.assign(100, 0);
        out[1] = status;
        out[3] = 100;
        for (std::size_t i = 0; i < 96; ++i) {
            if (q[i / 8] & (0x80 >> (i % 8))) out[4 + i] = 0x40;
        }
    }
    const std::uint32_t size = std::min<std::uint32_t>(request.params[1], static_cast<std::uint32_t>(out.size()));
    if (!call.write(request.params[2], out.data(), size)) return failRequest(request, kSenseBadBuffer);
    completeRequest(request, size);
}

void GdromServices::readVersion(GdromRequest& request, Call& call) {
    // The boot ROM's own text, whose last byte it overwrites with 2.
    std::string version = "GDC Version 1.10 1999-03-31 ";
    version.back() = '\x02';
    if (!call.write(request.params[0], version.data(), version.size())) return failRequest(request, kSenseBadBuffer);
    completeRequest(request, 0);
}

void GdromServices::startStream(GdromRequest& request, bool dma) {
    const std::uint32_t fad = request.params[0] & kFadMask;
    const std::uint32_t count = request.params[1];
    if (!rangeOnDisc(disc_.toc(), fad, count)) return failRequest(request, kSenseOutOfRange);
    if (std::uint64_t{count} * kUserDataBytes > zr::sh4::Sh4Bus::kRamSize) return failRequest(request, kSenseOutOfRange);
    standby_ = false;
    if (count == 0) return completeRequest(request, 0);
    stream_ = Stream{request.id, dma, fad, 0, count * kUserDataBytes, 0, 0};
    request.status = RequestStatus::Streaming;
    request.block.waiting = dma ? kDriveBusyWaitingInterrupt : 0;
}

/// r4 the stream's request, r5 the address of {destination, bytes}; 0 when
/// the transfer is under way, -1 when refused.
std::int32_t GdromServices::requestTransfer(Call& call, bool dma) {
    const auto id = static_cast<std::int32_t>(call.arg(0));
    if (!stream_ || stream_->request != id || stream_->dma != dma || stream_->pendingBytes != 0) return -1;
    const std::optional<std::uint32_t> address = call.read32(call.arg(1));
    const std::optional<std::uint32_t> bytes = call.read32(call.arg(1) + 4);
    if (!address || !bytes || *bytes == 0 || *bytes > stream_->bytesLeft) return -1;
    if (call.ram(*address, *bytes) == nullptr) return -1;
    stream_->pendingAddress = *address;
    stream_->pendingBytes = *bytes;
    if (dma) {
        copyStream(call);
        const Cycles time = std::max<Cycles>(1, Cycles{*bytes} * timing_.perSector / kUserDataBytes);
        scheduler_.schedule(transferEvent_, scheduler_.now() + time);
    }
    return 0;
}

/// r5 receives the bytes the stream has left (0 while a transfer is under
/// way); r0 is 1 while a transfer is under way, 0 when none is, -1 when r4
/// names no such stream.
std::int32_t GdromServices::checkTransfer(Call& call, bool dma) {
    const auto id = static_cast<std::int32_t>(call.arg(0));
    if (!stream_ || stream_->request != id || stream_->dma != dma) {
        call.write32(call.arg(1), 0);
        return -1;
    }
    const bool underWay = stream_->pendingBytes != 0;
    call.write32(call.arg(1), underWay ? 0 : stream_->bytesLeft);
    return underWay ? 1 : 0;
}

/// The program's GD-DMA end handler calls this with its callback in r4 and
/// the callback's argument in r5: after a stream's DMA transfer, the
/// callback runs.
void GdromServices::endDma(Call& call) {
    dmaCallback_ = {call.arg(0), call.arg(1)};
    if (!dmaTransferEnded_) return;
    dmaTransferEnded_ = false;
    if (dmaCallback_.function != 0) call.handOver(dmaCallback_);
}

void GdromServices::finishPioTransfer(Call& call) {
    copyStream(call);
    endStreamTransfer();
    // The boot ROM does not call back after a stream's last transfer.
    if (stream_->bytesLeft != 0 && pioCallback_.function != 0) call.handOver(pioCallback_);
}

/// Copies the pending transfer's bytes, from wherever in its sector the
/// stream has reached.
void GdromServices::copyStream(Call& call) {
    Stream& stream = *stream_;
    std::uint8_t* target = call.ram(stream.pendingAddress, stream.pendingBytes);
    std::array<std::uint8_t, kUserDataBytes> sector{};
    for (std::uint32_t copied = 0; copied < stream.pendingBytes;) {
        const std::uint32_t at = stream.bytesDone + copied;
        const std::uint32_t offset = at % kUserDataBytes;
        // The stream's range was checked when it started.
        if (!disc_.read(stream.startFad + at / kUserDataBytes, sector)) sector.fill(0);
        const std::uint32_t piece = std::min(kUserDataBytes - offset, stream.pendingBytes - copied);
        std::memcpy(target + copied, sector.data() + offset, piece);
        copied += piece;
    }
    position_ = stream.startFad + (stream.bytesDone + stream.pendingBytes - 1) / kUserDataBytes;
}

/// Counts the pending transfer as done.
void GdromServices::endStreamTransfer() {
    Stream& stream = *stream_;
    stream.bytesDone += stream.pendingBytes;
    stream.bytesLeft -= stream.pendingBytes;
    stream.pendingBytes = 0;
    if (GdromRequest* request = requests_.find(stream.request)) request->block.bytes = stream.bytesDone;
}

/// Completes the request of a stream that has nothing left to transfer.
void GdromServices::endStream() {
    if (GdromRequest* request = requests_.find(stream_->request)) completeRequest(*request, stream_->bytesDone);
    stream_.reset();
}

void GdromServices::transferEnded() {
    if (stream_ && stream_->dma && stream_->pendingBytes != 0) {
        endStreamTransfer();
        dmaTransferEnded_ = true;
    } else if (GdromRequest* request = requests_.current(); request != nullptr && request->started &&
                                                           static_cast<GdCommand>(request->command) == GdCommand::DmaRead) {
        completeRequest(*request, request->params[1] * kUserDataBytes);
    } else {
        return;
    }
    if (dmaEnd_) dmaEnd_();
}

std::int32_t GdromServices::abortCommand(std::int32_t id) {
    const GdromRequest* request = requests_.find(id);
    if (request == nullptr || request->finished()) return -1;
    // Only the request under way can have a transfer in flight.
    if (request->started) scheduler_.cancel(transferEvent_);
    if (stream_ && stream_->request == id) stream_.reset();
    requests_.remove(id);
    return 0;
}

/// r4 points to {0 set or 1 get, part, track type, sector size}. Reads give
/// the 2048 bytes of user data only, so that is the one format set accepts.
std::int32_t GdromServices::sectorMode(Call& call) {
    std::uint32_t words[4];
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::optional<std::uint32_t> word = call.read32(call.arg(0) + 4 * i);
        if (!word) return -1;
        words[i] = *word;
    }
    if (words[0] == 1) {
        call.write32(call.arg(0) + 4, mode_.part);
        call.write32(call.arg(0) + 8, mode_.trackType);
        call.write32(call.arg(0) + 12, mode_.sectorSize);
        return 0;
    }
    const SectorMode wanted{words[1], words[2], words[3]};
    const bool knownTrackType = wanted.trackType == 0 || wanted.trackType == 1024 || wanted.trackType == 2048;
    if (words[0] != 0 || wanted.part != 0x2000 || wanted.sectorSize != kUserDataBytes || !knownTrackType) return -1;
    mode_ = wanted;
    return 0;
}

/// r4 points to two words: the drive's status and the disc's type.
void GdromServices::driveStatus(Call& call) {
    const bool written = call.write32(call.arg(0), driveStatusCode()) && call.write32(call.arg(0) + 4, discTypeCode(disc_));
    call.result(written ? 0 : -1);
}

std::uint32_t GdromServices::driveStatusCode() const {
    constexpr std::uint32_t kPaused = 1;
    constexpr std::uint32_t kStandby = 2;
    constexpr std::uint32_t kPlaying = 3;
    constexpr std::uint32_t kNoDisc = 7;
    if (!disc_.present()) return kNoDisc;
    if (audio_.state() == CdAudio::State::Playing) return kPlaying;
    return standby_ ? kStandby : kPaused;
}

void GdromServices::reset() {
    scheduler_.cancel(transferEvent_);
    requests_.clear();
    stream_.reset();
    dmaCallback_ = {};
    pioCallback_ = {};
    dmaTransferEnded_ = false;
    standby_ = false;
    audio_.stop();
}

} // namespace dm::dreamcast
