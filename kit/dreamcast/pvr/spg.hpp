#pragma once
// The sync pulse generator: the video timing the SPG registers set, where
// the beam is at a given time, what SPG_STATUS reads there, and when the
// vblank-in, vblank-out and hblank interrupts fall, all in SH-4 cycles.
//
// The generator counts pixel clocks (27 MHz, or 13.5 MHz with FB_R_CTRL's
// clock divider on, for the television line rate) along lines of
// SPG_LOAD's hcount + 1 clocks. Its line counter counts the lines of one
// field: progressive, a field is the whole frame of vcount + 1 lines;
// interlaced, vcount + 1 counts both fields, the first having the odd line
// (NTSC: 263 then 262, 59.94 fields a second). Every other register that
// names a line (SPG_VBLANK_INT, SPG_HBLANK_INT, SPG_VBLANK, SPG_STATUS)
// counts the same field lines; KOS's vblank-in at line 260 of a 263-line
// field, in its interlaced and progressive television modes alike, is
// the bottom of the picture in both.
//
// Times are cycles since the generator started, at field 0, line 0,
// pixel 0; the machine keeps that origin and moves it when it reprograms
// the timing. They are exact: a line is not a whole number of cycles
// (858 clocks at 27 MHz are 6355.5 cycles), so every time is rounded from
// the count of pixel clocks, never summed from rounded lines.
#include "dreamcast/scheduler.hpp"

#include <cstdint>

namespace dm::dreamcast {

/// The registers the timing comes from, as raw words, with their offsets in
/// the graphics chip's block (0x005F8000).
struct SpgRegisters {
    static constexpr std::uint32_t kFbRCtrlOffset = 0x044;
    static constexpr std::uint32_t kHblankIntOffset = 0x0C8;
    static constexpr std::uint32_t kVblankIntOffset = 0x0CC;
    static constexpr std::uint32_t kControlOffset = 0x0D0;
    static constexpr std::uint32_t kHblankOffset = 0x0D4;
    static constexpr std::uint32_t kLoadOffset = 0x0D8;
    static constexpr std::uint32_t kVblankOffset = 0x0DC;
    static constexpr std::uint32_t kWidthOffset = 0x0E0;
    static constexpr std::uint32_t kStatusOffset = 0x10C;

    std::uint32_t fbRCtrl = 0;   ///< only its clock divider (bit 23) counts here
    std::uint32_t hblankInt = 0; ///< SPG_HBLANK_INT
    std::uint32_t vblankInt = 0; ///< SPG_VBLANK_INT
    std::uint32_t control = 0;   ///< SPG_CONTROL
    std::uint32_t hblank = 0;    ///< SPG_HBLANK
    std::uint32_t load = 0;      ///< SPG_LOAD
    std::uint32_t vblank = 0;    ///< SPG_VBLANK
    std::uint32_t width = 0;     ///< SPG_WIDTH

    /// The values after a reset: the 15 kHz progressive timing (858 clocks
    /// by 263 lines at 13.5 MHz, 59.83 frames a second) that the boot ROM
    /// reprograms.
    static SpgRegisters powerOn();

    /// Collects them from a register block; `word(offset)` reads one word.
    template <class ReadWord>
    static SpgRegisters read(ReadWord&& word) {
        SpgRegisters r;
        r.fbRCtrl = word(kFbRCtrlOffset);
        r.hblankInt = word(kHblankIntOffset);
        r.vblankInt = word(kVblankIntOffset);
        r.control = word(kControlOffset);
        r.hblank = word(kHblankOffset);
        r.load = word(kLoadOffset);
        r.vblank = word(kVblankOffset);
        r.width = word(kWidthOffset);
        return r;
    }
};

/// When the hblank interrupt is raised (SPG_HBLANK_INT): on one line, on
/// every `line`-th line from line 0, or on every line, each time at pixel
/// clock `pixel` of the line. The fourth mode has no defined meaning and
/// raises nothing here.
struct HblankInterrupt {
    enum class Mode : std::uint8_t { OneLine = 0, EveryNthLine = 1, EveryLine = 2, Undefined = 3 };
    Mode mode = Mode::OneLine;
    unsigned line = 0;
    unsigned pixel = 0;
};

/// A span of a line or a field, [from, to), wrapping past the end when
/// `to` < `from`.
struct CounterWindow {
    unsigned from = 0;
    unsigned to = 0;
    bool contains(unsigned value) const {
        return from <= to ? (value >= from && value < to) : (value >= from || value < to);
    }
};

/// The timing the registers set.
struct VideoTiming {
    std::uint64_t pixelHz = 0;
    unsigned lineClocks = 1;  ///< pixel clocks per line
    unsigned frameLines = 1;  ///< lines per frame (both fields when interlaced)
    bool interlaced = false;
    unsigned vblankInLine = 0;  ///< SPG_VBLANK_INT: the line whose start raises vblank-in
    unsigned vblankOutLine = 0; ///< and vblank-out
    HblankInterrupt hblankInterrupt;
    CounterWindow activePixels; ///< SPG_HBLANK: from hbend to hbstart
    CounterWindow activeLines;  ///< SPG_VBLANK: from vbend to vbstart
    unsigned hsyncClocks = 0;   ///< SPG_WIDTH: the sync pulses at the start of each line
    unsigned vsyncLines = 0;    ///< and of each field

    /// The lines of field number `field` (counted from the start).
    unsigned fieldLines(std::uint64_t field) const;
    /// Fields a second.
    double fieldHz() const;
    /// SH-4 cycles in one line, as a real number.
    double lineCycles() const;
};

VideoTiming videoTiming(const SpgRegisters& registers);

/// Where the beam is: which field since the start, its line and pixel clock.
struct BeamPosition {
    std::uint64_t field = 0;
    unsigned line = 0;
    unsigned pixel = 0;
};

BeamPosition beamAt(const VideoTiming& timing, Cycles since);
/// The first cycle of field number `field`.
Cycles fieldStart(const VideoTiming& timing, std::uint64_t field);

/// What SPG_STATUS reads with the beam at `beam`: the line (bits 9 to 0),
/// the field (10; 0 for the first field and always when progressive),
/// blanking (11), horizontal sync (12) and vertical sync (13).
std::uint32_t spgStatus(const VideoTiming& timing, const BeamPosition& beam);

/// The first time after `after` that the beam reaches `pixel` of `line`,
/// or kNever when no field has it.
Cycles nextBeamAt(const VideoTiming& timing, Cycles after, unsigned line, unsigned pixel);
Cycles nextVblankIn(const VideoTiming& timing, Cycles after);
Cycles nextVblankOut(const VideoTiming& timing, Cycles after);
/// The next hblank interrupt after `after`, or kNever when none comes.
Cycles nextHblankInterrupt(const VideoTiming& timing, Cycles after);

} // namespace dm::dreamcast
