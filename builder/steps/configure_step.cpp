/*
 * Picks the build folder that belongs to an output folder, removes it when it was made for another
 * kit or compiler, and runs CMake on the kit there. The folder's name comes from a hash of the
 * output path, and an identity file inside it records the kit and compiler. The chosen folder is
 * left in the run, where the compile command finds it.
 */
#include "builder/config.hpp"
#include "builder/disc/sha256.hpp"
#include "builder/failure.hpp"
#include "builder/file_output.hpp"
#include "builder/port/text_encoding.hpp"
#include "builder/port/user_folders.hpp"
#include "builder/run_context.hpp"
#include "builder/steps/build_folder.hpp"
#include "builder/steps/steps.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace dm::builder {
namespace {

namespace fs = std::filesystem;

// A file that is absent or cannot be opened gives an empty string, which equals no build identity,
// so configureStep sees a mismatch.
std::string readWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

fs::path buildFolderFor(const fs::path& outputFolder) {
    const fs::path cacheRoot = userCacheRoot();
    if (cacheRoot.empty()) throw Failure(userCacheRootMissing());
    // Made absolute first, so the same relative name used from two working folders gives two build
    // folders.
    const std::string absoluteFolder = port::pathUtf8(fs::absolute(outputFolder));
    Sha256 hash;
    hash.update(absoluteFolder.data(), absoluteFolder.size());
    return cacheRoot / "DuskmereRecomp" / "build" / hash.hexDigest().substr(0, 16);
}

std::string buildIdentity(const fs::path& kitFolder, const Toolchain& toolchain) {
    const fs::path& compilerKey = toolchain.toolchainFile.empty() ? toolchain.root : toolchain.toolchainFile;
    return "kit=" + port::pathUtf8(kitFolder) + "\ncompiler=" + port::pathUtf8(compilerKey) + "\n";
}

std::vector<std::wstring> configureArguments(const Toolchain& toolchain, const fs::path& kitFolder,
                                             const fs::path& buildFolder, const fs::path& generatedFolder) {
    // Stays as it is for an installed compiler; a toolchain file replaces it below, so the command
    // carries one choice or the other.
    std::wstring compilerChoice = L"-DDM_PORTABLE_COMPILER=OFF";
    if (!toolchain.toolchainFile.empty()) {
        std::wstring file = port::pathWide(toolchain.toolchainFile);
        // CMake code treats a backslash as an escape character, so the path goes in with forward
        // slashes: C:\a\b becomes C:/a/b.
        std::replace(file.begin(), file.end(), L'\\', L'/');
        compilerChoice = L"-DCMAKE_TOOLCHAIN_FILE=" + file;
    }
    return {port::pathWide(toolchain.cmake),
            L"-S",
            port::pathWide(kitFolder),
            L"-B",
            port::pathWide(buildFolder),
            L"-G",
            L"Ninja",
            L"-DCMAKE_MAKE_PROGRAM=" + port::pathWide(toolchain.ninja),
            L"-DCMAKE_BUILD_TYPE=Release",
            L"-DCMAKE_MSVC_RUNTIME_LIBRARY=MultiThreaded",
            L"-DBUILD_TESTS=OFF",
            L"-DBUILD_TESTING=OFF",
            L"-DDM_ENABLE_VULKAN=ON",
            compilerChoice,
            L"-DDM_GENERATED_DIR=" + port::pathWide(generatedFolder)};
}

std::vector<std::wstring> compileArguments(const Toolchain& toolchain, const fs::path& buildFolder) {
    return {port::pathWide(toolchain.cmake), L"--build", port::pathWide(buildFolder), L"--target", L"Duskmere"};
}

void configureStep(RunContext& run) {
    const fs::path buildFolder = buildFolderFor(run.outputFolder);
    const fs::path identityFile = buildFolder / "dm-cache-identity.txt";
    const std::string identity = buildIdentity(run.kitFolder, run.toolchain);
    // The texts also differ when there is no folder yet; the second test keeps the message and the
    // removal for a real leftover. A folder without an identity file is removed too.
    if (readWholeFile(identityFile) != identity && fs::exists(buildFolder)) {
        run.log("build cache made for another kit or compiler: starting it again");
        // A folder that cannot be emptied ends the run: writing the new
        // identity over what is left would let the next run build with the
        // other compiler's cache and objects as if they were this one's.
        fs::remove_all(buildFolder);
    }
    fs::create_directories(buildFolder);
    // Written before CMake runs, so a tree left by a failed configuration still names its kit and
    // compiler, and a later run with the same two keeps it.
    writeFile(identityFile, identity);
    run.buildFolder = buildFolder;

    run.log(std::string("vulkan renderer: enabled (") + config::vulkanLibrary + " at run time)");
    const auto arguments = configureArguments(run.toolchain, run.kitFolder, buildFolder, run.generatedFolder());
    if (runProcess(arguments, &run.toolchain.environment, buildFolder, run.logCallback(), nullptr) != 0) {
        throw Failure("CMake configuration failed (see builder.log)");
    }
}

} // namespace dm::builder
