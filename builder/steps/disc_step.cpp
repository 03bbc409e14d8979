/*
 * Brings the player's disc image into the disc folder as disc.gdi, the name that the identity and
 * extract steps open. A GDI goes through stageGdi; an image with another extension is handed to
 * chdman as an external process.
 */
#include "builder/config.hpp"
#include "builder/disc/find_tool.hpp"
#include "builder/disc/stage_gdi.hpp"
#include "builder/disc_format.hpp"
#include "builder/failure.hpp"
#include "builder/port/text_encoding.hpp"
#include "builder/run_context.hpp"
#include "builder/steps/steps.hpp"
#include "builder/toolchain/process.hpp"

namespace dm::builder {
namespace {

namespace fs = std::filesystem;

void convertChd(RunContext& run) {
    const std::string chdmanName = std::string("chdman") + config::exeSuffix;
    const fs::path chdman = findTool(run.request.chdmanPath, "DM_CHDMAN", chdmanName);
    if (chdman.empty()) {
        throw Failure(chdmanName + " is required for CHD images (set DM_CHDMAN or place it next to the Builder)");
    }
    const fs::path discFolder = run.discFolder();
    // discStep has just deleted this folder, so it is made again before chdman writes disc.gdi
    // into it.
    fs::create_directories(discFolder);
    const std::vector<std::wstring> arguments{port::pathWide(chdman),           L"extractcd", L"-i",
                                              port::pathWide(run.request.discPath), L"-o",
                                              port::pathWide(discFolder / "disc.gdi")};
    if (runProcess(arguments, nullptr, discFolder, run.logCallback(), nullptr) != 0) {
        throw Failure("chdman could not extract the CHD image");
    }
}

} // namespace

void discStep(RunContext& run) {
    // Both folders are cleared first, so files of an earlier or stopped run cannot mix with this
    // disc's; the extract step fills the stage later.
    fs::remove_all(run.stageFolder());
    fs::remove_all(run.discFolder());
    if (discImageExtension(run.request.discPath) == ".gdi") {
        stageGdi(run.request.discPath, run.discFolder());
    } else {
        convertChd(run);
    }
}

} // namespace dm::builder
