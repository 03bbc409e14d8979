#include "builder/disc/sha256.hpp"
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

/// The first line of a marker file, without its line end; empty when the
/// file is missing or unreadable.
std::string markerLine(const fs::path& path) {
    std::ifstream marker(path);
    std::string firstLine;
    if (!marker || !std::getline(marker, firstLine)) return {};
    if (!firstLine.empty() && firstLine.back() == '\r') firstLine.pop_back();
    return firstLine;
}

/// The generated folder is current when its markers name this boot file's
/// digest and this translator's, and the translator finished writing it
/// (coverage.txt is its last file). The translator's digest keeps a player
/// who updates from building an older translator's output, whose fast form
/// the new kit may not know and whose code may hold faults fixed since.
enum class Generated { current, otherTranslator, stale };

Generated generatedState(const fs::path& generated, const std::string& bootDigest, const std::string& translatorDigest) {
    const std::string boot = markerLine(generated / "input.sha256");
    if (boot.empty() || boot != bootDigest || !fs::exists(generated / "coverage.txt")) return Generated::stale;
    const std::string translator = markerLine(generated / "translator.sha256");
    if (translatorDigest.empty() || translator != translatorDigest) return Generated::otherTranslator;
    return Generated::current;
}

} // namespace

void recompileStep(RunContext& run) {
    const fs::path bootCopy = run.workFolder / "1ST_READ.BIN";
    const fs::path generated = run.generatedFolder();
    writeFile(bootCopy, std::string_view(reinterpret_cast<const char*>(run.bootFile.data()), run.bootFile.size()));

    const std::string translatorDigest = sha256File(run.translatorPath);
    const Generated state = generatedState(generated, run.bootDigest, translatorDigest);
    if (state == Generated::current) {
        run.log("generated C++ is current");
        return;
    }
    if (state == Generated::otherTranslator) run.log("generated C++ is from another translator; translating again");
    fs::remove_all(generated);
    const std::vector<std::wstring> arguments{port::pathWide(run.translatorPath), port::pathWide(bootCopy),
                                              port::pathWide(generated)};
    if (runProcess(arguments, nullptr, run.workFolder, run.logCallback(), nullptr) != 0) {
        throw Failure("translation of the boot file failed");
    }
    writeFile(generated / "translator.sha256", translatorDigest + "\n", OutputFile::Mode::text);
    writeFile(generated / "input.sha256", run.bootDigest + "\n", OutputFile::Mode::text);
}

} // namespace dm::builder
