#pragma once
// The SH-4's bus state controller: memory timing kept as written, and port A
// (PCTRA, PDTRA), whose bits 8 and 9 tell the program which video cable is
// plugged in. The machine's cable is VGA (both bits low), so that programs
// choose the 640 x 480 progressive modes the host window shows best.
#include "dreamcast/register_file.hpp"

namespace dm::dreamcast {

class Bsc : public RegisterFile {
public:
    static constexpr std::uint32_t kBase = 0xFF800000u;
    Bsc() : RegisterFile(0x100) {}

protected:
    std::uint32_t readWord(std::uint32_t offset) override;
};

} // namespace dm::dreamcast
