#pragma once
// Hooks through which the integration tests reach moments and limits of a run
// that no real input reaches: a pause at a named point (so that a test can
// kill the builder there) and shortened time limits. Compiled to nothing in a
// build without tests.

#include <chrono>

namespace dm::builder {

/// When DM_TEST_PAUSE_AT names `point`, writes the file named by
/// DM_TEST_PAUSE_FILE (so the test knows the run got there) and waits there
/// until the process is killed.
void testPauseAt(const char* point);

/// When DM_TEST_WAIT_AT names `point`, writes the file named by
/// DM_TEST_PAUSE_FILE and waits there until the file named by
/// DM_TEST_RESUME_FILE exists (at most a minute), so that a test can act at
/// that moment and let the run go on.
void testWaitAt(const char* point);

/// `limit`, or the whole seconds in the variable `variable` when it is set.
std::chrono::milliseconds testLimit(const char* variable, std::chrono::milliseconds limit);

} // namespace dm::builder
