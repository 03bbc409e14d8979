#include "builder/toolchain/portable_platform.hpp"

#include "builder/active_cancel.hpp"
#include "builder/failure.hpp"
#include "builder/port/text_encoding.hpp"

#include <windows.h>
#include <urlmon.h>
#include <wininet.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace dm::builder::portable {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// Watches one URLDownloadToFileW call. The call itself blocks and reports
/// only when bytes arrive, so a thread of ours looks every 100 ms at the
/// cancel flag and at the time of the last progress, and aborts the binding
/// once the build is cancelled or the download has stalled. It also keeps
/// the HTTP status and the announced length, because the call can report
/// success for an error page or for a connection closed before the end.
class DownloadWatch final : public IBindStatusCallback, public IHttpNegotiate {
public:
    explicit DownloadWatch(std::chrono::milliseconds stallLimit)
        : stallLimit_(stallLimit), thread_([this] { watch(); }) {}

    ~DownloadWatch() {
        stop();
        if (binding_ != nullptr) binding_->Release();
    }

    DownloadWatch(const DownloadWatch&) = delete;
    DownloadWatch& operator=(const DownloadWatch&) = delete;

    /// Ends the watch; afterwards nothing calls into the binding any more.
    void stop() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    /// True when the whole announced answer arrived, with a success status,
    /// and nothing was aborted.
    bool complete() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return !aborted_ && status_ < 400 && (progressMax_ == 0 || lastProgress_ >= progressMax_);
    }

    // IUnknown: the object lives on the caller's stack for the whole call, so
    // the count is kept only to answer the protocol.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IBindStatusCallback)) {
            *object = static_cast<IBindStatusCallback*>(this);
            AddRef();
            return S_OK;
        }
        if (IsEqualIID(id, IID_IHttpNegotiate)) {
            *object = static_cast<IHttpNegotiate*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }

    HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding* binding) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (binding != nullptr && binding_ == nullptr) {
            binding->AddRef();
            binding_ = binding;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG progressMax, ULONG status, LPCWSTR) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (status == BINDSTATUS_DOWNLOADINGDATA || status == BINDSTATUS_ENDDOWNLOADDATA) progressMax_ = progressMax;
        if (progress != lastProgress_) {
            lastProgress_ = progress;
            lastByte_ = Clock::now();
        }
        return aborted_ ? E_ABORT : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD*, BINDINFO*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

    HRESULT STDMETHODCALLTYPE BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* additionalHeaders) override {
        if (additionalHeaders != nullptr) *additionalHeaders = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnResponse(DWORD status, LPCWSTR, LPCWSTR, LPWSTR* additionalHeaders) override {
        if (additionalHeaders != nullptr) *additionalHeaders = nullptr;
        const std::lock_guard<std::mutex> lock(mutex_);
        status_ = status;
        return S_OK;
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!finished_) {
            if (!aborted_ && (cancelRequested() || Clock::now() - lastByte_ > stallLimit_)) {
                aborted_ = true;
                // The binding stays referenced until the destructor, after this
                // thread has ended; the lock is dropped in case Abort calls back.
                IBinding* binding = binding_;
                lock.unlock();
                if (binding != nullptr) binding->Abort();
                lock.lock();
            }
            wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return finished_; });
        }
    }

    std::chrono::milliseconds stallLimit_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    std::atomic<bool> aborted_{false};
    std::atomic<ULONG> references_{1};
    IBinding* binding_ = nullptr;
    ULONG lastProgress_ = 0;
    ULONG progressMax_ = 0;
    DWORD status_ = 0;
    Clock::time_point lastByte_ = Clock::now();
    std::thread thread_; // last, so that it starts after everything it reads
};

/// COM for the calling thread, when it has none yet.
class ComScope {
public:
    ComScope() : initialised_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (initialised_) ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool initialised_;
};

} // namespace

std::vector<PortableArchive> publishedArchives() {
    return {
        {"Zig 0.13.0", "zig-windows-x86_64-0.13.0.zip", "https://ziglang.org",
         "/download/0.13.0/zig-windows-x86_64-0.13.0.zip",
         "d859994725ef9402381e557c60bb57497215682e355204d754ee3df75ee3c158", 79163968,
         "MIT; LLVM: Apache-2.0 WITH LLVM-exception"},
        {"CMake 3.30.5", "cmake-3.30.5-windows-x86_64.zip", "https://github.com",
         "/Kitware/CMake/releases/download/v3.30.5/cmake-3.30.5-windows-x86_64.zip",
         "5ab6e1faf20256ee4f04886597e8b6c3b1bd1297b58a68a58511af013710004b", 45417243, "BSD-3-Clause"},
        {"Ninja 1.12.1", "ninja-1.12.1-win.zip", "https://github.com",
         "/ninja-build/ninja/releases/download/v1.12.1/ninja-win.zip",
         "f550fec705b6d6ff58f2db3c374c2277a37691678d6aba463adcbb129108467a", 275425, "Apache-2.0"},
    };
}

const ZigSystem& hostZigSystem() { return windowsZigSystem; }

std::string wrapperText(const std::string& tool) { return "@\"%~dp0..\\zig\\zig.exe\" " + tool + " %*\r\n"; }

void markExecutable(const fs::path&) {}

ProvisionLock::ProvisionLock(const fs::path&) {
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, L"Local\\DuskmereRecompPortableCompiler");
    if (mutex == nullptr) return; // go on without it
    for (;;) {
        const DWORD waited = ::WaitForSingleObject(mutex, 100);
        // An abandoned mutex is ours now; whatever its holder left half done
        // is redone, as after any failure.
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) break;
        if (waited == WAIT_FAILED) {
            ::CloseHandle(mutex);
            return;
        }
        if (cancelRequested()) {
            ::CloseHandle(mutex);
            throw Failure("cancelled");
        }
    }
    handle_ = reinterpret_cast<std::intptr_t>(mutex);
}

ProvisionLock::~ProvisionLock() {
    if (handle_ == -1) return;
    HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
}

bool downloadFile(const std::string& address, const fs::path& target, std::chrono::milliseconds stallLimit) {
    const std::wstring url = port::fromUtf8(address);
    // The system download goes through the browser cache; a copy kept there
    // from an earlier, bad download would otherwise come back every time.
    ::DeleteUrlCacheEntryW(url.c_str());
    const ComScope com;
    DownloadWatch watch(stallLimit);
    const HRESULT result = ::URLDownloadToFileW(nullptr, url.c_str(), target.c_str(), 0, &watch);
    watch.stop();
    return SUCCEEDED(result) && watch.complete();
}

fs::path findUnpacker() {
    wchar_t folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    const fs::path unpacker =
        length == 0 || length >= MAX_PATH ? fs::path() : fs::path(std::wstring(folder, length)) / L"tar.exe";
    std::error_code error;
    if (unpacker.empty() || !fs::exists(unpacker, error)) {
        throw Failure("tar.exe was not found (Windows 10 1803 or newer is required)");
    }
    return unpacker;
}

} // namespace dm::builder::portable
