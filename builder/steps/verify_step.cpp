#include "builder/active_cancel.hpp"
#include "builder/failure.hpp"
#include "builder/port/text_encoding.hpp"
#include "builder/run_context.hpp"
#include "builder/steps/steps.hpp"
#include "builder/test_hooks.hpp"
#include "game/installed_names.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace dm::builder {
namespace {

using namespace std::chrono_literals;

constexpr const char* kVerifyFailed = "the built game did not reach its first frame (see builder.log)";

/// A game that never reaches its first frame must not hold the build forever.
/// The runner ends its child when the active cancel flag rises, so for the
/// length of one run that slot holds a flag of this object's own, raised by the
/// caller's cancel or by the end of the time limit.
class TimeLimit {
public:
    TimeLimit(const std::atomic<bool>* callerCancel, std::chrono::milliseconds limit)
        : callerCancel_(callerCancel), deadline_(std::chrono::steady_clock::now() + limit) {
        setActiveCancelFlag(&stop_);
        thread_ = std::thread([this] { watch(); });
    }
    ~TimeLimit() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        wake_.notify_all();
        thread_.join();
        setActiveCancelFlag(callerCancel_);
    }
    TimeLimit(const TimeLimit&) = delete;
    TimeLimit& operator=(const TimeLimit&) = delete;

    bool expired() const { return expired_; }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!finished_) {
            if (callerCancel_ && callerCancel_->load()) stop_ = true;
            if (std::chrono::steady_clock::now() >= deadline_) {
                expired_ = true;
                stop_ = true;
            }
            if (stop_) return;
            wake_.wait_for(lock, 50ms);
        }
    }

    const std::atomic<bool>* callerCancel_;
    std::chrono::steady_clock::time_point deadline_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> expired_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    std::thread thread_;
};

} // namespace

void verifyStep(RunContext& run) {
    const std::filesystem::path stage = run.stageFolder();
    const std::vector<std::wstring> arguments{port::pathWide(stage / game::kGameProgram), L"--verify"};
    const auto limit = testVerifyLimit(120s);
    std::string output;
    std::int32_t exitCode = 0;
    bool expired = false;
    {
        TimeLimit timeLimit(run.request.cancel, limit);
        exitCode = runProcess(arguments, nullptr, stage, run.logCallback(), &output);
        expired = timeLimit.expired();
    }
    if (expired) {
        run.log("the built game was still running after " + std::to_string(limit.count() / 1000) +
                " seconds: ended");
        throw Failure(kVerifyFailed);
    }
    if (exitCode != 0 || output.find(game::kVerifyOk) == std::string::npos) throw Failure(kVerifyFailed);
}

} // namespace dm::builder
