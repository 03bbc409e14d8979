/*
 * Loads a memory card from the save store and always hands back a formatted one. A missing card
 * starts fresh, while a damaged one is first copied under a free name, so that later saves cannot
 * destroy its only copy. If no copy can be made, the fresh card is marked as not to be saved,
 * which leaves the damaged file in place.
 */
#include "game/memory_card_file.hpp"

#include "dreamcast/holly/maple_vmu.hpp"

namespace dm::game {
namespace {

/// How many damaged cards may be kept aside.
constexpr int kMostKeptAside = 99;
/// The largest damaged file kept aside; a larger one is left alone.
constexpr std::size_t kLargestKeptAside = 16u << 20;

// "card.bin" with n = 1 becomes "card-damaged-1.bin"; without a dot the suffix goes at the end.
std::string asideName(const std::string& name, int n) {
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string{} : name.substr(dot);
    return stem + "-damaged-" + std::to_string(n) + extension;
}

} // namespace

LoadedCard loadMemoryCard(SaveStore& saves, const std::string& name,
                          const std::function<void(const std::string&)>& log) {
    // One byte more than a card: a longer file shows as one.
    std::optional<std::vector<std::uint8_t>> bytes = saves.read(name, dreamcast::vmu::kCardBytes + 1);
    if (!bytes) return {dreamcast::vmu::formattedCard()};
    if (dreamcast::vmu::isFormatted(*bytes)) return {std::move(*bytes)};
    const std::string what = bytes->size() != dreamcast::vmu::kCardBytes
                                 ? "is not " + std::to_string(dreamcast::vmu::kCardBytes) + " bytes long"
                                 : "has no format marker";
    // The first read stopped one byte past a card, so the copy needs a longer one. The extra byte
    // again shows a file over the limit.
    if (bytes->size() > dreamcast::vmu::kCardBytes) bytes = saves.read(name, kLargestKeptAside + 1);
    for (int n = 1; bytes && bytes->size() <= kLargestKeptAside && n <= kMostKeptAside; ++n) {
        const std::string aside = asideName(name, n);
        // A read of 0 bytes only asks whether the name is taken; earlier copies are not
        // overwritten.
        if (saves.read(aside, 0)) continue;
        if (!saves.write(aside, *bytes)) break;
        log("the memory card " + name + " " + what + "; kept as " + aside + ", and the card starts formatted");
        return {dreamcast::vmu::formattedCard()};
    }
    log("the memory card " + name + " " + what +
        " and could not be kept aside; the card starts formatted and is not saved");
    return {dreamcast::vmu::formattedCard(), false};
}

void saveMemoryCard(SaveStore& saves, const std::string& name, std::span<const std::uint8_t> card) {
    saves.write(name, card);
}

} // namespace dm::game
