// Writes the flat image of an SH-4 ELF program, the bytes that the harness
// loads, for the translator: sh4-flat-image PROGRAM.elf IMAGE.bin
#include "tests/sh4/harness/elf_image.hpp"

#include <cstdio>
#include <exception>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROGRAM.elf IMAGE.bin\n", argv[0]);
        return 2;
    }
    try {
        const dm::sh4test::FlatImage image = dm::sh4test::readFlatImage(argv[1]);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 2;
    }
    return 0;
}
