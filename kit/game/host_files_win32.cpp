/*
 * Does the file handling through the wide-character Windows calls and turns text into UTF-8 only
 * for arguments and messages, so that names outside the ANSI code page survive. A replacement is
 * written to a temporary file, flushed, closed and then moved over the target, in that order. A
 * failing step throws with the system's message, and the open handle is closed as the exception
 * leaves.
 */
#include "game/host_files.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace dm::game {

std::vector<std::string> commandLineArguments(int, char**) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (wide == nullptr) return arguments;
    for (int i = 1; i < count; ++i) {
        // The length -1 makes the count include the terminator: "é" gives 3 bytes, hence a text of
        // 2.
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(bytes > 0 ? static_cast<std::size_t>(bytes - 1) : 0, '\0');
        // Here the terminator lands on the string's own. An empty argument (1 byte) skips the call
        // but is still added, so the others keep their positions.
        if (bytes > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), bytes, nullptr, nullptr);
        arguments.push_back(std::move(text));
    }
    // The pointer array and its strings are one block, freed together.
    LocalFree(wide);
    return arguments;
}

namespace {

/// A file handle closed when it goes.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool close() { return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE handle_;
};

std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& file) {
    // Read first, since building the message may make system calls that overwrite it.
    const DWORD code = ::GetLastError();
    throw std::runtime_error(what + " " + utf8(file) + ": " +
                             std::system_category().message(static_cast<int>(code)));
}

} // namespace

std::filesystem::path executableFolder() {
    wchar_t buffer[1040];
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, 1040);
    // A path that does not fit is cut and reported as 1040, so the longest one accepted has 1039
    // characters.
    if (length == 0 || length >= 1040) throw std::runtime_error("cannot find the program's own folder");
    return std::filesystem::path(std::wstring(buffer, length)).parent_path();
}

std::filesystem::path documentsSavesFolder() {
    PWSTR documents = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &documents);
    if (FAILED(result)) {
        ::CoTaskMemFree(documents);
        throw std::runtime_error("cannot find the Documents folder");
    }
    const std::filesystem::path base(documents);
    ::CoTaskMemFree(documents);
    return base / L"Vellport" / L"Duskmere" / L"saves";
}

void replaceFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path temporary = temporaryFileFor(target);
    {
        Handle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.get() == INVALID_HANDLE_VALUE) fail("cannot create", temporary);
        std::size_t done = 0;
        while (done < bytes.size()) {
            // WriteFile counts in 32 bits, so a larger size would be cut by the cast; 3 GiB goes
            // out in chunks of at most 1 GiB.
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
            DWORD written = 0;
            if (!::WriteFile(file.get(), bytes.data() + done, chunk, &written, nullptr)) fail("cannot write", temporary);
            done += written;
        }
        if (!::FlushFileBuffers(file.get())) fail("cannot flush", temporary);
        // The file was opened with no sharing, so the move below would be refused while this
        // handle is open.
        if (!file.close()) fail("cannot close", temporary);
    }
    if (!::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        fail("cannot replace", target);
    }
}

} // namespace dm::game
