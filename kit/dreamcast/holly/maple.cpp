#include "dreamcast/holly/maple.hpp"

#include <algorithm>
#include <cstdio>

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kMdstar = 0x04;
constexpr std::uint32_t kMdtsel = 0x10;
constexpr std::uint32_t kMden = 0x14;
constexpr std::uint32_t kMdst = 0x18;
constexpr std::uint32_t kMsys = 0x80;
/// A list longer than this is taken as a damaged one and stopped.
constexpr unsigned kMostDescriptors = 256;
/// Descriptor patterns: a frame to send, and the end of a light gun's list.
constexpr std::uint32_t kNormalPattern = 0;
/// MSYS bits 9-8: 0 for 2 Mbit/s, 1 for 1, 2 for 4, 3 for 8.
constexpr Cycles kCyclesPerWordAt[4] = {32 * kCpuHz / 2'000'000, 32 * kCpuHz / 1'000'000, 32 * kCpuHz / 4'000'000,
                                        32 * kCpuHz / 8'000'000};
/// MSYS bits 31-16 count the timeout in steps of 20 ns.
constexpr Cycles kCyclesPerTimeoutStep = kCpuHz / 50'000'000;
/// The least a list takes, so that its end is always an event to come.
constexpr Cycles kShortestList = kCpuHz / 100'000;

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

} // namespace

Maple::Maple(zr::sh4::Sh4Bus& bus, Scheduler& scheduler, SystemAsic& asic,
             std::function<void(const std::string&)> log)
    : RegisterFile(kSize), bus_(bus), scheduler_(scheduler), asic_(asic), log_(std::move(log)) {
    done_ = scheduler_.add([this] {
        busy_ = false;
        asic_.raise(HollyEvent::MapleDmaDone);
    });
}

void Maple::plug(unsigned port, unsigned unit, MapleDevice* device) {
    if (port < maple::kPorts && unit < maple::kUnits) units_[port][unit] = device;
}

void Maple::onVblank() {
    for (auto& port : units_) {
        for (MapleDevice* device : port) {
            if (device != nullptr) device->vblank();
        }
    }
    if ((word(kMdtsel) & 1u) && (word(kMden) & 1u)) start();
}

std::uint32_t Maple::readWord(std::uint32_t offset) {
    if (offset == kMdst) return busy_ ? 1u : 0u;
    return word(offset);
}

void Maple::writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) {
    if (offset == kMdst) {
        if ((value & 1u) && (word(kMden) & 1u)) start();
        return;
    }
    RegisterFile::writeWord(offset, value, bytes);
}

void Maple::start() {
    if (busy_) return;
    busy_ = true;
    const Cycles took = runList();
    scheduler_.schedule(done_, scheduler_.now() + std::max(took, kShortestList));
}

Cycles Maple::wordCycles() const { return kCyclesPerWordAt[(word(kMsys) >> 8) & 3u]; }
Cycles Maple::timeoutCycles() const { return Cycles{word(kMsys) >> 16} * kCyclesPerTimeoutStep; }

void Maple::damaged(const std::string& what) {
    // Once per run: a program that keeps sending the same list would
    // otherwise fill the log at every vblank.
    if (reported_) return;
    reported_ = true;
    if (log_) log_("maple bus: " + what + "; the rest of the list is not sent");
}

/// Each descriptor: a control word (bit 31 ends the list, bits 17-16 the
/// port, bits 10-8 the pattern, bits 7-0 the frame's payload in words), the
/// address its answer goes to, then the frame: its header and payload.
/// Other patterns carry no address or frame. The list and the answers must
/// lie in system RAM.
Cycles Maple::runList() {
    std::uint32_t address = word(kMdstar);
    Cycles took = 0;
    for (unsigned i = 0; i < kMostDescriptors; ++i) {
        if (zr::sh4::Sh4Bus::alignedRamOffset(address, 4) < 0) {
            damaged("the list at " + hex(address) + " is not in system RAM");
            break;
        }
        const std::uint32_t control = bus_.read32(address);
        const bool last = (control >> 31) != 0;
        if (((control >> 8) & 7u) != kNormalPattern) {
            address += 4;
            if (last) break;
            continue;
        }
        const unsigned length = control & 0xFFu;
        const unsigned port = (control >> 16) & 3u;
        const std::uint32_t receive = bus_.read32(address + 4);
        const std::uint32_t payloadAt = address + 12;
        if (zr::sh4::Sh4Bus::ramOffset(address, 12 + 4 * length) < 0) {
            damaged("a frame at " + hex(address) + " runs out of system RAM");
            break;
        }
        if (zr::sh4::Sh4Bus::alignedRamOffset(receive, 4) < 0) {
            damaged("a frame's answer goes to " + hex(receive) + ", not to system RAM");
            break;
        }
        MapleFrame frame = MapleFrame::fromHeader(bus_.read32(address + 8));
        frame.payload.resize(length);
        for (unsigned w = 0; w < length; ++w) frame.payload[w] = bus_.read32(payloadAt + 4 * w);
        took += (1 + length) * wordCycles();
        if (transfer(port, frame)) {
            const auto words = static_cast<std::uint32_t>(1 + frame.payload.size());
            if (zr::sh4::Sh4Bus::ramOffset(receive, 4 * words) < 0) {
                damaged("a frame's answer at " + hex(receive) + " runs out of system RAM");
                break;
            }
            bus_.write32(receive, frame.header());
            for (std::uint32_t w = 0; w < frame.payload.size(); ++w) bus_.write32(receive + 4 + 4 * w, frame.payload[w]);
            took += words * wordCycles();
        } else {
            bus_.write32(receive, maple::kNoResponse);
            took += timeoutCycles();
        }
        address = payloadAt + 4 * length;
        if (last) break;
    }
    return took;
}

/// The frame goes to the unit its recipient address names on the
/// descriptor's port; a slot answers only behind a main unit. The answer
/// replaces the frame.
bool Maple::transfer(unsigned port, MapleFrame& frame) {
    const unsigned unit = maple::unitOf(frame.recipient);
    if (unit >= maple::kUnits || units_[port][0] == nullptr || units_[port][unit] == nullptr) return false;
    MapleFrame answer = units_[port][unit]->answer(frame);
    answer.recipient = frame.sender;
    answer.sender = maple::address(port, unit);
    if (unit == 0) {
        for (unsigned slot = 1; slot < maple::kUnits; ++slot) {
            if (units_[port][slot] != nullptr) answer.sender |= maple::address(port, slot) & 0x1Fu;
        }
    }
    if (answer.payload.size() > 0xFF) answer.payload.resize(0xFF);
    frame = std::move(answer);
    return true;
}

} // namespace dm::dreamcast
