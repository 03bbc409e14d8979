/*
 * Adds the built program and the text files to the stage, beside the data that the extract step
 * put there.
 */
#include "builder/file_output.hpp"
#include "builder/run_context.hpp"
#include "builder/steps/installation_files.hpp"
#include "builder/steps/steps.hpp"
#include "game/installed_names.hpp"

namespace dm::builder {

void packageStep(RunContext& run) {
    const std::filesystem::path stage = run.stageFolder();
    copyFile(run.buildFolder / game::kGameProgram, stage / game::kGameProgram);
    writeFile(stage / "LEIA-ME.txt", readmeText(), OutputFile::Mode::text);
    // When this file is not written, the install step carries over the one from the old
    // installation, if it has one.
    if (run.request.saves != SavesLocation::unchanged) {
        writeFile(stage / game::kInstallationFile, savesChoiceText(run.request.saves), OutputFile::Mode::text);
    }
}

} // namespace dm::builder
