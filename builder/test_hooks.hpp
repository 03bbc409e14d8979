#pragma once
// Hooks through which the integration tests reach moments and limits of a run
// that no real input reaches: a pause at a named point (so that a test can
// kill the builder there) and a shortened time limit. Only a build with tests
// has them (test_hooks.cpp); elsewhere they are empty inline functions, and
// no DM_TEST_* name is in the program.

#include "builder/config.hpp"

#include <chrono>
#include <cstdint>
#include <string>

namespace dm::builder {

#if DM_TEST_HOOKS

/// When DM_TEST_PAUSE_AT names `point`, writes the file named by
/// DM_TEST_PAUSE_FILE (so the test knows the run got there) and waits there
/// until the process is killed.
void testPauseAt(const char* point);

/// When DM_TEST_WAIT_AT names `point`, writes the file named by
/// DM_TEST_PAUSE_FILE and waits there until the file named by
/// DM_TEST_RESUME_FILE exists (at most a minute), so that a test can act at
/// that moment and let the run go on.
void testWaitAt(const char* point);

/// How long the built game's self-test may run: `limit`, or the whole
/// seconds in DM_TEST_VERIFY_SECONDS when it is set.
std::chrono::milliseconds testVerifyLimit(std::chrono::milliseconds limit);

/// The boot file the edition check accepts: `built`, or, when both are set,
/// the size in DM_TEST_EDITION_BOOT_SIZE and the digest in
/// DM_TEST_EDITION_BOOT_SHA256, so that a test can turn another program's
/// disc into a game without a builder of its own.
struct EditionBoot {
    std::uint64_t size = 0;
    std::string sha256;
};
EditionBoot testEdition(EditionBoot built);

#else

inline void testPauseAt(const char*) {}
inline void testWaitAt(const char*) {}
inline std::chrono::milliseconds testVerifyLimit(std::chrono::milliseconds limit) { return limit; }
struct EditionBoot {
    std::uint64_t size = 0;
    std::string sha256;
};
inline EditionBoot testEdition(EditionBoot built) { return built; }

#endif

} // namespace dm::builder
