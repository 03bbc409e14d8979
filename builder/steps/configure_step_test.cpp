/*
 * Checks the argument lists for CMake and the text and paths that tell one build from another. The
 * tests pass made-up tool paths and compare whole lists or strings, so a changed order of
 * arguments fails just as a changed value does.
 */
#include "builder/port/text_encoding.hpp"
#include "builder/steps/build_folder.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace dm::builder {
namespace {

namespace fs = std::filesystem;

Toolchain installed() {
    Toolchain toolchain;
    toolchain.root = "C:/VS";
    toolchain.cmake = "C:/VS/cmake.exe";
    toolchain.ninja = "C:/VS/ninja.exe";
    return toolchain;
}

TEST(ConfigureArguments, InstalledCompiler) {
    const auto arguments = configureArguments(installed(), "K dir", "B", "W/generated");
    const std::vector<std::wstring> expected{
        L"C:/VS/cmake.exe", L"-S", L"K dir", L"-B", L"B", L"-G", L"Ninja",
        L"-DCMAKE_MAKE_PROGRAM=C:/VS/ninja.exe", L"-DCMAKE_BUILD_TYPE=Release",
        L"-DCMAKE_MSVC_RUNTIME_LIBRARY=MultiThreaded", L"-DBUILD_TESTS=OFF", L"-DBUILD_TESTING=OFF",
        L"-DDM_ENABLE_VULKAN=ON", L"-DDM_PORTABLE_COMPILER=OFF", L"-DDM_GENERATED_DIR=W/generated"};
    EXPECT_EQ(arguments, expected);
}

TEST(ConfigureArguments, PortableCompilerToolchainFileHasForwardSlashesOnly) {
    Toolchain portable = installed();
    portable.toolchainFile = port::pathFromUtf8("C:\\Users\\P\\cache\\zig-toolchain.cmake");
    const auto arguments = configureArguments(portable, "K", "B", "G");
    // The count stays 15 because the toolchain file option stands at index 13, where the installed
    // compiler has -DDM_PORTABLE_COMPILER=OFF. The size is asserted first so that the index below
    // is in range.
    ASSERT_EQ(arguments.size(), 15u);
    EXPECT_EQ(arguments[13], L"-DCMAKE_TOOLCHAIN_FILE=C:/Users/P/cache/zig-toolchain.cmake");
}

TEST(CompileArguments, BuildTheGameTarget) {
    EXPECT_EQ(compileArguments(installed(), "B"),
              (std::vector<std::wstring>{L"C:/VS/cmake.exe", L"--build", L"B", L"--target", L"Duskmere"}));
}

TEST(BuildIdentity, NamesTheKitAndTheCompilerKey) {
    Toolchain portable = installed();
    EXPECT_EQ(buildIdentity("K", portable), "kit=K\ncompiler=C:/VS\n");
    // Until here root names the compiler; once a toolchain file is set, the file takes its place,
    // although root is still C:/VS.
    portable.toolchainFile = "T/zig.cmake";
    EXPECT_EQ(buildIdentity("K", portable), "kit=K\ncompiler=T/zig.cmake\n");
}

TEST(BuildFolder, OneFolderPerWrittenFormOfTheOutputFolder) {
    const testing::TempFolder temp;
    const fs::path out = temp / "out";
    const fs::path plain = buildFolderFor(out);
    // The added slash names the same directory but is a different text, and the folder follows the
    // text. The same text must give the same folder again, or an earlier build would not be found.
    const fs::path trailing = buildFolderFor(port::pathUtf8(out) + "/");
    EXPECT_NE(plain, trailing);
    EXPECT_EQ(plain, buildFolderFor(out));
    EXPECT_EQ(plain.parent_path().filename(), "build");
    EXPECT_EQ(plain.parent_path().parent_path().filename(), "DuskmereRecomp");
    EXPECT_EQ(port::pathUtf8(plain.filename()).size(), 16u);
}

} // namespace
} // namespace dm::builder
