// Throughput of the disc reader's two bulk paths, for bench/disc/run.sh:
//   disc_bench sha FILE [portable]   sha256File over FILE
//   disc_bench extract GDI OUT       buildDiscIndex + extractDiscFiles into OUT
// Prints one line: what, bytes, seconds, MiB/s.

#include "builder/disc/gdi_disc.hpp"
#include "builder/disc/iso9660.hpp"
#include "builder/disc/sha256.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

void report(const char* what, std::uint64_t bytes, Clock::time_point start) {
    // The clock stops on entry, so printing is not timed, but whatever the caller evaluates in the
    // argument list is.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // 1048576 bytes make one MiB: 104857600 bytes in 0.5 s print as 200 MiB/s.
    std::printf("%s: %llu bytes in %.3f s, %.0f MiB/s\n", what, static_cast<unsigned long long>(bytes), seconds,
                bytes / seconds / 1048576.0);
}

} // namespace

int main(int argc, char** argv) {
    using namespace dm::builder;
    if (argc >= 3 && std::strcmp(argv[1], "sha") == 0) {
        const bool portable = argc >= 4 && std::strcmp(argv[3], "portable") == 0;
        // Has to come before the hashing below, which would otherwise run with the default
        // setting.
        if (portable) setSha256Acceleration(false);
        const auto start = Clock::now();
        const std::string digest = sha256File(argv[2]);
        report(portable ? "sha256File (portable)" : "sha256File", std::filesystem::file_size(argv[2]), start);
        std::printf("%s\n", digest.c_str());
        // An empty digest counts as failure and exits with 1; wrong arguments exit with 2.
        return digest.empty() ? 1 : 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "extract") == 0) {
        // The interval covers opening the disc and building the index too, while the byte count
        // below sums file sizes alone, so the printed rate is lower than that of the extraction by
        // itself.
        const auto start = Clock::now();
        GdiDisc disc(argv[2]);
        const DiscIndex index = buildDiscIndex(disc);
        extractDiscFiles(disc, index, argv[3]);
        std::uint64_t bytes = 0;
        for (const auto& file : index.files) bytes += file.size;
        report("extractDiscFiles", bytes, start);
        return 0;
    }
    std::fprintf(stderr, "usage: disc_bench sha FILE [portable] | disc_bench extract GDI OUT\n");
    return 2;
}
