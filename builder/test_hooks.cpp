/*
 * Environment variables, read afresh at each call, let a test hold the builder at a named point or
 * replace a limit; with none set, the holds return at once and the values pass through unchanged.
 */
#include "builder/test_hooks.hpp"

#include "builder/file_output.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#if !DM_TEST_HOOKS
#error "the test hooks are built only with the tests"
#endif

namespace dm::builder {
namespace {

const char* variable(const char* name) { return std::getenv(name); }

/// Tells the test which point the builder holds at, in the file it names.
void markPoint(const char* point) {
    // Without the variable no file is written, but the hold itself still takes place.
    if (const char* marker = variable("DM_TEST_PAUSE_FILE")) writeFile(marker, std::string(point) + "\n");
}

} // namespace

void testPauseAt(const char* point) {
    const char* pauseAt = variable("DM_TEST_PAUSE_AT");
    // The std::string makes this compare the text; two plain pointers would compare addresses.
    if (!pauseAt || std::string(pauseAt) != point) return;
    markPoint(point);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

void testWaitAt(const char* point) {
    const char* waitAt = variable("DM_TEST_WAIT_AT");
    if (!waitAt || std::string(waitAt) != point) return;
    markPoint(point);
    const char* resume = variable("DM_TEST_RESUME_FILE");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // With no resume file named, the loop is skipped and the run goes on right after the marker.
    while (resume && !std::filesystem::exists(resume) && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::chrono::milliseconds testVerifyLimit(std::chrono::milliseconds limit) {
    const char* value = variable("DM_TEST_VERIFY_SECONDS");
    if (!value) return limit;
    // "2" gives 2000 ms; text without a leading number gives 0, a limit that has already run out.
    return std::chrono::seconds(std::strtol(value, nullptr, 10));
}

EditionBoot testEdition(EditionBoot built) {
    const char* size = variable("DM_TEST_EDITION_BOOT_SIZE");
    const char* digest = variable("DM_TEST_EDITION_BOOT_SHA256");
    // One variable alone changes nothing, so a test's size is never paired with the built-in
    // digest.
    if (!size || !digest) return built;
    return {std::strtoull(size, nullptr, 10), digest};
}

} // namespace dm::builder
