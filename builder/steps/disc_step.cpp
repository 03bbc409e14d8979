#include "builder/config.hpp"
#include "builder/disc/disc_drive.hpp"
#include "builder/disc/disc_index.hpp"
#include "builder/disc/edition.hpp"
#include "builder/disc/find_tool.hpp"
#include "builder/disc/gdi_disc.hpp"
#include "builder/disc/iso9660.hpp"
#include "builder/disc/sha256.hpp"
#include "builder/disc/stage_gdi.hpp"
#include "builder/disc_format.hpp"
#include "builder/failure.hpp"
#include "builder/pipeline.hpp"
#include "builder/port/text_encoding.hpp"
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
    fs::remove_all(run.stageFolder());
    fs::remove_all(run.discFolder());
    if (discImageExtension(run.request.discPath) == ".gdi") {
        stageGdi(run.request.discPath, run.discFolder());
    } else {
        convertChd(run);
    }
}

void identityStep(RunContext& run) {
    DiscDrive drive;
    drive.open(run.discFolder() / "disc.gdi");
    BootFile boot = readBootFile(drive);
    Sha256 hash;
    hash.update(boot.bytes.data(), boot.bytes.size());
    const std::string digest = hash.hexDigest();
    run.log("boot file " + boot.name + ": " + std::to_string(boot.bytes.size()) + " bytes, sha256 " + digest);
    checkEdition(boot.bytes.size(), digest);
    run.bootFile = std::move(boot.bytes);
    run.bootFileName = boot.name;
    run.bootDigest = digest;
}

void extractStep(RunContext& run) {
    GdiDisc disc(run.discFolder() / "disc.gdi");
    const DiscIndex index = buildDiscIndex(disc);
    const fs::path data = run.stageFolder() / "data";
    extractDiscFiles(disc, index, data / "files");
    fs::create_directories(data);
    writeDiscIndex(index, data / "disc.index");
    run.log(std::to_string(index.files.size()) + " files extracted");
}

} // namespace dm::builder
