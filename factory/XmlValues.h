// Booleans and versions as XML files write them; numbers come from platform/NumberText.h, in the C locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/NumberText.h"

namespace sarnox {

/// "true" or "false".
inline const char* formatBool(bool value) { return value ? "true" : "false"; }

/// Major and minor joined by ".": "1.10".
std::string formatVersion(unsigned long major, unsigned long minor);

/// A version "major.minor": the text before the first "." is the major number,
/// the text after it the minor number (0 when there is no "."). Each must read
/// as a decimal number from 0 to `maximum`.
struct Version {
    unsigned long major = 0;
    unsigned long minor = 0;
};
std::optional<Version> parseVersion(std::string_view text, unsigned long maximum);

/// "true" and "false" exactly; empty for anything else.
std::optional<bool> parseBool(std::string_view text);

}  // namespace sarnox
