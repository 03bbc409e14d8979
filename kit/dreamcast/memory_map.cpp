/*
 * Finds the device behind each bus address and passes the access on. An address picks a 64 KiB
 * page in one of two tables, physical or P4, and a Router placed on a page searches its own ranges
 * by offset. Where neither finds a device, the access ends in MemoryMap::unmapped and a read gives
 * 0. Map and routers keep plain pointers, so the devices must outlive them.
 */
#include "dreamcast/memory_map.hpp"

#include <cstdio>
#include <cstring>

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kP4Base = 0xE0000000u;
constexpr std::uint32_t kArea7 = 0x1C000000u;
constexpr unsigned kPageShift = 16;
/// Past this many distinct lines a program that sweeps unmapped space would
/// only bury the log.
constexpr std::size_t kMostLogged = 256;

} // namespace

std::uint32_t loadLittle(const std::uint8_t* p, unsigned bytes) {
    if (bytes == 1) return *p;
    // memcpy lets p have any alignment; the bytes are taken in the host's own order, so this
    // relies on a little-endian host.
    if (bytes == 2) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void storeLittle(std::uint8_t* p, unsigned bytes, std::uint32_t value) {
    if (bytes == 1) {
        *p = static_cast<std::uint8_t>(value);
    } else if (bytes == 2) {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(p, &v, 2);
    } else {
        std::memcpy(p, &value, 4);
    }
}

MemoryMap::MemoryMap(std::function<void(const std::string&)> log, const zr::sh4::Sh4State& cpu)
    : log_(std::move(log)), cpu_(cpu) {}

void MemoryMap::mapPhysical(std::uint32_t first, std::uint32_t size, Device& device) {
    // The end page is excluded: 0x00800000 bytes from 0x04000000 fill pages 0x400 to 0x47F.
    for (std::uint32_t page = first >> kPageShift; page < (first + size) >> kPageShift; ++page) {
        physical_[page & (kPages - 1)] = &device;
    }
}

void MemoryMap::mapP4(std::uint32_t first, std::uint32_t size, Device& device) {
    // Needs 64 bits: a window reaching the top of the address space, such as 0xFF000000 plus
    // 0x01000000, would end at 0 in 32 bits and map nothing.
    const std::uint64_t end = static_cast<std::uint64_t>(first) + size;
    for (std::uint64_t page = first >> kPageShift; page < end >> kPageShift; ++page) {
        p4_[page & (kPages - 1)] = &device;
    }
}

Device* MemoryMap::deviceAt(std::uint32_t address) const {
    // Must come first: without its top bits this range would look like area 7.
    if ((address & 0xFC000000u) == 0x7C000000u) return operandCacheRam_;
    if (address >= kP4Base) return p4_[(address >> kPageShift) & (kPages - 1)];
    const std::uint32_t physical = address & zr::sh4::Sh4Bus::kPhysicalMask;
    // Dropping the top three bits gives both views one slot: 0x1F000000 and 0xFF000000 both reach
    // 0x1F00.
    if (physical >= kArea7) return p4_[(physical >> kPageShift) & (kPages - 1)];
    return physical_[physical >> kPageShift];
}

std::uint32_t MemoryMap::read(std::uint32_t address, unsigned bytes) {
    if (Device* device = deviceAt(address)) return device->read(address, bytes);
    unmapped(address, bytes, false, 0);
    return 0;
}

void MemoryMap::write(std::uint32_t address, unsigned bytes, std::uint32_t value) {
    if (Device* device = deviceAt(address)) return device->write(address, bytes, value);
    unmapped(address, bytes, true, value);
}

void MemoryMap::unmapped(std::uint32_t address, unsigned bytes, bool write, std::uint32_t value) {
    // The size test stops the set growing once full. The value is not in the key, so rewriting one
    // address with new data logs nothing more.
    if (seen_.size() >= kMostLogged || !seen_.emplace(address, bytes, write).second) return;
    char line[160];
    if (write) {
        std::snprintf(line, sizeof line, "unmapped %u-bit write of 0x%0*X to 0x%08X (in the code entered at pc 0x%08X)",
                      bytes * 8, static_cast<int>(bytes * 2), static_cast<unsigned>(value), static_cast<unsigned>(address),
                      static_cast<unsigned>(cpu_.pc));
    } else {
        std::snprintf(line, sizeof line, "unmapped %u-bit read from 0x%08X (in the code entered at pc 0x%08X); it reads 0",
                      bytes * 8, static_cast<unsigned>(address), static_cast<unsigned>(cpu_.pc));
    }
    log_(line);
    if (seen_.size() == kMostLogged) log_("unmapped accesses: no more are logged");
}

void Router::add(std::uint32_t first, std::uint32_t size, Device& device) {
    ranges_.push_back({first & 0xFFFFu, size, &device});
}

Device* Router::find(std::uint32_t address) const {
    const std::uint32_t offset = address & 0xFFFFu;
    for (const Range& range : ranges_) {
        // Unsigned subtraction tests both ends at once: an offset below first wraps to a huge
        // number. Where ranges overlap, the one added first wins.
        if (offset - range.first < range.size) return range.device;
    }
    return nullptr;
}

std::uint32_t Router::read(std::uint32_t address, unsigned bytes) {
    if (Device* device = find(address)) return device->read(address, bytes);
    map_.unmapped(address, bytes, false, 0);
    return 0;
}

void Router::write(std::uint32_t address, unsigned bytes, std::uint32_t value) {
    if (Device* device = find(address)) return device->write(address, bytes, value);
    map_.unmapped(address, bytes, true, value);
}

std::uint32_t MemoryDevice::read(std::uint32_t address, unsigned bytes) {
    // Only the start address wraps, so an access must be aligned to stay inside the array.
    return loadLittle(bytes_ + (address & mask_), bytes);
}

void MemoryDevice::write(std::uint32_t address, unsigned bytes, std::uint32_t value) {
    if (!readOnly_) storeLittle(bytes_ + (address & mask_), bytes, value);
}

} // namespace dm::dreamcast
