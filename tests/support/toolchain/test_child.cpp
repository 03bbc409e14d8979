// A child program for the runner tests. Each argument is one action, done in
// order:
//   t:TEXT    writes TEXT          lf / cr   write a line feed / carriage return
//   rep:N:C   writes N times C     err:TEXT  writes TEXT to standard error
//   pause     waits 50 ms so that what follows arrives in a later read
//   env       prints the environment     get:NAME  prints NAME=value or "NAME unset"
//   cwd       prints the current folder  exit:N    ends with exit code N
//   sleep:MS  sleeps                     tree      starts a sleeping grandchild,
//                                                  says "started" and its id,
//                                                  sleeps 30 s
//   leave     starts a sleeping grandchild that does not hold our output,
//             prints its id and goes on
//   linger    starts a grandchild that sleeps 10 minutes holding our output
//             (as a compiler's server process may), prints "lingering" and
//             its id and goes on
#include "tests/support/toolchain/test_child.hpp"

#include "builder/port/text_encoding.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

void sleepFor(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

bool startsWith(const std::string& text, const char* prefix, std::string& rest) {
    const std::string head(prefix);
    if (text.compare(0, head.size(), head) != 0) return false;
    rest = text.substr(head.size());
    return true;
}

void act(const char* self, const std::string& action) {
    std::string rest;
    if (action == "lf") dm::testing::writeOut("\n");
    else if (action == "cr") dm::testing::writeOut("\r");
    else if (action == "pause") sleepFor(50);
    else if (action == "env") dm::testing::printEnvironment();
    else if (action == "cwd") dm::testing::writeOut(dm::port::pathUtf8(std::filesystem::current_path()) + "\n");
    else if (action == "tree") {
        const unsigned long grandchild = dm::testing::startSleeper(self, 30000);
        dm::testing::writeOut("started " + std::to_string(grandchild) + "\n");
        sleepFor(30000);
    } else if (action == "linger") {
        dm::testing::writeOut("lingering " + std::to_string(dm::testing::startSleeper(self, 600000)) + "\n");
    } else if (action == "leave") {
        dm::testing::writeOut(std::to_string(dm::testing::startDetachedSleeper(self, 30000)) + "\n");
    } else if (startsWith(action, "t:", rest)) dm::testing::writeOut(rest);
    else if (startsWith(action, "err:", rest)) dm::testing::writeErr(rest);
    else if (startsWith(action, "exit:", rest)) std::exit(std::atoi(rest.c_str()));
    else if (startsWith(action, "sleep:", rest)) sleepFor(std::atoi(rest.c_str()));
    else if (startsWith(action, "get:", rest)) {
        const char* value = std::getenv(rest.c_str());
        dm::testing::writeOut(rest + (value != nullptr ? "=" + std::string(value) : std::string(" unset")) + "\n");
    } else if (startsWith(action, "rep:", rest)) {
        const std::size_t colon = rest.find(':');
        dm::testing::writeOut(std::string(std::stoul(rest.substr(0, colon)), rest.at(colon + 1)));
    } else {
        dm::testing::writeErr("unknown action " + action + "\n");
        std::exit(99);
    }
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) act(argv[0], argv[i]);
    return 0;
}
