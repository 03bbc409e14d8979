/*
 * Handles what the bus's inline RAM path does not: allocating the RAM, passing other accesses to
 * the attached devices, bulk copies, and the errors. slowRead and slowWrite are reached when the
 * inline test fails, which does not say why, so they test alignment again and let only aligned
 * accesses through to a device.
 */
#include "sh4/image.hpp"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace zr::sh4 {

namespace {

std::string busMessage(std::uint32_t address, unsigned bytes, bool write) {
    // Sizes above 8 come from copyIn, which needs no alignment, so they are reported as unmapped.
    const bool misaligned = bytes <= 8 && (address & (bytes - 1)) != 0;
    char text[96];
    std::snprintf(text, sizeof text, "SH-4 %u-bit %s %s address 0x%08X", bytes * 8, write ? "write to" : "read from",
                  misaligned ? "misaligned" : "unmapped", static_cast<unsigned>(address));
    return text;
}

} // namespace

BusError::BusError(std::uint32_t address, unsigned bytes, bool write)
    : std::runtime_error(busMessage(address, bytes, write)), address_(address), bytes_(bytes), write_(write) {}

// The RAM comes from calloc, so delete would not match it.
void Sh4Bus::FreeRam::operator()(std::uint8_t* p) const { std::free(p); }

void BusError::raise(std::uint32_t address, unsigned bytes, bool write) { throw BusError(address, bytes, write); }

// calloc leaves the zeroing to the system, which hands out zeroed pages
// only as they are touched.
Sh4Bus::Sh4Bus() : ram_(static_cast<std::uint8_t*>(std::calloc(kRamSize, 1))) {
    if (!ram_) throw std::bad_alloc();
}

std::uint32_t Sh4Bus::slowRead(std::uint32_t address, unsigned bytes) {
    if ((address & (bytes - 1)) != 0 || devices_ == nullptr) BusError::raise(address, bytes, false);
    return devices_->read(address, bytes);
}

void Sh4Bus::slowWrite(std::uint32_t address, unsigned bytes, std::uint32_t value) {
    if ((address & (bytes - 1)) != 0 || devices_ == nullptr) BusError::raise(address, bytes, true);
    devices_->write(address, bytes, value);
}

void Sh4Bus::copyIn(std::uint32_t address, const void* data, std::size_t size) {
    if (size == 0) return;
    // Must come before the narrowing cast and before ramOffset, where kRamSize - size would wrap
    // for a larger size.
    if (size > kRamSize) throw BusError(address, static_cast<unsigned>(kRamSize), true);
    const std::int64_t offset = ramOffset(address, static_cast<std::uint32_t>(size));
    if (offset < 0) throw BusError(address, static_cast<unsigned>(size), true);
    std::memcpy(ram_.get() + offset, data, size);
}

} // namespace zr::sh4
