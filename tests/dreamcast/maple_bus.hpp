#pragma once
// A machine with port A's controller and memory card, and frames sent to
// them through a DMA list in RAM as KallistiOS's maple_queue_flush lays it
// out: per frame the descriptor (payload length, port in bits 17-16, bit 31
// on the last), the receive buffer's physical address, the header (command,
// recipient, sender = the port's host address, length) and the payload.
// MDEN then MDST start it; the answers are read back word by word.
#include "dreamcast/gdrom/disc.hpp"
#include "dreamcast/holly/maple_frame.hpp"
#include "dreamcast/holly/maple_vmu.hpp"
#include "dreamcast/machine.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace dm::dreamcast::testing {

inline constexpr std::uint32_t kMdstar = 0xA05F6C04u;
inline constexpr std::uint32_t kMden = 0xA05F6C14u;
inline constexpr std::uint32_t kMdst = 0xA05F6C18u;
inline constexpr std::uint32_t kList = 0x0C200000u;
inline constexpr std::uint32_t kReceive = 0x0C300000u;
/// Each frame's receive buffer, 1 KiB apart, filled with this before a list.
inline constexpr std::uint32_t kUntouched = 0xDEADBEEFu;

struct Command {
    unsigned port;
    unsigned unit;
    std::uint8_t command;
    std::vector<std::uint32_t> payload;
};

/// What the host gives the machine and gets from it.
struct CardHost {
    ControllerState controller;
    std::vector<std::uint8_t> card; ///< empty: no loadCard
    std::vector<std::vector<std::uint8_t>> saves;
    std::vector<std::vector<std::uint8_t>> screens;
    std::vector<std::string> log;
    int vblanks = 0;

    MachineHost host() {
        MachineHost h;
        h.serial = [](std::uint8_t) {};
        h.log = [this](const std::string& line) { log.push_back(line); };
        h.stopRequested = [] { return false; };
        h.vblank = [this] {
            ++vblanks;
            return true;
        };
        h.controller = [this] { return controller; };
        if (!card.empty()) h.loadCard = [this] { return card; };
        h.saveCard = [this](std::span<const std::uint8_t> bytes) { saves.emplace_back(bytes.begin(), bytes.end()); };
        h.cardScreen = [this](std::span<const std::uint8_t> bytes) { screens.emplace_back(bytes.begin(), bytes.end()); };
        return h;
    }
};

class MapleBus {
public:
    explicit MapleBus(CardHost& host) : host_(host), machine_(host.host(), TimeMode::Deterministic, disc_) {
        std::vector<std::uint8_t> ip(0x8000, 0);
        std::memcpy(ip.data(), "SEGA SEGAKATANA SEGA ENTERPRISES", 32);
        const std::vector<std::uint8_t> code = {0x09, 0x00, 0x0B, 0x00, 0x09, 0x00}; // nop, rts, nop
        machine_.boot({ip, code});
    }

    zr::sh4::Sh4Bus& bus() { return machine_.bus(); }
    Machine& machine() { return machine_; }

    /// Writes the list, starts it and returns each frame's answer: the
    /// header and as many words as its length says (one word, 0xFFFFFFFF,
    /// when nothing answered).
    std::vector<std::vector<std::uint32_t>> send(const std::vector<Command>& commands) {
        std::uint32_t at = kList;
        std::uint32_t last = at;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const Command& c = commands[i];
            const auto length = static_cast<std::uint32_t>(c.payload.size());
            for (std::uint32_t w = 0; w < 0x100; ++w) bus().write32(receive(i) + 4 * w, kUntouched);
            last = at;
            bus().write32(at, length | c.port << 16);
            bus().write32(at + 4, receive(i));
            bus().write32(at + 8, std::uint32_t{c.command} | std::uint32_t{maple::address(c.port, c.unit)} << 8 |
                                      (c.port << 6) << 16 | length << 24);
            at += 12;
            for (const std::uint32_t word : c.payload) {
                bus().write32(at, word);
                at += 4;
            }
        }
        bus().write32(last, bus().read32(last) | 0x80000000u);
        bus().write32(kMdstar, kList);
        bus().write32(kMden, 1);
        bus().write32(kMdst, 1);
        std::vector<std::vector<std::uint32_t>> answers;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const std::uint32_t header = bus().read32(receive(i));
            const std::uint32_t words = header == maple::kNoResponse ? 1 : 1 + (header >> 24);
            std::vector<std::uint32_t> answer;
            for (std::uint32_t w = 0; w < words; ++w) answer.push_back(bus().read32(receive(i) + 4 * w));
            answers.push_back(std::move(answer));
        }
        finish();
        return answers;
    }
    std::vector<std::uint32_t> sendOne(const Command& command) { return send({command})[0]; }

    /// Runs the machine until the bus is idle.
    void finish() {
        for (int i = 0; i < 100000 && (bus().read32(kMdst) & 1u); ++i) turn();
    }
    /// Runs the machine to its next vblank.
    void nextVblank() {
        const int before = host_.vblanks;
        for (int i = 0; i < 1000000 && host_.vblanks == before; ++i) turn();
    }
    void turn() {
        machine_.cpu().budget = 0;
        machine_.between(machine_.cpu());
    }

    static std::uint32_t receive(std::size_t frame) { return kReceive + static_cast<std::uint32_t>(frame) * 0x400; }

private:
    CardHost& host_;
    NoDisc disc_;
    Machine machine_;
};

/// A block and phase word as a program writes it: the block's low byte on
/// top, its high byte below, then the phase, then partition 0.
inline std::uint32_t blockWord(unsigned block, unsigned phase = 0) {
    return (block & 0xFFu) << 24 | ((block >> 8) & 0xFFu) << 16 | (phase & 0xFFu) << 8;
}

/// The text bytes `count` long from byte `offset` of the answer's payload.
inline std::string payloadText(const std::vector<std::uint32_t>& answer, std::size_t offset, std::size_t count) {
    std::string text;
    for (std::size_t i = offset; i < offset + count; ++i) {
        text += static_cast<char>(answer[1 + i / 4] >> (8 * (i % 4)));
    }
    return text;
}

} // namespace dm::dreamcast::testing
