// A stand-in for dm-recomp in the pipeline's tests: same command line and
// completion marker, no translation. A boot file that begins with "FAIL" makes
// it fail after writing part of its output, as a real failure would.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: fake_translator INPUT OUTPUT\n";
        return 1;
    }
    std::ifstream input(argv[1], std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    std::error_code error;
    if (!std::filesystem::create_directory(argv[2], error) || error) {
        std::cerr << "expected a new output directory\n";
        return 1;
    }
    std::ofstream(std::filesystem::path(argv[2]) / "dispatch.cpp") << "// " << bytes.size() << " bytes\n";
    if (bytes.rfind("FAIL", 0) == 0) {
        std::cout << "fake translator failing" << std::endl;
        return 3;
    }
    std::ofstream(std::filesystem::path(argv[2]) / "coverage.txt") << "words " << bytes.size() / 2 << "\n";
    std::cout << "fake translator ran" << std::endl;
    return 0;
}
