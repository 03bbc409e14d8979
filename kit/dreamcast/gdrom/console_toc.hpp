#pragma once
// The disc's layout in the forms the boot ROM's GD-ROM services hand to a
// program: the table of contents of one area, the session information and
// the disc type code.
#include "dreamcast/gdrom/disc.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace dm::dreamcast {

/// The areas a TOC request names: a GD-ROM's low-density area (a CD's
/// whole disc) or its high-density area.
enum class DiscArea : std::uint32_t { Low = 0, High = 1 };

/// 99 track entries, then the first track, the last track and the lead-out.
inline constexpr std::size_t kConsoleTocWords = 102;
using ConsoleToc = std::array<std::uint32_t, kConsoleTocWords>;

/// The TOC of one area, as little-endian words in guest memory. A track's
/// entry (at its number less one) is (control << 28) | (ADR << 24) | FAD,
/// control 4 for data and 0 for audio, ADR 1 (sub-channel Q); entries of
/// tracks elsewhere are all ones. The first and last track words carry the
/// number in bits 16 to 23 instead of a FAD. Empty when the disc has no such
/// area (the high-density area of a CD, any area of no disc).
std::optional<ConsoleToc> consoleToc(const DiscToc& toc, DiscArea area);

/// Six bytes: the drive status, 0, then for session 0 the count of sessions
/// and the lead-out FAD, for session n its first track and that track's FAD
/// (big-endian, 3 bytes); zeros after the count for a session not on the
/// disc. A GD-ROM has two sessions, one per area; a CD here has one.
std::array<std::uint8_t, 6> sessionInfo(const DiscToc& toc, std::uint32_t session, std::uint8_t driveStatus);

/// The drive status' second word: 0x80 GD-ROM, 0x20 CD-ROM XA (what a
/// bootable CD is), 0x00 an audio CD or no disc.
std::uint32_t discTypeCode(const Disc& disc);

} // namespace dm::dreamcast
