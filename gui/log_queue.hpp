#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace dm::gui {

/// Lines on their way from the build worker to the log box. The mutex is held
/// only to append one line or to take them all.
class LogQueue {
public:
    void append(std::wstring line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }

    /// Every waiting line, oldest first; the queue is left empty.
    std::vector<std::wstring> takeAll() {
        std::vector<std::wstring> taken;
        std::lock_guard lock(mutex_);
        taken.swap(lines_);
        return taken;
    }

    void clear() { takeAll(); }

private:
    std::mutex mutex_;
    std::vector<std::wstring> lines_;
};

} // namespace dm::gui
