// The game program: the kit's runtime, the translated code (runBlock) and
// the platform layer's window and sound.
#include "game/audio_out.hpp"
#include "game/console_output.hpp"
#include "game/display_open.hpp"
#include "game/game.hpp"
#include "game/gamepads.hpp"
#include "game/host_files.hpp"
#include "game/options.hpp"
#include "game/stop_request.hpp"
#include "game/fault.hpp"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // First of all, before SDL2 (which would take SIGINT and SIGTERM for
    // itself) or anything else starts.
    dm::game::watchStopRequests();
    dm::game::useParentConsole();
    const std::vector<std::string> arguments = dm::game::commandLineArguments(argc, argv);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::printf("%s", dm::game::usageText().c_str());
        return 0;
    }
    std::string error;
    const auto options = dm::game::parseOptions(arguments, error);
    if (!options) {
        std::fprintf(stderr, "Duskmere: %s\n%s", error.c_str(), dm::game::usageText().c_str());
        return 2;
    }
    std::filesystem::path folder;
    try {
        folder = dm::game::executableFolder();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Duskmere: %s\n", e.what());
        return dm::game::kFaultExitCode;
    }
    const dm::game::Platform platform{&dm::game::openVulkanDisplay, &dm::game::AudioOut::open,
                                      &dm::game::openGamepads};
    return dm::game::runGame(*options, folder, platform, dm::image::runBlock);
}
