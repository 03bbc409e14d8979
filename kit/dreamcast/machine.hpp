#pragma once
// The console: the SH-4's state and bus, every device behind the bus, the
// boot ROM's services and the machine's clock, wired as the console is.
// The CPU's loop (zr::sh4::run) hands it control between blocks (its hooks);
// the host sees it through MachineHost alone.
#include "dreamcast/bios/boot_rom.hpp"
#include "dreamcast/gdrom/disc.hpp"
#include "dreamcast/holly/maple_controller.hpp"
#include "sh4/image.hpp"
#include "sh4/runner.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dm::dreamcast {

class MapleVmu;
class PvrCore;
struct Scene;
class VideoRam;

/// How the machine's clock follows the host's.
enum class TimeMode {
    /// The clock is the host's: timers and vblanks come at their real rate,
    /// and sleep waits.
    RealTime,
    /// The clock counts the blocks the CPU runs, a fixed number of cycles
    /// each, and jumps ahead when the CPU sleeps: the same program and input
    /// give the same run every time.
    Deterministic,
};

/// What the machine needs from the host.
struct MachineHost {
    std::function<void(std::uint8_t)> serial;      ///< each byte the program sends out of the serial port
    std::function<void(const std::string&)> log;  ///< one line for the game's log
    std::function<bool()> stopRequested;          ///< the player or the system asks the game to end
    /// A vblank has begun: the frame is on the screen. False ends the program.
    std::function<bool()> vblank;
    /// The controller in port A, read at each get condition the program
    /// sends (none: nothing held).
    std::function<ControllerState()> controller{};
    /// The controller in port B, when the player has plugged one in (none:
    /// the port is empty, as are C and D).
    std::function<ControllerState()> secondController{};
    /// The memory card in that controller's first slot: its bytes at start
    /// (none, or not vmu::kCardBytes: a new formatted card), then the whole
    /// card at the vblank after a frame that wrote to it.
    std::function<std::vector<std::uint8_t>()> loadCard{};
    std::function<void(std::span<const std::uint8_t>)> saveCard{};
    /// Each picture the program puts on the card's 48x32 screen.
    std::function<void(std::span<const std::uint8_t>)> cardScreen{};
    /// Each batch of the sound chip's output: `frames` left-right pairs of
    /// 16-bit samples at 44,100 Hz.
    std::function<void(const std::int16_t* stereo, std::size_t frames)> audio{};
    /// With it, each render is handed over as a scene too, for the host's
    /// graphics device to draw. A render into a framebuffer the screen has
    /// been showing is not drawn into video RAM at all; every other one (a
    /// texture, a first frame) is, by the software renderer, first
    /// (`intoVram` true).
    std::function<void(std::shared_ptr<const Scene>, bool intoVram)> scene{};
};

class Machine : public zr::sh4::MachineHooks {
public:
    /// The disc must outlive the machine.
    Machine(MachineHost host, TimeMode mode, const Disc& disc);
    ~Machine() override;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    zr::sh4::Sh4State& cpu();
    std::uint32_t pc() const;
    zr::sh4::Sh4Bus& bus();

    /// Loads the bootstrap and the program and sets the CPU at its entry
    /// (BootRom::boot).
    void boot(const BootFiles& files);

    void between(zr::sh4::Sh4State& s) override;
    bool outside(zr::sh4::Sh4State& s) override;
    /// A misaligned access: the address error exception (EXPEVT 0x0E0 for a
    /// read, 0x100 for a write, TEA the address), unless SR.BL is set, when
    /// the console would reset: then the run ends with the error. The
    /// translated code does not keep the exact PC of every access, so SPC is
    /// that of the block the access was in.
    bool fault(zr::sh4::Sh4State& s, const zr::sh4::BusError& error) override;

    /// The program ended by itself (a return from its entry, the SYSTEM
    /// service), with its exit code where it gave one.
    bool programEnded() const;
    std::optional<int> exitCode() const;
    /// A stop request ended it.
    bool stopped() const { return stopped_; }

    const PvrCore& pvr() const;
    const VideoRam& videoRam() const;
    const MapleVmu& memoryCard() const;
    /// Vblanks so far.
    std::uint64_t vblanks() const;
    /// Samples the sound chip has made, and the host's time that took.
    std::uint64_t soundSamples() const;
    std::chrono::nanoseconds soundBusy() const;

private:
    struct Devices;

    void mapDevices();
    void addInterruptSources();
    std::uint64_t hostCycles() const;
    void watchdogReset();
    void advanceClock(zr::sh4::Sh4State& s);
    void catchUp();
    void takeInterrupt(zr::sh4::Sh4State& s);
    void arm(zr::sh4::Sh4State& s);
    void sleep(zr::sh4::Sh4State& s);
    void trap(zr::sh4::Sh4State& s, std::uint32_t number);
    void cacheOperation(std::uint32_t address, std::uint32_t word);
    bool interruptWaiting(const zr::sh4::Sh4State& s) const;
    void waitHostUntil(std::uint64_t cycles);

    MachineHost host_;
    TimeMode mode_;
    std::unique_ptr<Devices> devices_;
    std::int32_t armed_ = 0;
    std::chrono::steady_clock::time_point start_;
    bool stopped_ = false;
    bool hostEnded_ = false;
    bool watchdogFired_ = false;
};

} // namespace dm::dreamcast
