#include "builder/port/user_folders.hpp"

#include <windows.h>

#include <vector>

namespace dm::builder {

std::filesystem::path userCacheRoot() {
    // Read whole, however long: a value cut at some buffer size would name
    // another folder.
    std::vector<wchar_t> value(MAX_PATH);
    DWORD length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), static_cast<DWORD>(value.size()));
    if (length >= value.size()) {
        value.resize(length);
        length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), static_cast<DWORD>(value.size()));
    }
    if (length == 0 || length >= value.size()) return {};
    return std::filesystem::path(std::wstring(value.data(), length));
}

std::string userCacheRootMissing() { return "LOCALAPPDATA is not set"; }

} // namespace dm::builder
