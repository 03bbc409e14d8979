#include "game/options.hpp"

#include "game/installed_names.hpp"

#include <charconv>

namespace dm::game {

std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--verify") options.verify = true;
        else if (argument == "--mute") options.mute = true;
        else if (argument == "--no-wait") options.noWait = true;
        else if (argument == "--stats") options.stats = true;
        else if (argument == "--deterministic") options.deterministic = true;
        else if (argument == "--screenshot") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                error = "--screenshot needs a file name";
                return std::nullopt;
            }
            options.screenshot = arguments[++i];
        }
        else if (argument == "--record") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                error = "--record needs a file name";
                return std::nullopt;
            }
            options.record = arguments[++i];
        }
        else if (argument == "--frames") {
            const std::string value = i + 1 < arguments.size() ? arguments[++i] : std::string{};
            const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), options.frames);
            if (value.empty() || status != std::errc{} || end != value.data() + value.size() || options.frames == 0) {
                error = "--frames needs a number of frames above 0";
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
                       "                [--deterministic] [--record FILE.wav]\n"
                       "  --mute      no sound\n"
                       "  --verify    show the first frame off-screen, check it, print \"") +
           kVerifyOk + "\" and exit\n"
           "  --frames N  exit after N frames and print where the time went\n"
           "  --no-wait   do not wait for the 60 Hz frame tick (for measuring)\n"
           "  --stats     print where the time went at the end\n"
           "  --screenshot FILE.png  write the last frame shown when the game ends\n"
           "  --deterministic  a console program runs in its own time, the same way every run\n"
           "  --record FILE.wav  write a console program's sound when the game ends\n";
}

} // namespace dm::game
