#include "builder/port/environment.hpp"

#include "builder/port/text_encoding.hpp"

#include <windows.h>

namespace dm::builder {

std::filesystem::path environmentPath(const std::string& name) {
    const std::wstring wideName = port::fromUtf8(name);
    // Read whole, however long: a value cut at some buffer size would name
    // another folder. A longer value than the buffer gives the size it needs.
    std::wstring value(MAX_PATH, L'\0');
    DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length >= value.size()) {
        value.assign(length, L'\0');
        length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length >= value.size()) length = 0;
    }
    value.resize(length);
    return std::filesystem::path(value);
}

} // namespace dm::builder
