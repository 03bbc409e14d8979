#include "builder/toolchain/process.hpp"

#include "builder/failure.hpp"
#include "builder/port/text_encoding.hpp"
#include "builder/toolchain/cancel_watcher.hpp"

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

/// Reads the child's output until every writer has closed the pipe, or until
/// the child has ended and the pipe holds nothing more: a descendant that
/// keeps the pipe open after the child is gone (a compiler's server process,
/// or Wine's desktop process started by a game's window) does not hold up
/// the run. The pipe is looked at before each read, so that no read blocks
/// on a pipe that only such a descendant holds.
void readOutput(HANDLE readEnd, HANDLE process, OutputLines& lines) {
    char chunk[4096];
    bool childEnded = false;
    for (;;) {
        DWORD available = 0;
        // Fails once every write end is closed and the pipe is empty.
        if (!::PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) return;
        if (available == 0) {
            // Once the child has ended, everything it wrote is already in the pipe.
            if (childEnded) return;
            childEnded = ::WaitForSingleObject(process, 20) == WAIT_OBJECT_0;
            continue;
        }
        DWORD got = 0;
        const DWORD wanted = available < sizeof chunk ? available : static_cast<DWORD>(sizeof chunk);
        if (!::ReadFile(readEnd, chunk, wanted, &got, nullptr) || got == 0) return;
        lines.append(chunk, got);
    }
}

} // namespace

std::int32_t runProcess(const std::vector<std::wstring>& arguments, const EnvironmentMap* environment,
                        const std::filesystem::path& workingFolder, const LineCallback& onLine,
                        std::string* capture) {
    return runCommandLine(composeCommandLine(arguments), environment, workingFolder, onLine, capture);
}

std::int32_t runCommandLine(const std::wstring& commandLine, const EnvironmentMap* environment,
                            const std::filesystem::path& workingFolder, const LineCallback& onLine,
                            std::string* capture) {
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    HANDLE readHandle = nullptr;
    HANDLE writeHandle = nullptr;
    if (!::CreatePipe(&readHandle, &writeHandle, &inheritable, 0)) throw Failure("cannot create a pipe");
    Handle readEnd(readHandle);
    Handle writeEnd(writeHandle);
    ::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = writeEnd.get();
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);

    std::wstring block;
    DWORD flags = CREATE_NO_WINDOW;
    if (environment != nullptr) {
        block = environmentBlock(*environment);
        flags |= CREATE_UNICODE_ENVIRONMENT;
    }
    std::wstring mutableLine = commandLine;
    PROCESS_INFORMATION started{};
    const BOOL created = ::CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, TRUE, flags,
                                         environment != nullptr ? block.data() : nullptr,
                                         workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &started);
    writeEnd.reset();
    if (!created) throw Failure("cannot start " + port::toUtf8(commandLine));
    Handle process(started.hProcess);
    Handle thread(started.hThread);

    // The child is already running when it joins the job; what it starts from
    // then on joins with it.
    Handle job(createKillOnCloseJob());
    if (job.get() != nullptr && !::AssignProcessToJobObject(job.get(), process.get())) job.reset();

    {
        CancelWatcher watcher([&job, &process] {
            if (job.get() != nullptr) {
                ::TerminateJobObject(job.get(), 1);
            } else {
                ::TerminateProcess(process.get(), 1);
            }
        });

        OutputLines lines(onLine, capture);
        readOutput(readEnd.get(), process.get(), lines);
        lines.finish();
        readEnd.reset();

        ::WaitForSingleObject(process.get(), INFINITE);
        watcher.stop();
    }
    // Whatever the child left running in the job ends here.
    job.reset();

    DWORD exitCode = 0;
    if (!::GetExitCodeProcess(process.get(), &exitCode)) return 1;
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
