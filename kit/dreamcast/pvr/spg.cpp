/*
 * Decodes the sync registers into a VideoTiming and converts between cycles and beam positions,
 * from which the interrupt times follow. timingOf() does the decoding, beamOf() goes from a time
 * to a position and timeOf() goes back, both through ClockRatio. The next... functions share
 * nextMatchingLine(), which steps line by line from the current position. Nothing is stored
 * between calls: each result depends only on the timing and the time passed in.
 */
#include "dreamcast/pvr/spg.hpp"

#include <algorithm>
#include <numeric>

namespace dm::dreamcast {
namespace spg_detail {
namespace {

constexpr std::uint64_t kVideoClockHz = 27'000'000;
constexpr std::uint32_t kFullVideoClock = 1u << 23; // FB_R_CTRL
constexpr std::uint32_t kInterlace = 1u << 4;       // SPG_CONTROL

constexpr unsigned field10(std::uint32_t word, unsigned shift) { return (word >> shift) & 0x3FFu; }

/// Cycles per pixel clock as a reduced fraction, so that counts of clocks
/// convert exactly and without overflow for years of running.
struct ClockRatio {
    // At a 200 MHz CPU clock, 27 MHz reduces to 200 cycles per 27 clocks and 13.5 MHz to 400 per
    // 27.
    std::uint64_t cycles;
    std::uint64_t clocks;

