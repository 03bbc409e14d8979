#include "builder/config.hpp"
#include "builder/file_output.hpp"
#include "builder/run_context.hpp"
#include "builder/steps/installation_files.hpp"
#include "builder/steps/steps.hpp"

namespace dm::builder {

void packageStep(RunContext& run) {
    const std::filesystem::path stage = run.stageFolder();
    copyFile(run.buildFolder / config::gameFileName, stage / config::gameFileName);
    writeFile(stage / "LEIA-ME.txt", readmeText(), OutputFile::Mode::text);
    if (run.request.saves != SavesLocation::unchanged) {
        writeFile(stage / "instalacao.toml", savesChoiceText(run.request.saves), OutputFile::Mode::text);
    }
}

} // namespace dm::builder
