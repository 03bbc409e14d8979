#include "builder/failure.hpp"
#include "builder/file_output.hpp"
#include "builder/run_context.hpp"
#include "builder/steps/steps.hpp"
#include "builder/port/text_encoding.hpp"
#include "builder/toolchain/process.hpp"

#include <fstream>

namespace dm::builder {
namespace {

namespace fs = std::filesystem;

/// The generated folder is current when its marker names this boot file's
/// digest and the translator finished writing it (coverage.txt is its last file).
bool generatedIsCurrent(const fs::path& generated, const std::string& digest) {
    std::ifstream marker(generated / "input.sha256");
    std::string firstLine;
    if (!marker || !std::getline(marker, firstLine)) return false;
    if (!firstLine.empty() && firstLine.back() == '\r') firstLine.pop_back();
    return firstLine == digest && fs::exists(generated / "coverage.txt");
}

} // namespace

void recompileStep(RunContext& run) {
    const fs::path bootCopy = run.workFolder / "1ST_READ.BIN";
    const fs::path generated = run.generatedFolder();
    writeFile(bootCopy, std::string_view(reinterpret_cast<const char*>(run.bootFile.data()), run.bootFile.size()));

    if (generatedIsCurrent(generated, run.bootDigest)) {
        run.log("generated C++ is current");
        return;
    }
    fs::remove_all(generated);
    const std::vector<std::wstring> arguments{port::pathWide(run.translatorPath), port::pathWide(bootCopy),
                                              port::pathWide(generated)};
    if (runProcess(arguments, nullptr, run.workFolder, run.logCallback(), nullptr) != 0) {
        throw Failure("translation of the boot file failed");
    }
    writeFile(generated / "input.sha256", run.bootDigest + "\n", OutputFile::Mode::text);
}

} // namespace dm::builder
