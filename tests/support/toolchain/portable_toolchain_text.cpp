// Writes the toolchain and rules files that the builder puts into the
// portable compiler folder on Windows or on Linux, whichever system this runs
// on, so that a test can build the kit for Windows with a real Zig from Linux.
//
//   portable_toolchain_text windows|linux FOLDER
#include "builder/toolchain/portable_compiler.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "portable_toolchain_text: cannot write %s\n", file.string().c_str());
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    const std::string system = argc == 3 ? argv[1] : "";
    if (system != "windows" && system != "linux") {
        std::fprintf(stderr, "usage: portable_toolchain_text windows|linux FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[2];
    const dm::builder::ZigSystem& zig = system == "windows" ? dm::builder::windowsZigSystem : dm::builder::linuxZigSystem;
    const bool written = writeFile(folder / "dm-toolchain.cmake", dm::builder::portableToolchainText(zig)) &&
                         writeFile(folder / "dm-rules.cmake", dm::builder::portableRulesText());
    return written ? 0 : 1;
}
