#pragma once
// The graphics chip's registers (0x005F8000 to 0x005F9FFF, with the palette)
// and the video timing they set: the sync pulse generator's vblank-in and
// vblank-out events, which raise the system ASIC's events, start the maple
// bus's scan and tell the host a frame is on the screen. A render started
// on the chip ends at once (nothing is drawn yet), with its events.
#include "dreamcast/holly/system_asic.hpp"
#include "dreamcast/register_file.hpp"
#include "dreamcast/scheduler.hpp"

#include <cstdint>
#include <functional>

namespace dm::dreamcast {

/// Where the scan lines of one frame fall, in CPU cycles from its start.
struct FrameTiming {
    Cycles line = 0;        ///< one scan line
    unsigned lines = 0;     ///< lines per frame (per field when interlaced)
    unsigned vblankIn = 0;  ///< the line that starts the vertical blank
    unsigned vblankOut = 0; ///< the line that ends it
    Cycles frame() const { return line * lines; }
};

class PvrCore : public RegisterFile {
public:
    static constexpr std::uint32_t kBase = 0x005F8000u;
    static constexpr std::uint32_t kSize = 0x2000u;

    struct Listeners {
        std::function<void()> vblankIn;  ///< after the ASIC's event is raised
        std::function<void()> vblankOut;
    };

    PvrCore(Scheduler& scheduler, SystemAsic& asic, Listeners listeners);

    /// The timing the SPG registers set now.
    FrameTiming timing() const;
    /// Vblank-in events so far.
    std::uint64_t vblanks() const { return vblanks_; }

protected:
    std::uint32_t readWord(std::uint32_t offset) override;
    void writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) override;

private:
    void startFrame();
    void onVblankIn();
    void onVblankOut();
    std::uint32_t syncStatus() const;

    Scheduler& scheduler_;
    SystemAsic& asic_;
    Listeners listeners_;
    Scheduler::EventId vblankIn_ = 0;
    Scheduler::EventId vblankOut_ = 0;
    Scheduler::EventId frameStart_ = 0;
    Scheduler::EventId renderDone_ = 0;
    Cycles frameStartedAt_ = 0;
    std::uint64_t vblanks_ = 0;
    bool oddField_ = false;
};

} // namespace dm::dreamcast
