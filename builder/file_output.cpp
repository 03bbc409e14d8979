/*
 * Writes and copies files through C streams and turns failed stream calls into a Failure that
 * names the file. errno is cleared before such a call so that lastError() reports this call and
 * not an earlier one. An OutputFile is opened, written and then closed with close(): buffered
 * bytes may first fail to reach the disk there, so success is known only when it returns.
 */
#include "builder/file_output.hpp"

#include "builder/port/open_file.hpp"
#include "builder/port/text_encoding.hpp"

#include <cerrno>
#include <vector>

namespace dm::builder {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

std::error_code lastError() {
    // A failing C library call that leaves errno at zero still failed.
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

/// A file opened for reading, closed however the copy ends.
struct InputFile {
    explicit InputFile(const fs::path& file) : stream(port::openFile(file, "rb")) {}
    ~InputFile() {
        if (stream) std::fclose(stream);
    }
    // A copy would close the same stream twice.
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    std::FILE* stream;
};

} // namespace

NoSpaceLeft::NoSpaceLeft(const fs::path& file)
    : Failure("no space left on the disk writing " + port::pathUtf8(file)) {}

// A used-up disk quota counts as no space where the platform defines EDQUOT.
bool meansNoSpace(const std::error_code& error) {
    return error == std::errc::no_space_on_device
#ifdef EDQUOT
           || error == std::error_code(EDQUOT, std::generic_category())
#endif
        ;
}

// Always throws. NoSpaceLeft is itself a Failure, so a handler for Failure gets both.
void throwFileFailure(const char* action, const fs::path& file, std::error_code error) {
    if (meansNoSpace(error)) throw NoSpaceLeft(file);
    throw Failure(std::string(action) + " " + port::pathUtf8(file) + ": " + error.message());
}

OutputFile::OutputFile(const fs::path& file, Mode mode) : file_(file) {
    errno = 0;
    stream_ = port::openFile(file, mode == Mode::text ? "w" : "wb");
    if (!stream_) throwFileFailure("cannot create", file_, lastError());
}

OutputFile::~OutputFile() {
    // The stream is still open here only if close() was not reached, as after an exception; errors
    // go unreported.
    if (stream_) std::fclose(stream_);
}

void OutputFile::write(const void* data, std::size_t size) {
    if (size == 0) return;
    errno = 0;
    if (std::fwrite(data, 1, size, stream_) != size) throwFileFailure("cannot write", file_, lastError());
}

void OutputFile::close() {
    errno = 0;
    const bool flushed = std::fflush(stream_) == 0;
    // Saved before fclose can change errno. The stream is closed even after a failed flush, and
    // stream_ is cleared before any throw so that the destructor does not close it again.
    const std::error_code flushError = flushed ? std::error_code() : lastError();
    errno = 0;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!flushed) throwFileFailure("cannot write", file_, flushError);
    if (!closed) throwFileFailure("cannot write", file_, lastError());
}

void writeFile(const fs::path& file, std::string_view bytes, OutputFile::Mode mode) {
    OutputFile out(file, mode);
    out.write(bytes.data(), bytes.size());
    out.close();
}

void copyFile(const fs::path& from, const fs::path& to) {
    errno = 0;
    InputFile in(from);
    if (!in.stream) throwFileFailure("cannot read", from, lastError());
    // Windows refuses to remove a read-only file; the copy replaces it all the same.
    std::error_code ignored;
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add, ignored);
    // The source is already open, so one that cannot be opened leaves the old target in place. A
    // missing target is no error.
    fs::remove(to);
    OutputFile out(to);
    std::vector<char> chunk(kCopyChunk);
    for (;;) {
        errno = 0;
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), in.stream);
        // A short read means the end of the file or an error; ferror tells them apart.
        if (got < chunk.size() && std::ferror(in.stream)) throwFileFailure("cannot read", from, lastError());
        out.write(chunk.data(), got);
        if (got < chunk.size()) break;
    }
    out.close();
    // Comes last, so a read-only source makes the copy read-only only once it is written.
    fs::permissions(to, fs::status(from).permissions());
}

} // namespace dm::builder
