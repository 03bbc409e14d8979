// Stand-in for the tar.exe that Windows carries and Wine lacks: unpacks a zip
// archive of stored entries with "tar.exe -xf ARCHIVE -C FOLDER".
#include "tests/support/toolchain/stored_zip.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

// Exit code 2 means a wrong command line, 1 an unreadable archive or a refused entry name. Entries
// unpacked before a refused one stay on disk.
int main(int argc, char** argv) {
    if (argc != 5 || std::string(argv[1]) != "-xf" || std::string(argv[3]) != "-C") {
        std::fprintf(stderr, "tar: usage: tar -xf ARCHIVE -C FOLDER\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto entries = dm::testing::readStoredZip(bytes);
    // Buffer iterators leave the stream's state alone, so !in still tells that the file did not
    // open.
    if (!in || !entries) {
        std::fprintf(stderr, "tar: %s: not an archive this stand-in reads\n", argv[2]);
        return 1;
    }
    const fs::path folder = fs::u8path(argv[4]);
    for (const dm::testing::ArchiveEntry& entry : *entries) {
        // Refuses any name holding "..", even a..b. The empty test also keeps the back() call
        // below valid.
        if (entry.path.find("..") != std::string::npos || entry.path.empty() || entry.path[0] == '/') return 1;
        const fs::path target = folder / fs::u8path(entry.path);
        // A trailing slash marks a folder entry, which has no bytes to write.
        if (entry.path.back() == '/') {
            fs::create_directories(target);
            continue;
        }
        fs::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << entry.bytes;
    }
    return 0;
}
