#include "builder/failure.hpp"
#include "builder/run_context.hpp"
#include "builder/steps/steps.hpp"
#include "builder/port/text_encoding.hpp"
#include "builder/toolchain/process.hpp"

#include <fstream>

namespace dm::builder {
namespace {

namespace fs = std::filesystem;

void writeBootFileCopy(const fs::path& file, const std::vector<std::byte>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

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
    writeBootFileCopy(bootCopy, run.bootFile);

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
    std::ofstream marker(generated / "input.sha256", std::ios::trunc);
    marker << run.bootDigest << '\n';
}

} // namespace dm::builder
