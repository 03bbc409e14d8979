#include "dreamcast/bios/boot_rom.hpp"

#include "dreamcast/bios/rom_font.hpp"

#include <cstring>
#include <stdexcept>
#include <string>

namespace dm::dreamcast {
namespace {

using zr::sh4::Sh4Bus;
using zr::sh4::Sh4State;

/// The vectors, and the addresses they hold: those of the console's own ROM
/// code, since some programs call there directly.
struct Service {
    std::uint32_t vector;
    std::uint32_t address;
};
constexpr Service kSysinfo{0x8C0000B0u, 0x8C003C00u};
constexpr Service kRomFont{0x8C0000B4u, 0x8C003B80u};
constexpr Service kFlashRom{0x8C0000B8u, 0x8C003D00u};
constexpr Service kGdrom{0x8C0000BCu, 0x8C001000u};
constexpr Service kGdrom2{0x8C0000C0u, 0x8C0010F0u};
constexpr Service kSystem{0x8C0000E0u, 0x8C000800u};
constexpr Service kServices[] = {kSysinfo, kRomFont, kFlashRom, kGdrom, kGdrom2, kSystem};

/// The system information the SYSINFO service's init copies into RAM: the
/// console's ID (ours: a fixed one) and its settings.
constexpr std::uint32_t kSysinfoAddress = 0x8C000068u;
constexpr std::uint8_t kConsoleId[8] = {0x44, 0x4D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
constexpr std::uint32_t kSysinfoBytes = 24;

/// What the boot ROM leaves: its own stack in the system area, VBR and GBR at
/// the base of the system area, privileged with interrupts masked, FPSCR
/// with denormals flushed. KallistiOS saves the caller's PR on the stack it
/// is entered with and puts its own at the top of RAM; were they the same,
/// its first frame would overwrite the address it returns through.
constexpr std::uint32_t kBootStack = 0x8C00F400u;
constexpr std::uint32_t kRamTop = 0x8D000000u;
constexpr std::uint32_t kSystemArea = 0x8C000000u;
constexpr std::uint32_t kStartSr = 0x400000F0u;
constexpr std::uint32_t kStartFpscr = 0x00040001u;

/// A console's bootstrap begins with its hardware's name.
constexpr char kHardwareId[] = "SEGA SEGAKATANA ";

std::uint8_t* ramAt(Sh4Bus& bus, std::uint32_t address, std::uint32_t size) {
    const std::int64_t offset = Sh4Bus::ramOffset(address, size);
    return offset < 0 ? nullptr : bus.ram() + offset;
}

void returnToCaller(Sh4State& s) { s.pc = s.pr; }

} // namespace

bool isConsoleBootstrap(std::span<const std::uint8_t> bootstrap) {
    return bootstrap.size() >= sizeof kHardwareId - 1 &&
           std::memcmp(bootstrap.data(), kHardwareId, sizeof kHardwareId - 1) == 0;
}

BootRom::BootRom(Flash& flash, GdromServices& gdrom) : flash_(flash), gdrom_(gdrom), rom_(kRomSize, 0) {
    const std::vector<std::uint8_t> font = buildRomFont();
    const std::uint32_t at = kFontAddress & (kRomSize - 1);
    std::memcpy(rom_.data() + at, font.data(), std::min<std::size_t>(font.size(), kRomSize - at));
}

void BootRom::boot(Sh4State& s, Sh4Bus& bus, const BootFiles& files) const {
    if (files.bootstrap.size() < kBootstrapSize || !isConsoleBootstrap(files.bootstrap)) {
        throw std::runtime_error("the disc's bootstrap (IP.BIN) is not a console's: it must be " +
                                 std::to_string(kBootstrapSize) + " bytes from \"" + kHardwareId + "\"");
    }
    if (files.program.empty() || files.program.size() > kRamTop - kProgramAddress) {
        throw std::runtime_error("the boot file (" + std::to_string(files.program.size()) +
                                 " bytes) does not fit in RAM from 0x8C010000");
    }
    for (const Service& service : kServices) bus.write32(service.vector, service.address);
    bus.copyIn(kBootstrapAddress, files.bootstrap.data(), kBootstrapSize);
    bus.copyIn(kProgramAddress, files.program.data(), files.program.size());
    s.set_sr(kStartSr);
    s.set_fpscr(kStartFpscr);
    s.r[15] = kBootStack;
    s.vbr = kSystemArea;
    s.gbr = kSystemArea;
    s.pr = kReturnAddress;
    s.pc = kProgramAddress;
}

bool BootRom::serve(Sh4State& s, Sh4Bus& bus) {
    const std::uint32_t pc = s.pc & Sh4Bus::kPhysicalMask;
    if (pc == (kReturnAddress & Sh4Bus::kPhysicalMask)) {
        ended_ = true;
        exitCode_ = static_cast<int>(s.r[4]);
        s.halted = true;
        return true;
    }
    if (pc == (kSysinfo.address & Sh4Bus::kPhysicalMask)) sysinfo(s, bus);
    else if (pc == (kRomFont.address & Sh4Bus::kPhysicalMask)) romFont(s);
    else if (pc == (kFlashRom.address & Sh4Bus::kPhysicalMask)) flashRom(s, bus);
    else if (pc == (kGdrom.address & Sh4Bus::kPhysicalMask) || pc == (kGdrom2.address & Sh4Bus::kPhysicalMask)) return gdrom_.serve(s, bus), true;
    else if (pc == (kSystem.address & Sh4Bus::kPhysicalMask)) system(s);
    else return false;
    return true;
}

/// r7: 0 init (the system information into RAM), 2 an icon from flash
/// (there are none), 3 the address of the console's ID.
void BootRom::sysinfo(Sh4State& s, Sh4Bus& bus) {
    switch (s.r[7]) {
    case 0:
        if (std::uint8_t* info = ramAt(bus, kSysinfoAddress, kSysinfoBytes)) {
            std::memset(info, 0, kSysinfoBytes);
            std::memcpy(info, kConsoleId, sizeof kConsoleId);
        }
        s.r[0] = 0;
        break;
    case 3: s.r[0] = kSysinfoAddress; break;
    default: s.r[0] = 0xFFFFFFFFu; break;
    }
    returnToCaller(s);
}

/// r1: 0 the font's address, 1 lock it (fails while locked), 2 unlock.
void BootRom::romFont(Sh4State& s) {
    switch (s.r[1]) {
    case 0: s.r[0] = kFontAddress; break;
    case 1:
        s.r[0] = fontLocked_ ? 0xFFFFFFFFu : 0u;
        fontLocked_ = true;
        break;
    case 2:
        fontLocked_ = false;
        s.r[0] = 0;
        break;
    default: s.r[0] = 0xFFFFFFFFu; break;
    }
    returnToCaller(s);
}

/// r7: 0 a partition's offset and size into the two words at r5, 1 read,
/// 2 write (r4 offset, r5 address, r6 size), 3 delete the partition at r4.
void BootRom::flashRom(Sh4State& s, Sh4Bus& bus) {
    std::int32_t result = -1;
    switch (s.r[7]) {
    case 0: {
        Flash::Partition p{};
        if (std::uint8_t* out = ramAt(bus, s.r[5], 8); out && Flash::partition(s.r[4], p)) {
            std::memcpy(out, &p.offset, 4);
            std::memcpy(out + 4, &p.size, 4);
            result = 0;
        }
        break;
    }
    case 1:
        if (std::uint8_t* out = ramAt(bus, s.r[5], s.r[6])) result = flash_.read(s.r[4], out, s.r[6]);
        break;
    case 2:
        if (const std::uint8_t* in = ramAt(bus, s.r[5], s.r[6])) result = flash_.write(s.r[4], in, s.r[6]);
        break;
    case 3: result = flash_.erase(s.r[4]); break;
    default: break;
    }
    s.r[0] = static_cast<std::uint32_t>(result);
    returnToCaller(s);
}

/// r4: -1 reset, 1 the console's menu, 3 the disc menu: each ends the
/// program here.
void BootRom::system(Sh4State& s) {
    ended_ = true;
    s.halted = true;
    s.r[0] = 0;
    returnToCaller(s);
}

} // namespace dm::dreamcast
