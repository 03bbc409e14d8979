#pragma once
// One environment variable set (or removed) for the life of a test case, and
// put back as it was afterwards, so that cases do not leak settings into each
// other.
#include <cstdlib>
#include <optional>
#include <string>

namespace dm::game {

class ScopedVariable {
public:
    /// value null removes the variable.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) setenv(name_.c_str(), old_->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace dm::game
