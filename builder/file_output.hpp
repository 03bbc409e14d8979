#pragma once
// Every file the builder writes or copies goes through here, so that a full
// disk is told as such, naming the file: the standard library's streams drop
// the system's reason, and its copy_file reports a full disk as an
// input/output error.

#include "builder/failure.hpp"

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace dm::builder {

/// The disk ran full while writing a file: "no space left on the disk writing
/// FILE". The pipeline then gives back the space its own work folders hold.
class NoSpaceLeft : public Failure {
public:
    explicit NoSpaceLeft(const std::filesystem::path& file);
};

/// Whether `error` says the disk (or the user's share of it) is full.
bool meansNoSpace(const std::error_code& error);

/// Throws NoSpaceLeft when `error` says the disk is full, else Failure
/// "`action` FILE: the system's text" (action: "cannot write", "cannot create").
[[noreturn]] void throwFileFailure(const char* action, const std::filesystem::path& file, std::error_code error);

/// A file written from its start, replacing any file there. Every failure
/// (creating, writing, closing) throws naming the file.
class OutputFile {
public:
    enum class Mode {
        binary,
        text, ///< line feeds become carriage return and line feed on Windows
    };

    explicit OutputFile(const std::filesystem::path& file, Mode mode = Mode::binary);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* data, std::size_t size);
    /// Writes what is buffered and closes; a disk that ran full shows here at
    /// the latest.
    void close();

private:
    std::filesystem::path file_;
    std::FILE* stream_ = nullptr;
};

/// Writes `bytes` as the whole of `file`.
void writeFile(const std::filesystem::path& file, std::string_view bytes,
               OutputFile::Mode mode = OutputFile::Mode::binary);

/// Puts a copy of `from` (bytes and permissions) in place of any file `to`.
/// The old file is removed first: MinGW's copy_file cannot tell files apart on
/// Windows and refuses to overwrite with "File exists".
void copyFile(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace dm::builder
