#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace dm::builder {

/// One SHA-256 computation (FIPS 180-4). Created ready for input; one
/// object serves one digest.
class Sha256 {
public:
    Sha256();

    /// Adds bytes; any number of calls of any length give the digest of
    /// their concatenation.
    void update(const void* data, std::uint64_t length);

    /// Pads, processes the last block(s) and returns the digest. Ends the
    /// object's use.
    std::array<std::uint8_t, 32> finish();

    /// finish() as 64 lower-case hexadecimal digits.
    std::string hexDigest();

private:
    std::uint32_t state_[8];
    std::uint8_t block_[64];
    std::uint32_t buffered_ = 0;
    std::uint64_t total_ = 0;
};

/// The hexDigest of a file's contents, read 1 MiB at a time; an empty
/// string when the file cannot be opened.
std::string sha256File(const std::filesystem::path& path);

/// Whether the processor's SHA instructions are used. Tests and benchmarks
/// may switch them off to exercise the portable code; returns the previous
/// setting. Switching on has no effect on processors without them.
bool setSha256Acceleration(bool enabled);

} // namespace dm::builder
