#pragma once
// The system ASIC's own registers: the interrupt status of every event the
// chip collects (normal, external, error) and the masks that send each to
// one of the SH-4's three IRL levels (6, 4, 2: INTEVT 0x320, 0x360, 0x3A0);
// the channel-2 DMA that feeds the graphics chip; the FIFO status that
// programs wait on before touching G2; and the rest kept as written.
#include "dreamcast/register_file.hpp"
#include "dreamcast/sh4/dmac.hpp"

#include <cstdint>

namespace dm::dreamcast {

/// The events of the normal status register (ISTNRM), by bit.
enum class HollyEvent : unsigned {
    RenderDoneVideo = 0,
    RenderDoneIsp = 1,
    RenderDoneTsp = 2,
    VblankIn = 3,
    VblankOut = 4,
    Hblank = 5,
    YuvDone = 6,
    OpaqueListDone = 7,
    OpaqueModifierListDone = 8,
    TranslucentListDone = 9,
    TranslucentModifierListDone = 10,
    PvrDmaDone = 11,
    MapleDmaDone = 12,
    MapleVblankOver = 13,
    GdromDmaDone = 14,
    AicaDmaDone = 15,
    Channel2DmaDone = 19,
    PunchThroughListDone = 21,
};

/// The external lines (ISTEXT), by bit.
enum class HollyLine : unsigned { Gdrom = 0, Aica = 1, Modem = 2, Expansion = 3 };

class SystemAsic : public RegisterFile {
public:
    static constexpr std::uint32_t kBase = 0x005F6800u;
    static constexpr std::uint32_t kSize = 0x400u;

    explicit SystemAsic(Dmac& dmac) : RegisterFile(kSize), dmac_(dmac) {}

    void raise(HollyEvent event) { normal_ |= 1u << static_cast<unsigned>(event); }
    void setLine(HollyLine line, bool asserted);

    /// Whether IRL level 6, 4 or 2 (`level`) has an unmasked event asking.
    bool levelPending(unsigned level) const;

protected:
    std::uint32_t readWord(std::uint32_t offset) override;
    void writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) override;

private:
    std::uint32_t normalStatus() const;
    void startChannel2();

    Dmac& dmac_;
    std::uint32_t normal_ = 0;
    std::uint32_t external_ = 0;
    std::uint32_t error_ = 0;
};

} // namespace dm::dreamcast
