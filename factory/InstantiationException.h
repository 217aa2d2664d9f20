// InstantiationException: a factory's refusal to make a module now, with the message for the user.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace sarnox {

/// Thrown by GizmolFactory::create when a module may not be made now (for
/// instance a second audio device while one holds the clock-master role).
/// what() is the message shown to the user. Factory::createGizmol passes it on.
class InstantiationException : public std::exception {
public:
    explicit InstantiationException(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace sarnox
