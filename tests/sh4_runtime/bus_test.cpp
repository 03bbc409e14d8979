/*
 * Checks how Sh4Bus turns an address into a RAM byte, a device access or a BusError. Values
 * written through one mirror are read back through another, so a wrong address mask shows up as a
 * wrong value. Each test builds its own bus, which has no devices until attach is called, so an
 * address outside RAM raises an error in the tests that attach none. The device test swaps that
 * error for a logging device and then detaches it.
 */
#include "sh4/image.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zr::sh4 {
namespace {

TEST(Sh4BusTest, MainRamIsLittleEndianAndSeenThroughEveryMirror) {
    Sh4Bus bus;
    bus.write32(0x8C010000u, 0x11223344u);
    EXPECT_EQ(bus.read8(0x0C010000u), 0x44u);
    EXPECT_EQ(bus.read16(0xAC010002u), 0x1122u);
    EXPECT_EQ(bus.read32(0xCC010000u), 0x11223344u);
    EXPECT_EQ(bus.read32(0x6C010000u), 0x11223344u) << "P0 ignores the top three bits";
    // The half-word fills the last two bytes of RAM. Its high byte, 0xBE, lands on the odd
    // address, the highest byte there is.
    bus.write16(0x0CFFFFFEu, 0xBEEFu);
    EXPECT_EQ(bus.read8(0x8CFFFFFFu), 0xBEu);
    bus.write8(0x0C000000u, 0x7Fu);
    EXPECT_EQ(bus.read32(0x0C000000u), 0x7Fu);
    // The 16 MiB repeat through the rest of area 3, as on the console, whose
    // start-up code probes the RAM's size that way.
    bus.write8(0xADFFFFFFu, 0xABu);
    // Offset 0x01FFFFFF from the start of area 3 wraps at 16 MiB to 0x00FFFFFF, so this write
    // replaced the 0xBE stored above.
    EXPECT_EQ(bus.read8(0xACFFFFFFu), 0xABu);
    EXPECT_EQ(bus.read8(0x0FFFFFFFu), 0xABu);
    EXPECT_EQ(bus.read32(0x8E010000u), 0x11223344u);
}

struct UnmappedCase {
    std::uint32_t address;
    unsigned bytes;
    bool write;
    const char* message;
};

TEST(Sh4BusTest, EveryOtherAddressRaisesAnErrorNamingAddressAndSize) {
    // The addresses sit at the edges: 0x0BFFFFFF is one byte below area 3 and 0x10000000 is the
    // first byte after it. 0xEC010000 would become the RAM address 0x0C010000 if its top three
    // bits were dropped, so it shows that the highest segment is no mirror.
    const UnmappedCase cases[] = {
        {0x00000000u, 4, false, "SH-4 32-bit read from unmapped address 0x00000000"},
        {0x0BFFFFFFu, 1, false, "SH-4 8-bit read from unmapped address 0x0BFFFFFF"},
        {0x10000000u, 2, true, "SH-4 16-bit write to unmapped address 0x10000000"},
        {0x10000000u, 8, false, "SH-4 64-bit read from unmapped address 0x10000000"},
        {0x0C000004u, 8, true, "SH-4 64-bit write to misaligned address 0x0C000004"},
        {0x0C000002u, 4, false, "SH-4 32-bit read from misaligned address 0x0C000002"},
        {0x8C000001u, 2, true, "SH-4 16-bit write to misaligned address 0x8C000001"},
        {0xEC010000u, 4, true, "SH-4 32-bit write to unmapped address 0xEC010000"},
        {0xFF000000u, 1, true, "SH-4 8-bit write to unmapped address 0xFF000000"},
    };
    Sh4Bus bus;
    for (const UnmappedCase& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            // The 64-bit cases call raise directly, so they check only how it words the error:
            // 0x0C000004 lies in RAM but is not a multiple of 8, hence "misaligned".
            if (c.bytes == 8) {
                BusError::raise(c.address, c.bytes, c.write);
            } else if (c.write) {
                if (c.bytes == 1) bus.write8(c.address, 0);
                if (c.bytes == 2) bus.write16(c.address, 0);
                if (c.bytes == 4) bus.write32(c.address, 0);
            } else {
                if (c.bytes == 1) bus.read8(c.address);
                if (c.bytes == 2) bus.read16(c.address);
                if (c.bytes == 4) bus.read32(c.address);
            }
            ADD_FAILURE() << "no error";
        } catch (const BusError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.address(), c.address);
            EXPECT_EQ(e.bytes(), c.bytes);
            EXPECT_EQ(e.write(), c.write);
        }
    }
}

/// Devices that note every access and answer a read with its address.
class NotingDevices : public BusDevices {
public:
    std::uint32_t read(std::uint32_t address, unsigned bytes) override {
        log += "r" + std::to_string(bytes) + "@" + std::to_string(address) + " ";
        // Echoing the address lets a caller tell a device's answer from RAM and see how a narrow
        // read cuts it down.
        return address;
    }
    void write(std::uint32_t address, unsigned bytes, std::uint32_t value) override {
        log += "w" + std::to_string(bytes) + "@" + std::to_string(address) + "=" + std::to_string(value) + " ";
    }
    std::string log;
};

TEST(Sh4BusTest, WhatIsNotRamGoesToTheAttachedDevicesAlignedOrRaisesAnError) {
    Sh4Bus bus;
    NotingDevices devices;
    bus.attach(&devices);
    EXPECT_EQ(bus.read32(0xFFE80010u), 0xFFE80010u);
    bus.write16(0x005F8044u, 0x1234u);
    bus.write8(0xA0000001u, 7u);
    EXPECT_EQ(bus.read16(0x04000002u), 0x0002u) << "a read returns the low bits of the device's answer";
    // The log is in decimal and holds the full address: 2684354561 is 0xA0000001, so the segment
    // bits reach the device.
    EXPECT_EQ(devices.log, "r4@4293394448 w2@6258756=4660 w1@2684354561=7 r2@67108866 ");
    bus.write32(0x8C000000u, 5u);
    EXPECT_EQ(bus.read32(0x8C000000u), 5u) << "RAM stays on the inline path";
    EXPECT_THROW(bus.read32(0xFFE80012u), BusError) << "misaligned accesses never reach a device";
    EXPECT_THROW(bus.write16(0x0C000001u, 0), BusError);
    bus.attach(nullptr);
    EXPECT_THROW(bus.read32(0xFFE80010u), BusError);
}

TEST(Sh4BusTest, CopyInLoadsAnImageAndRejectsOneThatDoesNotFit) {
    Sh4Bus bus;
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    bus.copyIn(0x8C010000u, bytes, sizeof bytes);
    EXPECT_EQ(bus.read32(0x0C010000u), 0x04030201u);
    EXPECT_EQ(bus.read8(0x0C010004u), 5u);
    // Five bytes from 0x0CFFFFFC would need one byte at 0x0D000000. Single accesses there wrap to
    // the start of RAM, but an image may not.
    EXPECT_THROW(bus.copyIn(0x0CFFFFFCu, bytes, sizeof bytes), BusError);
    EXPECT_THROW(bus.copyIn(0x00010000u, bytes, sizeof bytes), BusError);
}

} // namespace
} // namespace zr::sh4
