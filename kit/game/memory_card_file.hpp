#pragma once
// The console's memory card as a file among the player's saves: its 128 KiB
// whole (vmu_a1.bin for the card in port A's first slot), read at start and
// replaced whole when the program has written to it.
#include "game/saves.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace dm::game {

/// The card in the first controller's first slot.
inline constexpr const char* kFirstCardFile = "vmu_a1.bin";

struct LoadedCard {
    std::vector<std::uint8_t> bytes;
    /// False when the file could not be kept aside: the card then lives in
    /// memory only, so that the player's file is never lost.
    bool saved = true;
};

/// The card's bytes. No file gives a new formatted card. A file that is not
/// a formatted card (short, long, no format marker) is reported in one line
/// through `log`, kept aside whole under the first free name
/// "<stem>-damaged-N.bin" (never over another file), and the card starts
/// formatted.
LoadedCard loadMemoryCard(SaveStore& saves, const std::string& name,
                          const std::function<void(const std::string&)>& log);

/// Replaces the card's file with `card`; a failed write is reported by the
/// store and leaves the old file.
void saveMemoryCard(SaveStore& saves, const std::string& name, std::span<const std::uint8_t> card);

} // namespace dm::game
