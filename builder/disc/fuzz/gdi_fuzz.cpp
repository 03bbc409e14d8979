// Fuzz target: the .gdi parser and the reads of whatever table it accepts.
// Input: the text of a .gdi file, next to a few track files of known sizes.

#include "builder/disc/gdi_disc.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The static lambda writes the track files once per process, and later inputs reuse them. The
// process id in the folder name keeps fuzzers that run in parallel from overwriting each other's
// table.
std::filesystem::path folder() {
    static const std::filesystem::path path = [] {
        auto p = std::filesystem::temp_directory_path() / ("dm-gdi-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        const struct {
            const char* name;
            std::size_t size;
        } tracks[] = {{"t1.bin", 2352 * 3}, {"t2.raw", 2352 * 2}, {"t3.bin", 2048 * 4},
                      {"a b.bin", 2048}, {"odd.bin", 2352 + 7}, {"empty.bin", 0}};
        for (const auto& t : tracks) {
            std::ofstream out(p / t.name, std::ios::binary);
            const std::string bytes(t.size, 'x');
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        return p;
    }();
    return path;
}

void exercise(dm::builder::GdiDisc& disc) {
    std::vector<std::byte> buffer(3 * 2048);
    for (const auto& entry : disc.toc()) {
        const std::uint32_t end = entry.startFad + entry.sectorCount;
        // Probes both edges of the track: for FADs 150 to 153 it reads at 149, 150, 153 and 154.
        // An accepted track starts at 150 or later and has at least one sector, so neither
        // subtraction wraps.
        for (const std::uint32_t fad : {entry.startFad - 1, entry.startFad, end - 1, end}) {
            const auto result = disc.read(fad, 2, buffer);
            if (result.status > 2 || result.sectorsRead > 2) __builtin_trap();
        }
    }
    // The buffer holds three sectors and four are asked for; read checks this before it looks at
    // any address, so the table's content does not matter.
    if (disc.read(150, 4, buffer).status != 2) __builtin_trap(); // buffer too small
    (void)disc.describe();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto gdi = folder() / "fuzz.gdi";
    {
        // The inner scope closes the stream, so the text is flushed before GdiDisc opens the file.
        std::ofstream out(gdi, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // A rejected table is a normal outcome; an exception that is not a runtime_error still escapes
    // and stops the fuzzer.
    try {
        dm::builder::GdiDisc disc(gdi);
        exercise(disc);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
