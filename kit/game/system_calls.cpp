/*
 * Carries out the calls a guest program makes with trapa: serve checks the number, lets call pick
 * the handler, puts the result in r0 and steps past the instruction. The handlers take their
 * arguments from the guest's registers, turn guest addresses into host pointers with guestBytes or
 * guestString, and pass the work to the members of GameServices. A missing file or save comes back
 * to the guest as kNoSuchFile, while a bad stream, frame size or sample count throws and leaves
 * serve as a GameFault.
 */
#include "game/system_calls.hpp"

#include "game/fault.hpp"
#include "game/guest_memory.hpp"
#include "game/stop_request.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace dm::game {
namespace {

using zr::sh4::Sh4Bus;
using zr::sh4::Sh4State;

// Indexed by number - kCallExit, so the order must follow the call numbers; the assertion below
// checks the count only.
constexpr const char* kNames[] = {"exit",       "write", "file size", "file read", "present",
                                  "input",      "ticks", "audio",     "save read", "save write"};
static_assert(std::size(kNames) == kCallSaveWrite - kCallExit + 1, "one name per call of guest/contract.h");

std::string callText(std::uint32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(number));
    return text;
}

/// A save name argument; empty when it is not a valid name.
std::string saveName(Sh4Bus& bus, std::uint32_t address) {
    // A string that cannot be had and a name that breaks the rules look the same to the callers,
    // which answer both with kNoSuchFile instead of a fault.
    const std::optional<std::string> name = guestString(bus, address, kMaxSaveName);
    return name && isValidSaveName(*name) ? *name : std::string{};
}

} // namespace

const char* systemCallName(std::uint32_t number) {
    // The range test keeps the index inside the table: 0x24 - 0x20 gives 4, "present".
    return number >= kCallExit && number <= kCallSaveWrite ? kNames[number - kCallExit] : "";
}

SystemCalls::SystemCalls(GameServices services)
    : services_(services), start_(std::chrono::steady_clock::now()) {}

void SystemCalls::serve(Sh4State& s, Sh4Bus& bus, std::uint32_t number) {
    const auto start = FrameStats::Clock::now();
    // Unknown numbers must stop here, since the default branch of call would take them for a save
    // write.
    if (*systemCallName(number) == '\0') {
        throw GameFault("unknown system call trapa #" + callText(number) + " at pc " + hex32(s.pc));
    }
    try {
        const std::uint32_t result = call(s, bus, number);
        // The exit call has no result, so the guest's r0 stays as it was.
        if (number != kCallExit) s.r[0] = result;
    } catch (const std::exception& e) {
        // s.pc still names the trapa itself, because it moves on only after a call that succeeded.
        throw GameFault("system call " + callText(number) + " (" + systemCallName(number) + ") at pc " +
                        hex32(s.pc) + ": " + e.what());
    }
    // A stop request is honoured here, between two calls: the call that was
    // running when it came (a save being written) has finished.
    if (services_.frames.ended() != FrameEnd::None) s.halted = true;
    // A game that has already made its exit call keeps its own code and does not count as stopped.
    if (stopRequested() && !exitCode_) {
        stopped_ = true;
        s.halted = true;
    }
    // SH-4 instructions are two bytes long; this step is taken for a halted game too.
    s.pc += 2;
    services_.stats.addSystemCall(FrameStats::Clock::now() - start);
}

std::uint32_t SystemCalls::call(Sh4State& s, Sh4Bus& bus, std::uint32_t number) {
    switch (number) {
    case kCallExit:
        exitCode_ = static_cast<int>(s.r[4]);
        s.halted = true;
        return 0;
    case kCallWrite: return write(s, bus);
    case kCallFileSize: return fileSize(s, bus);
    case kCallFileRead: return fileRead(s, bus);
    case kCallPresent: return present(s, bus);
    case kCallInput: return input();
    case kCallTicks:
        // Counts from the construction of this object and wraps to 0 after 2^32 ms, about 49.7
        // days.
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - start_)
                                              .count());
    case kCallAudio: return audio(s, bus);
    case kCallSaveRead: return saveRead(s, bus);
    // Only kCallSaveWrite gets here, as serve has turned away numbers outside the range.
    default: return saveWrite(s, bus);
    }
}

