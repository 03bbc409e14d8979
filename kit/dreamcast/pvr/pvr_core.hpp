#pragma once
// The graphics chip's registers (0x005F8000 to 0x005F9FFF, with the palette)
// and the video timing they set (spg.hpp): the sync pulse generator's
// vblank-in, vblank-out and hblank events, which raise the system ASIC's events, start the maple
// bus's scan and tell the host a frame is on the screen. A render started
// on the chip is drawn at once by the listener, and its done events follow
// a short while later, as on the console.
#include "dreamcast/holly/system_asic.hpp"
#include "dreamcast/pvr/spg.hpp"
#include "dreamcast/register_file.hpp"
#include "dreamcast/scheduler.hpp"

#include <cstdint>
#include <functional>

namespace dm::dreamcast {

class TileAccelerator;

class PvrCore : public RegisterFile {
public:
    static constexpr std::uint32_t kBase = 0x005F8000u;
    static constexpr std::uint32_t kSize = 0x2000u;

    struct Listeners {
        std::function<void()> vblankIn;  ///< after the ASIC's event is raised
        std::function<void()> vblankOut;
        std::function<void()> yuvSetUp; ///< TA_YUV_TEX_BASE or TA_YUV_TEX_CTRL (0x148, 0x14C) was written
        /// On a write to STARTRENDER, before the render-done events are
        /// scheduled: the renderer draws the scene the registers name.
        std::function<void()> startRender = {};
    };

    PvrCore(Scheduler& scheduler, SystemAsic& asic, Listeners listeners);

    /// The timing the SPG registers set now.
    VideoTiming timing() const { return videoTiming(SpgRegisters::read([this](std::uint32_t o) { return word(o); })); }
    /// The tile accelerator that TA_LIST_INIT and TA_LIST_CONT start and
    /// that TA_NEXT_OPB and TA_ISP_CURRENT read from.
    void attach(TileAccelerator& ta) { ta_ = &ta; }
    /// Vblank-in events so far.
    std::uint64_t vblanks() const { return vblanks_; }

protected:
    std::uint32_t readWord(std::uint32_t offset) override;
    void writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) override;

private:
    void restartTiming();
    void schedule(Scheduler::EventId event, Cycles (*next)(const VideoTiming&, Cycles));
    void onVblankIn();
    void onVblankOut();
    void onHblank();
    std::uint32_t syncStatus() const;

    Scheduler& scheduler_;
    SystemAsic& asic_;
    Listeners listeners_;
    TileAccelerator* ta_ = nullptr;
    Scheduler::EventId vblankIn_ = 0;
    Scheduler::EventId vblankOut_ = 0;
    Scheduler::EventId hblank_ = 0;
    Scheduler::EventId renderDone_ = 0;
    VideoTiming timing_;
    Cycles timingFrom_ = 0; ///< the clock when the registers last set the timing
    std::uint64_t vblanks_ = 0;
};

} // namespace dm::dreamcast
