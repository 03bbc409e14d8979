#pragma once

#include <stdexcept>
#include <string>

namespace dm::builder {

/// An expected failure of the pipeline: one English line, nothing else.
/// The failed step travels in Result::step, never in the exception.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
    explicit Failure(const char* message) : std::runtime_error(message) {}
};

} // namespace dm::builder