std::uint32_t SystemCalls::write(Sh4State& s, Sh4Bus& bus) {
    std::FILE* stream = s.r[4] == KIT_STREAM_OUT ? services_.out : s.r[4] == KIT_STREAM_ERROR ? services_.err : nullptr;
    if (stream == nullptr) throw GameFault("no stream " + std::to_string(s.r[4]) + " (1 is output, 2 errors)");
    const std::uint8_t* bytes = guestBytes(bus, s.r[5], s.r[6]);
    if (s.r[6] != 0) std::fwrite(bytes, 1, s.r[6], stream);
    std::fflush(stream);
    return s.r[6];
}

const DiscEntry* SystemCalls::discFile(Sh4Bus& bus, std::uint32_t address) {
    const std::optional<std::string> path = guestString(bus, address, kMaxPath);
    return path ? services_.disc.find(*path) : nullptr;
}

std::uint32_t SystemCalls::fileSize(Sh4State& s, Sh4Bus& bus) {
    const DiscEntry* file = discFile(bus, s.r[4]);
    return file ? file->size : kNoSuchFile;
}

std::uint32_t SystemCalls::fileRead(Sh4State& s, Sh4Bus& bus) {
    const DiscEntry* file = discFile(bus, s.r[4]);
    if (file == nullptr) return kNoSuchFile;
    const std::uint32_t offset = s.r[6];
    // Testing the offset first keeps the subtraction from wrapping. For a 100-byte file, offset 90
    // and r7 = 50 give 10 bytes; offset 100 or more gives 0.
    const std::uint32_t length = offset >= file->size ? 0 : std::min(s.r[7], file->size - offset);
    std::uint8_t* destination = guestBytes(bus, s.r[5], length);
    return services_.disc.read(*file, offset, destination, length);
}

std::uint32_t SystemCalls::present(Sh4State& s, Sh4Bus& bus) {
    const std::uint32_t width = s.r[5];
    const std::uint32_t height = s.r[6];
    // Must come before the byte count below, which multiplies the guest's own numbers; each pixel
    // takes two bytes.
    if (width == 0 || height == 0 || width > kMaxFrameWidth || height > kMaxFrameHeight) {
        throw GameFault("a frame of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels is not between 1 x 1 and " + std::to_string(kMaxFrameWidth) + " x " +
                        std::to_string(kMaxFrameHeight));
    }
    const std::uint8_t* pixels = guestBytes(bus, s.r[4], width * height * 2);
    return services_.frames.present(pixels, static_cast<int>(width), static_cast<int>(height));
}

std::uint32_t SystemCalls::input() {
    // Events are polled first so that the buttons returned include what has just arrived.
    services_.frames.pollEvents();
    return services_.input.buttons();
}

std::uint32_t SystemCalls::audio(Sh4State& s, Sh4Bus& bus) {
    const std::uint32_t count = s.r[5];
    // Without this limit count * 2 could wrap in 32 bits: 0x80000001 samples would pass as 2
    // bytes.
    if (count > Sh4Bus::kRamSize / 2) throw GameFault(std::to_string(count) + " samples do not fit in RAM");
    const std::uint8_t* bytes = guestBytes(bus, s.r[4], count * 2);
    // The copy gives the queue properly aligned 16-bit samples, wherever the guest placed its
    // bytes.
    std::vector<std::int16_t> samples(count);
    if (count != 0) std::memcpy(samples.data(), bytes, count * 2);
    return static_cast<std::uint32_t>(services_.audio.queue(samples.data(), samples.size()));
}

std::uint32_t SystemCalls::saveRead(Sh4State& s, Sh4Bus& bus) {
    const std::string name = saveName(bus, s.r[4]);
    if (name.empty()) return kNoSuchFile;
    // The guest gets the save's first r6 bytes: a longer save is cut there.
    const std::optional<std::vector<std::uint8_t>> save = services_.saves.read(name, s.r[6]);
    if (!save) return kNoSuchFile;
    // Bounds the copy by r6 whatever length the store returned, so the guest's buffer is not
    // overrun.
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(save->size(), s.r[6]));
    std::uint8_t* destination = guestBytes(bus, s.r[5], count);
    if (count != 0) std::memcpy(destination, save->data(), count);
    return count;
}

std::uint32_t SystemCalls::saveWrite(Sh4State& s, Sh4Bus& bus) {
    const std::string name = saveName(bus, s.r[4]);
    if (name.empty()) return kNoSuchFile;
    const std::uint8_t* source = guestBytes(bus, s.r[5], s.r[6]);
    return services_.saves.write(name, {source, s.r[6]}) ? 0 : kNoSuchFile;
}

} // namespace dm::game
