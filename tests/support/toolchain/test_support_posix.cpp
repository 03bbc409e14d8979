/*
 * Linux versions of the test helpers: programs are found beside the running executable, process
 * state is read from /proc, and variables are changed with setenv and unsetenv.
 */
#include "tests/support/toolchain/test_support.hpp"

#include "builder/port/exe_folder.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace dm::testing {

std::filesystem::path helperProgram(const std::string& name) { return dm::builder::exeFolder() / name; }

bool processEnded(unsigned long pid) {
    // An orphan lingers as a zombie until init reaps it; that counts as ended.
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    // 200 tries 10 ms apart make up the two seconds.
    for (int i = 0; i < 200; ++i) {
        std::ifstream file(stat);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The state letter follows the program name in parentheses, which may itself contain ")",
        // so the last one counts.
        const std::size_t close = text.rfind(')');
        if (text.empty() || close == std::string::npos || text.compare(close, 3, ") Z") == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool systemVariable(const std::string&) { return false; }

void setVariable(const std::string& name, const char* value) {
    if (value != nullptr) {
        ::setenv(name.c_str(), value, 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

} // namespace dm::testing
