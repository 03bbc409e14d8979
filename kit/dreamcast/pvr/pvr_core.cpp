#include "dreamcast/pvr/pvr_core.hpp"

#include <algorithm>

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kId = 0x000;
constexpr std::uint32_t kRevision = 0x004;
constexpr std::uint32_t kStartRender = 0x014;
constexpr std::uint32_t kFbRCtrl = 0x044;
constexpr std::uint32_t kSpgVblankInt = 0x0CC;
constexpr std::uint32_t kSpgControl = 0x0D0;
constexpr std::uint32_t kInterlace = 0x10u;
constexpr std::uint32_t kSpgLoad = 0x0D8;
constexpr std::uint32_t kSpgStatus = 0x10C;

/// What the chip answers for its ID and revision.
constexpr std::uint32_t kChipId = 0x17FD11DBu;
constexpr std::uint32_t kChipRevision = 0x00000011u;
/// The video clock: 27 MHz, halved by FB_R_CTRL's clock divider for the
/// 15 kHz (television) modes.
constexpr Cycles kPixelHz = 27'000'000;
constexpr std::uint32_t kVideoClockFull = 0x00800000u;
/// A render takes about this long on the chip (a simple scene).
constexpr Cycles kRenderCycles = kCpuHz / 2000;

/// Power-on values: the 640 x 480 VGA timing (858 pixels by 525 lines at
/// 27 MHz, 59.94 frames a second), vblank from line 480 to line 21.
constexpr std::uint32_t kPowerOnLoad = (524u << 16) | 857u;
constexpr std::uint32_t kPowerOnVblankInt = (21u << 16) | 480u;

} // namespace

PvrCore::PvrCore(Scheduler& scheduler, SystemAsic& asic, Listeners listeners)
    : RegisterFile(kSize), scheduler_(scheduler), asic_(asic), listeners_(std::move(listeners)) {
    setWord(kSpgLoad, kPowerOnLoad);
    setWord(kFbRCtrl, kVideoClockFull);
    setWord(kSpgVblankInt, kPowerOnVblankInt);
    vblankIn_ = scheduler_.add([this] { onVblankIn(); });
    vblankOut_ = scheduler_.add([this] { onVblankOut(); });
    frameStart_ = scheduler_.add([this] { startFrame(); });
    renderDone_ = scheduler_.add([this] {
        asic_.raise(HollyEvent::RenderDoneTsp);
        asic_.raise(HollyEvent::RenderDoneIsp);
        asic_.raise(HollyEvent::RenderDoneVideo);
    });
    startFrame();
}

FrameTiming PvrCore::timing() const {
    const std::uint32_t load = word(kSpgLoad);
    const std::uint32_t vblank = word(kSpgVblankInt);
    const bool halfClock = (word(kFbRCtrl) & kVideoClockFull) == 0;
    FrameTiming t;
    const Cycles pixels = (load & 0x3FFu) + 1;
    t.line = pixels * kCpuHz * (halfClock ? 2 : 1) / kPixelHz;
    t.lines = std::max(1u, ((load >> 16) & 0x3FFu) + 1);
    // Interlaced, the count covers both fields and each field is a frame.
    if (word(kSpgControl) & kInterlace) t.lines = std::max(1u, (t.lines + oddField_) / 2);
    t.vblankIn = std::min(vblank & 0x3FFu, t.lines - 1);
    t.vblankOut = std::min((vblank >> 16) & 0x3FFu, t.lines - 1);
    if (t.line == 0) t.line = 1;
    return t;
}

void PvrCore::startFrame() {
    const FrameTiming t = timing();
    frameStartedAt_ = scheduler_.now();
    oddField_ = !oddField_;
    scheduler_.schedule(vblankIn_, frameStartedAt_ + t.line * t.vblankIn);
    scheduler_.schedule(vblankOut_, frameStartedAt_ + t.line * t.vblankOut);
    scheduler_.schedule(frameStart_, frameStartedAt_ + t.frame());
}

void PvrCore::onVblankIn() {
    ++vblanks_;
    asic_.raise(HollyEvent::VblankIn);
    if (listeners_.vblankIn) listeners_.vblankIn();
}

void PvrCore::onVblankOut() {
    asic_.raise(HollyEvent::VblankOut);
    if (listeners_.vblankOut) listeners_.vblankOut();
}

/// SPG_STATUS: the scan line (bits 9 to 0), the field (10), blanking (11),
/// hsync (12) and vsync (13), as the beam stands now.
std::uint32_t PvrCore::syncStatus() const {
    const FrameTiming t = timing();
    const Cycles into = scheduler_.now() - frameStartedAt_;
    const unsigned line = static_cast<unsigned>(std::min<Cycles>(into / t.line, t.lines - 1));
    const bool blank = t.vblankIn > t.vblankOut ? (line >= t.vblankIn || line < t.vblankOut)
                                                : (line >= t.vblankIn && line < t.vblankOut);
    const bool hsync = (into % t.line) * 10 >= t.line * 9;
    std::uint32_t status = line & 0x3FFu;
    if (oddField_) status |= 1u << 10;
    if (blank) status |= 1u << 11;
    if (hsync) status |= 1u << 12;
    if (blank) status |= 1u << 13;
    return status;
}

std::uint32_t PvrCore::readWord(std::uint32_t offset) {
    switch (offset) {
    case kId: return kChipId;
    case kRevision: return kChipRevision;
    case kSpgStatus: return syncStatus();
    default: return word(offset);
    }
}

void PvrCore::writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) {
    if (offset == kId || offset == kRevision || offset == kSpgStatus) return;
    RegisterFile::writeWord(offset, value, bytes);
    if (offset == kStartRender) scheduler_.schedule(renderDone_, scheduler_.now() + kRenderCycles);
}

} // namespace dm::dreamcast