    explicit ClockRatio(std::uint64_t pixelHz)
        : cycles(kCpuHz / std::gcd(kCpuHz, pixelHz)), clocks(pixelHz / std::gcd(kCpuHz, pixelHz)) {}
    /// The first cycle at which `clock` has begun.
    Cycles cyclesAt(std::uint64_t clock) const { return (clock * cycles + clocks - 1) / clocks; }
    /// The clock under way at cycle `at`.
    std::uint64_t clockAt(Cycles at) const { return at * clocks / cycles; }
};

/// Pixel clocks until the field count repeats: a frame, or both fields.
std::uint64_t periodClocks(const VideoTiming& t) {
    // The two fields are summed because fieldLines() gives each at least one line: an interlaced
    // frame of one line has a period of two.
    const std::uint64_t lines = t.interlaced ? t.fieldLines(0) + t.fieldLines(1) : t.frameLines;
    return lines * t.lineClocks;
}

std::uint64_t fieldStartClock(const VideoTiming& t, std::uint64_t field) {
    if (!t.interlaced) return field * periodClocks(t);
    // Whole frames first, then the first field if this is the second. With 525 lines of 858
    // clocks, field 3 starts at 450450 + 225654 = 676104.
    return (field / 2) * periodClocks(t) + (field % 2) * std::uint64_t{t.fieldLines(0)} * t.lineClocks;
}

Cycles timeOf(const VideoTiming& t, std::uint64_t field, unsigned line, unsigned pixel) {
    return ClockRatio(t.pixelHz).cyclesAt(fieldStartClock(t, field) + std::uint64_t{line} * t.lineClocks + pixel);
}

VideoTiming timingOf(const SpgRegisters& registers) {
    VideoTiming t;
    t.pixelHz = (registers.fbRCtrl & kFullVideoClock) ? kVideoClockHz : kVideoClockHz / 2;
    // The registers hold the counts less one, so 857 means 858 clocks. The addition also keeps
    // both counts above zero, and beamOf() divides by them.
    t.lineClocks = field10(registers.load, 0) + 1;
    t.frameLines = field10(registers.load, 16) + 1;
    t.interlaced = (registers.control & kInterlace) != 0;
    t.vblankInLine = field10(registers.vblankInt, 0);
    t.vblankOutLine = field10(registers.vblankInt, 16);
    t.hblankInterrupt.line = field10(registers.hblankInt, 0);
    t.hblankInterrupt.mode = static_cast<HblankInterrupt::Mode>((registers.hblankInt >> 12) & 3u);
    t.hblankInterrupt.pixel = field10(registers.hblankInt, 16);
    // The high half is where blanking ends and so where the active window starts; the low half is
    // where it ends. The lines below follow the same layout.
    t.activePixels = {field10(registers.hblank, 16), field10(registers.hblank, 0)};
    t.activeLines = {field10(registers.vblank, 16), field10(registers.vblank, 0)};
    t.hsyncClocks = registers.width & 0x7Fu;
    t.vsyncLines = (registers.width >> 8) & 0xFu;
    return t;
}

// The inverse of timeOf(): splits the clock count into whole periods and a remainder, then the
// remainder into line and pixel.
BeamPosition beamOf(const VideoTiming& timing, Cycles since) {
    const std::uint64_t clock = ClockRatio(timing.pixelHz).clockAt(since);
    const std::uint64_t period = periodClocks(timing);
    std::uint64_t into = clock % period;
    BeamPosition beam;
    beam.field = clock / period;
    if (timing.interlaced) {
        const std::uint64_t first = std::uint64_t{timing.fieldLines(0)} * timing.lineClocks;
        // An interlaced period holds two fields, so even numbers are first fields and odd ones
        // second fields, as fieldLines() expects.
        beam.field *= 2;
        if (into >= first) {
            ++beam.field;
            into -= first;
        }
    }
    beam.line = static_cast<unsigned>(into / timing.lineClocks);
    beam.pixel = static_cast<unsigned>(into % timing.lineClocks);
    return beam;
}

/// The next time after `after` that the beam is at `pixel` of a line that
/// `wanted` accepts, looking no further than three fields ahead.
template <class LineFilter>
Cycles nextMatchingLine(const VideoTiming& t, Cycles after, unsigned pixel, LineFilter wanted) {
    // No line is long enough to reach this pixel, so the search would find nothing.
    if (pixel >= t.lineClocks) return kNever;
    BeamPosition at = beamOf(t, after);
    for (const std::uint64_t last = at.field + 3; at.field < last;) {
        if (wanted(at.line)) {
            const Cycles time = timeOf(t, at.field, at.line, pixel);
            // The search starts on the current line, whose pixel may already have passed. The
            // comparison is strict, so a caller can pass the last result back in and get the
            // following event.
            if (time > after) return time;
        }
        if (++at.line >= t.fieldLines(at.field)) {
            at.line = 0;
            ++at.field;
        }
    }
    return kNever;
}

} // namespace
} // namespace spg_detail

// fbRCtrl and control stay zero, which timingOf() reads as the halved video clock and a
// progressive picture.
SpgRegisters SpgRegisters::powerOn() {
    SpgRegisters r;
    r.hblankInt = 0x031D0000u; // at pixel 797 of line 0
    r.vblankInt = 0x00150104u; // in at line 260, out at line 21
    r.hblank = 0x007E0345u;    // active from clock 126 to 837
    r.load = 0x01060359u;      // 858 clocks, 263 lines
    r.vblank = 0x00150104u;    // active from line 21 to 260
    r.width = 0x07F1933Fu;
    return r;
}

unsigned VideoTiming::fieldLines(std::uint64_t field) const {
    if (!interlaced) return frameLines;
    // The first field takes the odd line: 525 gives 263 and 262. The minimum of one keeps a second
    // field from being empty.
    return std::max(1u, field % 2 == 0 ? (frameLines + 1) / 2 : frameLines / 2);
}

double VideoTiming::fieldHz() const {
    // Halved as a real number, since the two fields may differ by a line: 13.5 MHz over 858 x
    // 262.5 clocks is 59.94.
    const double lines = interlaced ? frameLines / 2.0 : frameLines;
    return static_cast<double>(pixelHz) / (lineClocks * lines);
}

double VideoTiming::lineCycles() const {
    return static_cast<double>(lineClocks) * static_cast<double>(kCpuHz) / static_cast<double>(pixelHz);
}

VideoTiming videoTiming(const SpgRegisters& registers) { return spg_detail::timingOf(registers); }

BeamPosition beamAt(const VideoTiming& timing, Cycles since) { return spg_detail::beamOf(timing, since); }

Cycles fieldStart(const VideoTiming& timing, std::uint64_t field) {
    return spg_detail::timeOf(timing, field, 0, 0);
}

std::uint32_t spgStatus(const VideoTiming& timing, const BeamPosition& beam) {
    const bool secondField = timing.interlaced && beam.field % 2 == 1;
    const bool blank = !timing.activeLines.contains(beam.line) || !timing.activePixels.contains(beam.pixel);
    std::uint32_t status = beam.line & 0x3FFu;
    if (secondField) status |= 1u << 10;
    if (blank) status |= 1u << 11;
    if (beam.pixel < timing.hsyncClocks) status |= 1u << 12;
    if (beam.line < timing.vsyncLines) status |= 1u << 13;
    return status;
}

// A line number beyond the field's end is never matched and gives kNever.
Cycles nextBeamAt(const VideoTiming& timing, Cycles after, unsigned line, unsigned pixel) {
    return spg_detail::nextMatchingLine(timing, after, pixel, [line](unsigned l) { return l == line; });
}

Cycles nextVblankIn(const VideoTiming& timing, Cycles after) {
    return nextBeamAt(timing, after, timing.vblankInLine, 0);
}

Cycles nextVblankOut(const VideoTiming& timing, Cycles after) {
    return nextBeamAt(timing, after, timing.vblankOutLine, 0);
}

Cycles nextHblankInterrupt(const VideoTiming& timing, Cycles after) {
    const HblankInterrupt& h = timing.hblankInterrupt;
    const unsigned every = std::max(1u, h.line);
    switch (h.mode) {
    case HblankInterrupt::Mode::OneLine: return nextBeamAt(timing, after, h.line, h.pixel);
    case HblankInterrupt::Mode::EveryNthLine:
        return spg_detail::nextMatchingLine(timing, after, h.pixel, [every](unsigned l) { return l % every == 0; });
    case HblankInterrupt::Mode::EveryLine:
        return spg_detail::nextMatchingLine(timing, after, h.pixel, [](unsigned) { return true; });
    case HblankInterrupt::Mode::Undefined: break;
    }
    return kNever;
}

} // namespace dm::dreamcast
