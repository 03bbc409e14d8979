#pragma once
// The sound chip's memory as its ARM7 sees it: sound RAM at 0 (its 2 MiB
// repeated up to 0x7FFFFF) and the chip's registers at 0x800000 (the same
// ones the SH-4 reaches at 0x00700000). Nothing else answers: reads there
// give 0, writes are dropped, and the core fetches only from sound RAM (and
// the wrap below 0, see fetchable).
#include "dreamcast/aica/arm7.hpp"
#include "dreamcast/register_file.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace dm::dreamcast {

class AicaArmBus final : public Arm7Bus {
public:
    static constexpr std::uint32_t kRamWindow = 0x00800000u;
    static constexpr std::uint32_t kRegisterBase = 0x00800000u;
    static constexpr std::uint32_t kRegisterSize = 0x00010000u;
    static constexpr std::uint32_t kWrapStart = 0xFFFFFF00u;

    /// `ram`: sound RAM, `ramMask` + 1 bytes; `registers`: the chip's.
    AicaArmBus(std::uint8_t* ram, std::uint32_t ramMask, Device& registers)
        : ram_(ram), ramMask_(ramMask), registers_(registers) {}

    std::uint32_t read32(std::uint32_t address) override { return read(address & ~3u, 4); }
    std::uint16_t read16(std::uint32_t address) override { return static_cast<std::uint16_t>(read(address & ~1u, 2)); }
    std::uint8_t read8(std::uint32_t address) override { return static_cast<std::uint8_t>(read(address, 1)); }
    void write32(std::uint32_t address, std::uint32_t value) override { write(address & ~3u, 4, value); }
    void write16(std::uint32_t address, std::uint16_t value) override { write(address & ~1u, 2, value); }
    void write8(std::uint32_t address, std::uint8_t value) override { write(address, 1, value); }
    /// Sound RAM, and the last bytes below address 0: KallistiOS's idle loop
    /// at 0 (0xEAFFFFF8) branches 24 bytes below it, where nothing answers
    /// (the words read as 0, which do nothing), and the pc runs on round to 0.
    bool fetchable(std::uint32_t address) const override { return address < kRamWindow || address >= kWrapStart; }
    /// Sound RAM itself, for the core to reach without a call (its first
    /// copy; the mirrors above come through the calls).
    std::uint8_t* ram(std::uint32_t& mask) override {
        mask = ramMask_;
        return ram_;
    }

    /// Where a line goes about an access that nothing answers (the first
    /// few only), naming the driver's pc as `core` gives it.
    void setLog(std::function<void(const std::string&)> log, const Arm7* core) {
        log_ = std::move(log);
        core_ = core;
    }

private:
    std::uint32_t read(std::uint32_t address, unsigned bytes);
    void write(std::uint32_t address, unsigned bytes, std::uint32_t value);
    void unanswered(std::uint32_t address, unsigned bytes, bool write);

    std::uint8_t* ram_;
    std::uint32_t ramMask_;
    Device& registers_;
    std::function<void(const std::string&)> log_;
    const Arm7* core_ = nullptr;
    unsigned logged_ = 0;
};

} // namespace dm::dreamcast
