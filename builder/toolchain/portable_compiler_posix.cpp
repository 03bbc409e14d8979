#include "builder/toolchain/portable_platform.hpp"

#include "builder/active_cancel.hpp"
#include "builder/failure.hpp"
#include "builder/file_output.hpp"
#include "builder/port/program_search.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <thread>

namespace dm::builder::portable {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
/// What the transfer callbacks share: the file, when the last byte came, and
/// the failure of a write, which must not cross libcurl's C frames.
struct Transfer {
    OutputFile& file;
    std::chrono::milliseconds stallLimit;
    Clock::time_point lastByte = Clock::now();
    std::exception_ptr writeFailure;
};

std::size_t writeBytes(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    transfer->lastByte = Clock::now();
    try {
        transfer->file.write(data, size * count);
    } catch (...) {
        transfer->writeFailure = std::current_exception();
        return 0; // ends the transfer
    }
    return size * count;
}

/// Called by libcurl at least once a second, also while no byte arrives: a
/// non-zero result ends the transfer.
int checkTransfer(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<const Transfer*>(user);
    return cancelRequested() || Clock::now() - transfer->lastByte > transfer->stallLimit ? 1 : 0;
}

void initialiseCurl() {
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK) throw Failure("cannot start the download library");
}

} // namespace

std::vector<PortableArchive> publishedArchives() {
    return {
        {"Zig 0.13.0", "zig-linux-x86_64-0.13.0.tar.xz", "https://ziglang.org",
         "/download/0.13.0/zig-linux-x86_64-0.13.0.tar.xz",
         "d45312e61ebcc48032b77bc4cf7fd6915c11fa16e4aad116b66c9468211230ea", 47082308,
         "MIT; LLVM: Apache-2.0 WITH LLVM-exception"},
        {"CMake 3.30.5", "cmake-3.30.5-linux-x86_64.tar.gz", "https://github.com",
         "/Kitware/CMake/releases/download/v3.30.5/cmake-3.30.5-linux-x86_64.tar.gz",
         "f747d9b23e1a252a8beafb4ed2bc2ddf78cff7f04a8e4de19f4ff88e9b51dc9d", 0, "BSD-3-Clause"},
        {"Ninja 1.12.1", "ninja-1.12.1-linux.zip", "https://github.com",
         "/ninja-build/ninja/releases/download/v1.12.1/ninja-linux.zip",
         "6f98805688d19672bd699fbbfa2c2cf0fc054ac3df1f0e6a47664d963d530255", 0, "Apache-2.0"},
    };
}

const ZigSystem& hostZigSystem() { return linuxZigSystem; }

std::string wrapperText(const std::string& tool) {
    return "#!/bin/sh\nexec \"$(dirname \"$0\")/../zig/zig\" " + tool + " \"$@\"\n";
}

void markExecutable(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
}

ProvisionLock::ProvisionLock(const fs::path& compilerFolder) {
    fs::path lockFile = compilerFolder;
    lockFile += ".lock";
    std::error_code error;
    fs::create_directories(lockFile.parent_path(), error);
    const int descriptor = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) return; // no lock file: go on without, as without a mutex on Windows
    handle_ = descriptor;
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return; // flock unsupported there: go on without
        if (cancelRequested()) {
            ::close(descriptor);
            handle_ = -1;
            throw Failure("cancelled");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

ProvisionLock::~ProvisionLock() {
    // Closing the descriptor drops the lock.
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool downloadFile(const std::string& address, const fs::path& target, std::chrono::milliseconds stallLimit) {
    initialiseCurl();
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return false;
    OutputFile file(target);
    Transfer transfer{file, stallLimit, Clock::now(), nullptr};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    // Only the web: a redirect to file:// or any other scheme is refused.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L); // release hosts redirect to their storage
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(stallLimit.count()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeBytes);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, checkTransfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode result = curl_easy_perform(handle);
    if (transfer.writeFailure) std::rethrow_exception(transfer.writeFailure);
    if (result != CURLE_OK) return false;
    file.close();
    return true;
}

fs::path findUnpacker() {
    // bsdtar reads all three archives (tar.xz, tar.gz and zip) by itself, as
    // the tar.exe of Windows (also bsdtar) does; GNU tar reads no zip and
    // needs the separate xz program for the Zig archive.
    fs::path unpacker = searchProgram("bsdtar");
    if (unpacker.empty()) throw Failure("bsdtar was not found (install libarchive-tools)");
    return unpacker;
}

} // namespace dm::builder::portable
