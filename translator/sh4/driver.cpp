/*
 * Turns a binary image into a folder of generated code and reports the outcome as an exit code.
 * runTranslator checks the argument count, then translate measures the file, reads its words
 * through readImage, creates the folder and calls writeOutput. The folder is created only after
 * the whole image has been read, so a rejected or truncated image leaves none behind. Failures
 * travel up as exceptions and are printed in runTranslator.
 */
#include "translator/sh4/driver.hpp"

#include "translator/sh4/output_writer.hpp"

#include <algorithm>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace dm::translator {

namespace {

// In bytes; it must stay even, because readImage halves it to count words.
constexpr std::size_t kReadChunk = 1u << 16;

void createOutputFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::create_directory(folder, error)) return;
    // create_directory returns false without an error when the folder already exists, so this case
    // needs its own message.
    if (!error) throw std::runtime_error("expected a new output directory");
    throw std::filesystem::filesystem_error("create_directory", folder, error);
}

void translate(const std::filesystem::path& input, const std::filesystem::path& output) {
    std::ifstream file(input, std::ios::binary | std::ios::ate);
    // Opening at the end makes tellg the file size. A file that cannot be opened counts as -1 and
    // fails the size check below.
    const std::streamoff size = file.is_open() ? static_cast<std::streamoff>(file.tellg()) : -1;
    if (size <= 0 || size % 2 != 0 || static_cast<std::uint64_t>(size) > kMaxImageBytes) {
        throw std::runtime_error("expected a nonempty image of whole little-endian SH-4 words");
    }
    file.seekg(0);
    const std::vector<std::uint16_t> image = readImage(file, static_cast<std::uint64_t>(size));
    createOutputFolder(output);
    writeOutput(image, output);
}

} // namespace

std::vector<std::uint16_t> readImage(std::istream& input, std::uint64_t size) {
    std::vector<std::uint16_t> image(static_cast<std::size_t>(size / 2));
    std::vector<unsigned char> chunk(kReadChunk);
    std::size_t next = 0;
    while (next < image.size()) {
        const std::size_t words = std::min(image.size() - next, kReadChunk / 2);
        input.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(words * 2));
        if (static_cast<std::size_t>(input.gcount()) != words * 2) throw std::runtime_error("incomplete image");
        for (std::size_t i = 0; i < words; ++i) {
            image[next + i] = static_cast<std::uint16_t>(chunk[2 * i] | (chunk[2 * i + 1] << 8));
        }
        next += words;
    }
    return image;
}

int runTranslator(const std::vector<std::filesystem::path>& args, std::ostream& err) {
    try {
        if (args.size() != 2) throw std::runtime_error("usage: dm-recomp INPUT_BINARY NEW_OUTPUT_DIRECTORY");
        translate(args[0], args[1]);
        return 0;
    } catch (const std::exception& error) {
        err << error.what() << '\n';
        err.flush();
        return 1;
    }
}

} // namespace dm::translator
