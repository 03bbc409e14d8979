// A builder process that only provisions the portable compiler, as the
// toolchain step does, for the tests that run two of them at once. The
// folder, the mirror and the stand-in digests come from the environment.
#include "builder/toolchain/portable_compiler.hpp"

#include <cstdio>
#include <exception>

int main() {
    // Tells the test that this process runs; the lock comes right after.
    std::printf("started\n");
    std::fflush(stdout);
    try {
        dm::builder::portableToolchain(
            [](const std::string& line) {
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            },
            std::filesystem::current_path());
        return 0;
    } catch (const std::exception& failure) {
        std::printf("error: %s\n", failure.what());
        return 1;
    }
}
