#pragma once
// One maple frame: the header word (command, recipient, sender, length in
// words, one byte each, command lowest) and the payload's words. The same
// layout carries a command to a device and its answer back. Addresses name a
// port in bits 7-6 and a unit below: 0x20 is the main unit (the device in the
// port), bits 0-4 the sub-units in its slots. In the address a main unit
// sends, bits 0-4 also tell which slots hold a sub-unit.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace dm::dreamcast {

namespace maple {

inline constexpr unsigned kPorts = 4;
/// The main unit and its five slots.
inline constexpr unsigned kUnits = 6;

// Commands a program sends.
inline constexpr std::uint8_t kDeviceInfo = 0x01;
inline constexpr std::uint8_t kExtendedInfo = 0x02;
inline constexpr std::uint8_t kReset = 0x03;
inline constexpr std::uint8_t kShutdown = 0x04;
inline constexpr std::uint8_t kGetCondition = 0x09;
inline constexpr std::uint8_t kGetMediaInfo = 0x0A;
inline constexpr std::uint8_t kBlockRead = 0x0B;
inline constexpr std::uint8_t kBlockWrite = 0x0C;
/// Ends a block's write (phase 4), and asks for the last error.
inline constexpr std::uint8_t kCompleteWrite = 0x0D;
inline constexpr std::uint8_t kSetCondition = 0x0E;

// Answers.
inline constexpr std::uint8_t kDeviceInfoAnswer = 0x05;
inline constexpr std::uint8_t kExtendedInfoAnswer = 0x06;
inline constexpr std::uint8_t kAcknowledge = 0x07;
inline constexpr std::uint8_t kDataTransfer = 0x08;
inline constexpr std::uint8_t kFunctionUnsupported = 0xFE; // -2
inline constexpr std::uint8_t kUnknownCommand = 0xFD;      // -3
inline constexpr std::uint8_t kResend = 0xFC;              // -4
inline constexpr std::uint8_t kFileError = 0xFB;           // -5

/// What the receive buffer holds when nothing answered.
inline constexpr std::uint32_t kNoResponse = 0xFFFFFFFFu;

// Function codes as the payload's first word carries them.
inline constexpr std::uint32_t kController = 0x01000000u;
inline constexpr std::uint32_t kMemoryCard = 0x02000000u;
inline constexpr std::uint32_t kLcd = 0x04000000u;
inline constexpr std::uint32_t kClock = 0x08000000u;

/// The address of a port's unit (0: the main unit, 1 to 5 its slots).
constexpr std::uint8_t address(unsigned port, unsigned unit) {
    return static_cast<std::uint8_t>((port & 3u) << 6 | (unit == 0 ? 0x20u : 1u << ((unit - 1) & 7u)));
}

/// The unit an address names (the main unit when bit 5 is set, else the
/// lowest slot bit), or kUnits when it names none.
unsigned unitOf(std::uint8_t address);

} // namespace maple

struct MapleFrame {
    std::uint8_t command = 0;
    std::uint8_t recipient = 0;
    std::uint8_t sender = 0;
    std::vector<std::uint32_t> payload;

    std::uint32_t header() const;
    /// The header word's fields; the payload is left empty.
    static MapleFrame fromHeader(std::uint32_t word);
};

/// Bytes laid into little-endian words, as the SH-4 sees a structure in a
/// frame's payload: byte i is bits 8*(i%4) of word i/4. The last word is
/// padded with zeros.
std::vector<std::uint32_t> packBytes(std::span<const std::uint8_t> bytes);
/// Words as bytes, the inverse of packBytes.
std::vector<std::uint8_t> unpackWords(std::span<const std::uint32_t> words);

/// What a device reports for device info (answer 0x05: 28 words) and, with
/// its version text, for extended device info (0x06: 48 words).
struct MapleDeviceInfo {
    std::uint32_t functions = 0;
    std::uint32_t functionData[3] = {};
    std::uint8_t areaCode = 0xFF; ///< every region
    std::uint8_t connectorDirection = 0;
    std::string_view name;    ///< padded with spaces to 30 bytes
    std::string_view licence; ///< padded with spaces to 60 bytes
    std::uint16_t standbyPower = 0; ///< in 0.1 mA
    std::uint16_t maxPower = 0;
    std::string_view version; ///< extended info's 80 bytes, padded with spaces

    std::vector<std::uint32_t> words(bool extended) const;
};

} // namespace dm::dreamcast
