/*
 * Answers the CPU's reads and writes of the graphics chip's registers and turns the timing ones
 * into scheduled beam events. A write is stored first and acted on afterwards, so a listener or
 * the tile accelerator finds the new value in place. Each beam event is computed from one pair,
 * timing_ and timingFrom_, and books its own successor when it fires. Changing a timing register
 * replaces that pair and books all three events again.
 */
#include "dreamcast/pvr/pvr_core.hpp"

#include "dreamcast/pvr/ta.hpp"

#include <algorithm>

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kId = 0x000;
constexpr std::uint32_t kRevision = 0x004;
constexpr std::uint32_t kSoftReset = 0x008; ///< bit 0 resets the tile accelerator
constexpr std::uint32_t kStartRender = 0x014;
constexpr std::uint32_t kSpgStatus = 0x10C;
constexpr std::uint32_t kYuvTexBase = 0x148;
constexpr std::uint32_t kYuvTexCtrl = 0x14C;
constexpr std::uint32_t kYuvTexCount = 0x150; // the YUV converter keeps it

/// What the chip answers for its ID and revision.
constexpr std::uint32_t kChipId = 0x17FD11DBu;
constexpr std::uint32_t kChipRevision = 0x00000011u;
/// A render takes about this long on the chip (a simple scene).
constexpr Cycles kRenderCycles = kCpuHz / 2000;

/// The registers the sync pulse generator's timing comes from.
bool setsTiming(std::uint32_t offset) {
    return offset == SpgRegisters::kFbRCtrlOffset || (offset >= SpgRegisters::kHblankIntOffset &&
                                                      offset <= SpgRegisters::kWidthOffset);
}

} // namespace

PvrCore::PvrCore(Scheduler& scheduler, SystemAsic& asic, Listeners listeners)
    : RegisterFile(kSize), scheduler_(scheduler), asic_(asic), listeners_(std::move(listeners)) {
    // These values must be in place before restartTiming() below, which works the timing out from
    // the registers.
    const SpgRegisters powerOn = SpgRegisters::powerOn();
    setWord(SpgRegisters::kFbRCtrlOffset, powerOn.fbRCtrl);
    setWord(SpgRegisters::kHblankIntOffset, powerOn.hblankInt);
    setWord(SpgRegisters::kVblankIntOffset, powerOn.vblankInt);
    setWord(SpgRegisters::kControlOffset, powerOn.control);
    setWord(SpgRegisters::kHblankOffset, powerOn.hblank);
    setWord(SpgRegisters::kLoadOffset, powerOn.load);
    setWord(SpgRegisters::kVblankOffset, powerOn.vblank);
    setWord(SpgRegisters::kWidthOffset, powerOn.width);
    vblankIn_ = scheduler_.add([this] { onVblankIn(); });
    vblankOut_ = scheduler_.add([this] { onVblankOut(); });
    hblank_ = scheduler_.add([this] { onHblank(); });
    renderDone_ = scheduler_.add([this] {
        asic_.raise(HollyEvent::RenderDoneTsp);
        asic_.raise(HollyEvent::RenderDoneIsp);
        asic_.raise(HollyEvent::RenderDoneVideo);
    });
    // Comes after the add() calls, since it books events by the ids they return.
    restartTiming();
}

/// New timing registers start the beam from the top of a field.
void PvrCore::restartTiming() {
    // Both members are set before the schedule() calls, which read them.
    timing_ = timing();
    timingFrom_ = scheduler_.current();
    schedule(vblankIn_, nextVblankIn);
    schedule(vblankOut_, nextVblankOut);
    schedule(hblank_, nextHblankInterrupt);
}

// `next` works in cycles since timingFrom_, so the clock is made relative and the answer absolute
// again: with timingFrom_ 1000 and now 1500 it is asked about 500, and an answer of 700 books the
// event at 1700. kNever cancels the event instead.
void PvrCore::schedule(Scheduler::EventId event, Cycles (*next)(const VideoTiming&, Cycles)) {
    const Cycles since = scheduler_.now() - timingFrom_;
    const Cycles at = next(timing_, since);
    if (at == kNever) return scheduler_.cancel(event);
    scheduler_.schedule(event, timingFrom_ + at);
}

void PvrCore::onVblankIn() {
    ++vblanks_;
    asic_.raise(HollyEvent::VblankIn);
    // Booked before the listener runs, so if the listener changes the timing, its restart is the
    // later booking.
    schedule(vblankIn_, nextVblankIn);
    if (listeners_.vblankIn) listeners_.vblankIn();
}

void PvrCore::onVblankOut() {
    asic_.raise(HollyEvent::VblankOut);
    schedule(vblankOut_, nextVblankOut);
    if (listeners_.vblankOut) listeners_.vblankOut();
}

void PvrCore::onHblank() {
    asic_.raise(HollyEvent::Hblank);
    schedule(hblank_, nextHblankInterrupt);
}

std::uint32_t PvrCore::syncStatus() const {
    // Worked out from the clock at each read; no stored copy has to follow the beam.
    return spgStatus(timing_, beamAt(timing_, scheduler_.current() - timingFrom_));
}

std::uint32_t PvrCore::readWord(std::uint32_t offset) {
    switch (offset) {
    case kId: return kChipId;
    case kRevision: return kChipRevision;
    case kSpgStatus: return syncStatus();
    // nextBlock() is divided by four: 0x100 reads as 0x40. Until a tile accelerator is attached
    // the stored word answers.
    case TileAccelerator::kNextOpb: return ta_ ? ta_->nextBlock() >> 2 : word(offset); // in words
    case TileAccelerator::kIspCurrent: return ta_ ? ta_->ispCurrent() : word(offset);
    default: return word(offset);
    }
}

void PvrCore::writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) {
    if (offset == kId || offset == kRevision || offset == kSpgStatus || offset == kYuvTexCount) return;
    // Compared before the store below overwrites the old value.
    const bool changed = word(offset) != value;
    RegisterFile::writeWord(offset, value, bytes);
    if (offset == kStartRender) {
        // The listener returns before the done events are booked, so they cannot precede the
        // drawing.
        if (listeners_.startRender) listeners_.startRender();
        scheduler_.schedule(renderDone_, scheduler_.current() + kRenderCycles);
    }
    // Only a value with bit 31 set starts or continues a list; others are merely stored.
    if (ta_ && (value >> 31) != 0) {
        if (offset == TileAccelerator::kListInit) ta_->listInit();
        else if (offset == TileAccelerator::kListContinue) ta_->listContinue();
    }
    if (ta_ && offset == kSoftReset && (value & 1u) != 0) ta_->reset();
    // Rewriting the same value leaves the beam where it is; restarting would throw it back to the
    // top of a field.
    if (changed && setsTiming(offset)) restartTiming();
    if ((offset == kYuvTexBase || offset == kYuvTexCtrl) && listeners_.yuvSetUp) listeners_.yuvSetUp();
}

} // namespace dm::dreamcast
