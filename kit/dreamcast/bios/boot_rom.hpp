#pragma once
// The boot ROM's part in a running program, without the boot ROM: the system
// area it leaves in RAM (the service vectors at 0x8C0000B0 to 0x8C0000E0,
// the system information), the state it starts a disc's program in, and the
// services themselves, served in C++ when the CPU reaches the addresses the
// vectors hold (nothing is translated there, so the runner asks the machine).
#include "dreamcast/bios/flash.hpp"
#include "dreamcast/gdrom/gdrom_services.hpp"
#include "sh4/image.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace dm::dreamcast {

/// What the boot ROM loads from the disc: the bootstrap (IP.BIN, the first
/// 16 sectors of the high-density area) and the boot file it names.
struct BootFiles {
    std::span<const std::uint8_t> bootstrap;
    std::span<const std::uint8_t> program;
};

/// Whether `bootstrap` is a console's IP.BIN: it begins with the hardware's
/// name.
bool isConsoleBootstrap(std::span<const std::uint8_t> bootstrap);

class BootRom {
public:
    /// Where the program is loaded and entered, and where IP.BIN goes.
    static constexpr std::uint32_t kProgramAddress = 0x8C010000u;
    static constexpr std::uint32_t kBootstrapAddress = 0x8C008000u;
    static constexpr std::uint32_t kBootstrapSize = 0x8000u;
    /// The return address the program is entered with: reaching it (an rts
    /// from the entry) ends the program, with the exit code in r4, where
    /// KallistiOS leaves it.
    static constexpr std::uint32_t kReturnAddress = 0x8C00E000u;
    /// The ROM's window, and where in it the font lies.
    static constexpr std::uint32_t kRomSize = 0x00200000u;
    static constexpr std::uint32_t kFontAddress = 0xA0100020u;

    BootRom(Flash& flash, GdromServices& gdrom);

    /// The ROM's 2 MiB (the font and nothing else of the console's code).
    std::uint8_t* rom() { return rom_.data(); }

    /// Writes the system area and both files into RAM and sets the CPU as
    /// the boot ROM leaves it at the program's first instruction. Throws
    /// std::runtime_error, one line, when the bootstrap is not a console's
    /// IP.BIN or a file does not fit.
    void boot(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus, const BootFiles& files) const;

    /// Serves the service whose address s.pc is and returns true, with the
    /// CPU going back to its caller; false for any other address.
    bool serve(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus);

    /// The SYSTEM service's reset and menu functions end the program; so
    /// does a return from its entry. Set then: the exit code, when there is one.
    bool ended() const { return ended_; }
    std::optional<int> exitCode() const { return exitCode_; }

private:
    void sysinfo(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus);
    void romFont(zr::sh4::Sh4State& s);
    void flashRom(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus);
    void system(zr::sh4::Sh4State& s);

    Flash& flash_;
    GdromServices& gdrom_;
    std::vector<std::uint8_t> rom_;
    bool ended_ = false;
    std::optional<int> exitCode_;
    bool fontLocked_ = false;
};

} // namespace dm::dreamcast
