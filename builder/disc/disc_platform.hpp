#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <streambuf>
#include <string>

namespace dm::builder {

/// A file opened for reading only, while other programs may go on reading,
/// writing or renaming it. Reads name their offset, so one open file serves
/// any number of positions without seeking. Move-only; closes on destruction.
class SharedReadFile {
public:
    SharedReadFile() = default;
    explicit SharedReadFile(const std::filesystem::path& path);
    SharedReadFile(SharedReadFile&& other) noexcept;
    SharedReadFile& operator=(SharedReadFile&& other) noexcept;
    SharedReadFile(const SharedReadFile&) = delete;
    SharedReadFile& operator=(const SharedReadFile&) = delete;
    ~SharedReadFile();

    bool isOpen() const { return handle_ != invalid; }

    /// The file's current size; false if it cannot be asked.
    bool size(std::uint64_t& bytes) const;

    /// Reads up to `count` bytes at `offset`; returns how many arrived. Fewer
    /// than asked means the end of the file or a read error.
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const;

private:
    static constexpr std::intptr_t invalid = -1;
    void close() noexcept;
    std::intptr_t handle_ = invalid; // a descriptor or a HANDLE
};

/// Sequential reading of a SharedReadFile as a stream, for the text tables.
class SharedReadBuf : public std::streambuf {
public:
    explicit SharedReadBuf(const SharedReadFile& file) : file_(file) {}

protected:
    int_type underflow() override;

private:
    const SharedReadFile& file_;
    std::uint64_t next_ = 0;
    char buffer_[16384];
};

/// True where the file system turns some names into devices or rewrites
/// them (Windows: CON, NUL, COM1, names ending in a dot ...), so that such
/// names must never become files written from a disc.
bool deviceNamesReserved();

} // namespace dm::builder
