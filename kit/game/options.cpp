/*
 * Turns the command line's words into an Options in one left-to-right pass, and holds the usage
 * text. Options with a value hand the loop's own index to countAfter or fileAfter, which step it
 * onto the value they use, so the loop goes on with the word after it. The first bad word ends the
 * pass with an error line and no Options; a repeated option keeps its last value.
 */
#include "game/options.hpp"

#include "game/installed_names.hpp"

#include <charconv>

namespace dm::game {
namespace {

/// The number after an option, above 0.
bool countAfter(const std::vector<std::string>& arguments, std::size_t& i, std::uint64_t& count) {
    // A missing value becomes an empty string, which is refused below, and i then stays on the
    // option.
    const std::string value = i + 1 < arguments.size() ? arguments[++i] : std::string{};
    const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), count);
    // The whole text must be digits: from_chars takes no sign for an unsigned type and stops at
    // the first other character. "60" passes, "60x" stops early, "-1" matches nothing and a number
    // past 64 bits gives an error status. "0" parses but is refused, since Options keeps 0 for
    // "not given".
    return !value.empty() && status == std::errc{} && end == value.data() + value.size() && count != 0;
}

/// The file name after an option.
bool fileAfter(const std::vector<std::string>& arguments, std::size_t& i, std::string& file) {
    // The next word is taken as it stands, even one that starts with dashes: after --input,
    // "--mute" is a file name.
    if (i + 1 >= arguments.size() || arguments[i + 1].empty()) return false;
    file = arguments[++i];
    return true;
}

} // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Stays bound to the option's own word while the helpers move i, so the errors below name
        // the option and not its value.
        const std::string& argument = arguments[i];
        if (argument == "--verify") options.verify = true;
        else if (argument == "--mute") options.mute = true;
        else if (argument == "--no-wait") options.noWait = true;
        else if (argument == "--stats") options.stats = true;
        else if (argument == "--deterministic") options.deterministic = true;
        else if (argument == "--screenshot" || argument == "--dump-vram") {
            if (!fileAfter(arguments, i, argument == "--screenshot" ? options.screenshot : options.dumpVram)) {
                error = argument + " needs a file name";
                return std::nullopt;
            }
        } else if (argument == "--input" || argument == "--record") {
            if (!fileAfter(arguments, i, argument == "--input" ? options.input : options.record)) {
                error = argument + " needs a file name";
                return std::nullopt;
            }
        } else if (argument == "--frames" || argument == "--screenshot-frame") {
            if (!countAfter(arguments, i, argument == "--frames" ? options.frames : options.screenshotFrame)) {
                error = argument + " needs a number of frames above 0";
                return std::nullopt;
            }
        } else {
            error = "unknown option " + argument;
            return std::nullopt;
        }
    }
    return options;
}

std::string usageText() {
    return std::string("usage: Duskmere [--mute] [--verify] [--frames N] [--no-wait] [--stats] [--screenshot FILE.png]\n"
                       "                [--screenshot-frame N] [--dump-vram FILE] [--deterministic] [--input FILE]\n"
                       "                [--record FILE.wav]\n"
                       "  --mute      no sound\n"
                       "  --verify    show the first frame off-screen, check it, print \"") +
           kVerifyOk + "\" and exit\n"
           "  --frames N  exit after N frames and print where the time went\n"
           "  --no-wait   do not wait for the 60 Hz frame tick (for measuring)\n"
           "  --stats     print where the time went at the end\n"
           "  --screenshot FILE.png  write the last frame shown when the game ends\n"
           "  --screenshot-frame N   the screenshot is of frame N instead\n"
           "  --dump-vram FILE       write a console program's video RAM when the screenshot is taken\n"
           "  --deterministic  a console program runs in its own time, the same way every run\n"
           "  --input FILE  a console program's controller follows FILE (\"FRAME ACTION...\" lines)\n"
           "                instead of the keys and gamepads\n"
           "  --record FILE.wav  write a console program's sound when the game ends\n";
}

} // namespace dm::game
