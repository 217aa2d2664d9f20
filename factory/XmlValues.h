// Numbers, booleans and versions as XML files write them, in the C locale whatever the user's locale is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sarnox {

/// A float in the general format with six significant digits, as a standard
/// stream writes a float by default: 0.5, 1, -1, 123.457, 1e+06, 1e-05.
std::string formatFloat(double value);

/// A decimal integer with a leading minus sign when negative.
std::string formatInteger(long long value);
std::string formatUnsigned(unsigned long long value);

/// "true" or "false".
inline const char* formatBool(bool value) { return value ? "true" : "false"; }

/// Major and minor joined by ".": "1.10".
std::string formatVersion(unsigned long major, unsigned long minor);

/// Reads a float in any decimal form the C library reads ("0.5", "-1e-3",
/// " 2", "inf"), in the C locale. Blanks around the number are allowed;
/// nothing else may follow it. Empty when the text does not read as a number.
std::optional<double> parseDouble(std::string_view text);

/// Reads a decimal integer ("42", "-7", "+3", with blanks around it) that lies
/// in [minimum, maximum]. Empty for any other text, including overflow.
std::optional<long long> parseInteger(std::string_view text, long long minimum, long long maximum);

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
