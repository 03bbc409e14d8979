// The stand-in game: DM_STANDIN_GAME picks what it does when run.
//   (unset) or ok   prints "verify ok", exits 0
//   exit1           prints "verify ok", exits 1
//   silent          prints nothing, exits 0
//   hang            prints a line and sleeps for ten minutes
//   late            as ok, after three seconds
//   save            as ok, and writes save/made-by-verify.sav (to show what
//                   a test run leaves in the stage)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

int main(int argc, char** argv) {
    const char* mode = std::getenv("DM_STANDIN_GAME");
    if (!mode) mode = "ok";
    std::printf("stand-in game started with %s\n", argc > 1 ? argv[1] : "no argument");
    std::fflush(stdout);
    if (std::strcmp(mode, "hang") == 0) std::this_thread::sleep_for(std::chrono::minutes(10));
    if (std::strcmp(mode, "late") == 0) std::this_thread::sleep_for(std::chrono::seconds(3));
    if (std::strcmp(mode, "silent") == 0) return 0;
    if (std::strcmp(mode, "save") == 0) {
        std::filesystem::create_directories("save");
        std::ofstream("save/made-by-verify.sav") << "verify";
    }
    std::printf("verify ok\n");
    return std::strcmp(mode, "exit1") == 0 ? 1 : 0;
}
