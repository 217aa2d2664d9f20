// The failure of opening an audio file, with the message shown to the user.
#pragma once

#include <stdexcept>
#include <string>

namespace sarnox {

/// Thrown when an audio file cannot be opened for reading or writing; what()
/// is the user-facing message ("File not found : /x/y.wav").
class AudioFileException : public std::runtime_error {
public:
    explicit AudioFileException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace sarnox
