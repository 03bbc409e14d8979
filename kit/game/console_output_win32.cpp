#include "game/console_output.hpp"

#include <windows.h>

#include <cstdio>

namespace dm::game {

namespace {

bool redirected(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

} // namespace

void useParentConsole() {
    const bool output = redirected(STD_OUTPUT_HANDLE);
    const bool error = redirected(STD_ERROR_HANDLE);
    if (output && error) return;
    // Started from Explorer there is no console to attach to, and the lines
    // go nowhere, as a window program's do.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!output) std::freopen("CONOUT$", "w", stdout);
    if (!error) std::freopen("CONOUT$", "w", stderr);
}

} // namespace dm::game
