#include "builder/config.hpp"
#include "builder/run_context.hpp"
#include "builder/steps/installation_files.hpp"
#include "builder/steps/steps.hpp"

#include <fstream>

namespace dm::builder {

void packageStep(RunContext& run) {
    const std::filesystem::path stage = run.stageFolder();
    std::filesystem::copy_file(run.buildFolder / config::gameFileName, stage / config::gameFileName,
                               std::filesystem::copy_options::overwrite_existing);
    writeTextFile(stage / "LEIA-ME.txt", readmeText());
    if (run.request.saves != SavesLocation::unchanged) {
        writeTextFile(stage / "instalacao.toml", savesChoiceText(run.request.saves));
    }
}

} // namespace dm::builder
