#include "builder/toolchain/child_process.hpp"

#include "builder/failure.hpp"
#include "builder/port/text_encoding.hpp"

#include <windows.h>

#include <cwchar>

namespace dm::builder {
namespace {

/// A kernel handle that closes itself; null means none.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle_; }
    void reset(HANDLE handle = nullptr) {
        if (handle_ != nullptr) ::CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

/// A job that kills every process in it when its last handle closes; null
/// when the system would not give one.
HANDLE createKillOnCloseJob() {
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

/// The pipe's two ends, the read end kept from the child.
void openPipe(Handle& readEnd, Handle& writeEnd) {
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    HANDLE readHandle = nullptr;
    HANDLE writeHandle = nullptr;
    if (!::CreatePipe(&readHandle, &writeHandle, &inheritable, 0)) throw Failure("cannot create a pipe");
    readEnd.reset(readHandle);
    writeEnd.reset(writeHandle);
    ::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
}

/// Starts the hidden child with `writeEnd` as its output; false when the
/// system would not.
bool startChild(const std::wstring& commandLine, const EnvironmentMap* environment,
                const std::filesystem::path& workingFolder, HANDLE writeEnd, PROCESS_INFORMATION& started) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);

    std::wstring block;
    DWORD flags = CREATE_NO_WINDOW;
    if (environment != nullptr) {
        block = environmentBlock(*environment);
        flags |= CREATE_UNICODE_ENVIRONMENT;
    }
    std::wstring mutableLine = commandLine;
    return ::CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, TRUE, flags,
                            environment != nullptr ? block.data() : nullptr,
                            workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &started) != 0;
}

} // namespace

/// Closing the job (last of all, or early when the run is left by an
/// exception) kills whatever is still in it.
struct ChildProcess::Parts {
    Handle readEnd;
    Handle process;
    Handle thread;
    Handle job;
};

ChildProcess::ChildProcess(const std::vector<std::wstring>&, const std::wstring& commandLine,
                           const EnvironmentMap* environment, const std::filesystem::path& workingFolder)
    : parts_(std::make_unique<Parts>()) {
    Handle writeEnd;
    openPipe(parts_->readEnd, writeEnd);
    PROCESS_INFORMATION started{};
    const bool created = startChild(commandLine, environment, workingFolder, writeEnd.get(), started);
    writeEnd.reset();
    if (!created) throw Failure("cannot start " + port::toUtf8(commandLine));
    parts_->process.reset(started.hProcess);
    parts_->thread.reset(started.hThread);
    // The child is already running when it joins the job; what it starts from
    // then on joins with it.
    parts_->job.reset(createKillOnCloseJob());
    if (parts_->job.get() != nullptr && !::AssignProcessToJobObject(parts_->job.get(), parts_->process.get())) {
        parts_->job.reset();
    }
}

ChildProcess::~ChildProcess() = default;

std::optional<std::size_t> ChildProcess::readOutput(char* buffer, std::size_t size, std::chrono::milliseconds wait) {
    // The pipe is looked at before each read, so that no read blocks on a pipe
    // that only a descendant of the ended child holds. Peeking fails once
    // every write end is closed and the pipe is empty.
    DWORD available = 0;
    if (!::PeekNamedPipe(parts_->readEnd.get(), nullptr, 0, nullptr, &available, nullptr)) return std::nullopt;
    if (available == 0) {
        // The wait ends early when the child ends.
        if (wait.count() > 0) ::WaitForSingleObject(parts_->process.get(), static_cast<DWORD>(wait.count()));
        return 0;
    }
    DWORD got = 0;
    const DWORD wanted = available < size ? available : static_cast<DWORD>(size);
    if (!::ReadFile(parts_->readEnd.get(), buffer, wanted, &got, nullptr) || got == 0) return std::nullopt;
    return got;
}

void ChildProcess::closeOutput() { parts_->readEnd.reset(); }

bool ChildProcess::hasExited() const { return ::WaitForSingleObject(parts_->process.get(), 0) == WAIT_OBJECT_0; }

void ChildProcess::waitForExit() const { ::WaitForSingleObject(parts_->process.get(), INFINITE); }

void ChildProcess::killTree() const {
    if (parts_->job.get() != nullptr) {
        ::TerminateJobObject(parts_->job.get(), 1);
    } else {
        ::TerminateProcess(parts_->process.get(), 1);
    }
}

void ChildProcess::killLeftovers() { parts_->job.reset(); }

std::int32_t ChildProcess::reap() {
    DWORD exitCode = 0;
    if (!::GetExitCodeProcess(parts_->process.get(), &exitCode)) return 1;
    return static_cast<std::int32_t>(exitCode);
}

EnvironmentMap currentEnvironment() {
    EnvironmentMap environment;
    wchar_t* strings = ::GetEnvironmentStringsW();
    if (strings == nullptr) return environment;
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        addEnvironmentEntry(environment, entry);
    }
    ::FreeEnvironmentStringsW(strings);
    return environment;
}

} // namespace dm::builder
