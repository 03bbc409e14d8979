/*
 * Opens a file with CreateFileW and reads it with positioned ReadFile calls on a synchronous
 * handle. The handle is stored as an integer and turned back by asHandle for each system call. A
 * failed open stores nothing.
 */
#include "builder/disc/disc_platform.hpp"

#include <windows.h>

namespace dm::builder {
namespace {

HANDLE asHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

} // namespace

SharedReadFile::SharedReadFile(const std::filesystem::path& path) {
    // The full share mode lets other programs write, rename or delete the file while it is held
    // open here.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    handle_ = reinterpret_cast<std::intptr_t>(file);
}

void SharedReadFile::close() noexcept {
    if (handle_ != invalid) CloseHandle(asHandle(handle_));
    handle_ = invalid;
}

bool SharedReadFile::size(std::uint64_t& bytes) const {
    LARGE_INTEGER value{};
    if (!isOpen() || !GetFileSizeEx(asHandle(handle_), &value)) return false;
    bytes = static_cast<std::uint64_t>(value.QuadPart);
    return true;
}

std::size_t SharedReadFile::readAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    if (!isOpen()) return 0;
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t at = offset + done;
        OVERLAPPED position{};
        // The 64-bit position is split into two halves: 0x100000800 gives Offset 0x800 and
        // OffsetHigh 1.
        position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        const std::size_t left = count - done;
        // ReadFile takes a 32-bit length, so each call asks for 1 GiB at most; a larger request
        // takes further rounds.
        const DWORD want = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD got = 0;
        if (!ReadFile(asHandle(handle_), out + done, want, &got, &position) || got == 0) break;
        done += got;
    }
    return done;
}

bool deviceNamesReserved() { return true; }

} // namespace dm::builder
