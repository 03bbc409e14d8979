#pragma once
// The address map behind the SH-4 bus: every access that is not main RAM
// (which the translated code reaches inline) comes here and goes, through
// one table of 64 KiB pages, to the device that the console has there. An
// address that no device maps is logged once and reads as zero, so that a
// register we do not know never ends a game.
#include "sh4/image.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace dm::dreamcast {

/// A device on the bus: aligned accesses of 1, 2 or 4 bytes, given the
/// address as the CPU issued it (P0 to P3 addresses keep their top bits).
using Device = zr::sh4::BusDevices;

class MemoryMap : public zr::sh4::BusDevices {
public:
    /// `log` takes one line about an access nothing maps; `cpu` names the
    /// program counter in it.
    MemoryMap(std::function<void(const std::string&)> log, const zr::sh4::Sh4State& cpu);

    /// Maps the physical bytes [first, first + size) (29-bit addresses, any
    /// multiple of 64 KiB) to `device`, in every P0 to P3 mirror.
    void mapPhysical(std::uint32_t first, std::uint32_t size, Device& device);
    /// Maps [first, first + size) of P4 (0xE0000000 and up) to `device`;
    /// area 7 (physical 0x1C000000 to 0x1FFFFFFF) reaches the same devices.
    void mapP4(std::uint32_t first, std::uint32_t size, Device& device);

    /// The operand cache's RAM mode: 0x7C000000 to 0x7FFFFFFF go to `device`.
    void mapOperandCacheRam(Device& device) { operandCacheRam_ = &device; }

    std::uint32_t read(std::uint32_t address, unsigned bytes) override;
    void write(std::uint32_t address, unsigned bytes, std::uint32_t value) override;

    /// Logs (once) an access that no device maps; devices that route their
    /// own window on (Router) call it for the holes in it.
    void unmapped(std::uint32_t address, unsigned bytes, bool write, std::uint32_t value);

    /// Distinct unmapped accesses logged so far.
    std::size_t unmappedSeen() const { return seen_.size(); }

private:
    static constexpr std::size_t kPages = 0x2000; // 512 MiB in 64 KiB pages
    Device* deviceAt(std::uint32_t address) const;

    std::array<Device*, kPages> physical_{};
    std::array<Device*, kPages> p4_{};
    Device* operandCacheRam_ = nullptr;
    std::function<void(const std::string&)> log_;
    const zr::sh4::Sh4State& cpu_;
    std::set<std::tuple<std::uint32_t, unsigned, bool>> seen_;
};

/// One 64 KiB page of the map shared by several devices (the system ASIC's
/// page holds its own registers, the maple bus's, the GD-ROM drive's, G1's,
/// G2's and the graphics chip's): routes each access by its offset in the
/// page, and reports the holes to the map.
class Router : public Device {
public:
    explicit Router(MemoryMap& map) : map_(map) {}
    /// Sends the page's bytes [first, first + size) to `device`.
    void add(std::uint32_t first, std::uint32_t size, Device& device);

    std::uint32_t read(std::uint32_t address, unsigned bytes) override;
    void write(std::uint32_t address, unsigned bytes, std::uint32_t value) override;

private:
    struct Range {
        std::uint32_t first;
        std::uint32_t size;
        Device* device;
    };
    Device* find(std::uint32_t address) const;

    MemoryMap& map_;
    std::vector<Range> ranges_;
};

/// Bytes behind a window of the map that wraps every `mask + 1` bytes:
/// RAM-like areas (video and sound RAM, flash, the boot ROM, the operand
/// cache's RAM), read and written little-endian through the low address
/// bits. A read-only one ignores writes.
class MemoryDevice : public Device {
public:
    MemoryDevice(std::uint8_t* bytes, std::uint32_t mask, bool readOnly = false)
        : bytes_(bytes), mask_(mask), readOnly_(readOnly) {}
    std::uint32_t read(std::uint32_t address, unsigned bytes) override;
    void write(std::uint32_t address, unsigned bytes, std::uint32_t value) override;

private:
    std::uint8_t* bytes_;
    std::uint32_t mask_;
    bool readOnly_;
};

/// A window that takes every access and forgets it, reading as zero: the
/// cache and TLB arrays, which programs write to invalidate what the machine
/// does not model.
class Sink : public Device {
public:
    std::uint32_t read(std::uint32_t, unsigned) override { return 0; }
    void write(std::uint32_t, unsigned, std::uint32_t) override {}
};

/// Little-endian loads and stores of 1, 2 or 4 bytes in host memory.
std::uint32_t loadLittle(const std::uint8_t* p, unsigned bytes);
void storeLittle(std::uint8_t* p, unsigned bytes, std::uint32_t value);

} // namespace dm::dreamcast
