#pragma once
// The SH-4's serial port with FIFO (SCIF): what a program sends goes out to
// the host at once, so the transmitter always reads as idle and empty, the
// state KallistiOS waits for before each character; nothing ever arrives.
#include "dreamcast/register_file.hpp"

#include <cstdint>
#include <functional>

namespace dm::dreamcast {

class Scif : public RegisterFile {
public:
    static constexpr std::uint32_t kBase = 0xFFE80000u;

    /// `send` takes each byte written to the transmit FIFO.
    explicit Scif(std::function<void(std::uint8_t)> send) : RegisterFile(0x40), send_(std::move(send)) {}

protected:
    std::uint32_t readWord(std::uint32_t offset) override;
    void writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) override;

private:
    std::function<void(std::uint8_t)> send_;
};

} // namespace dm::dreamcast
