// Numbers written and read as text in the C locale, whatever the user's locale is.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace sarnox {

/// The general format with six significant digits, as a standard stream
/// writes a number by default and as "%g" does: "0.5", "1", "-1", "123.457",
/// "22050", "1e+06", "1e-05". A float passed in gives the same text as the
/// float itself would.
std::string formatFloat(double value);

/// A fixed number of decimals, as "%.<decimals>f" does: formatFixed(2, 6) is
/// "2.000000". Decimals outside 0 to 100 are held at the nearer bound.
std::string formatFixed(double value, int decimals);

/// A decimal integer with a leading minus sign when negative.
std::string formatInteger(long long value);
/// A decimal integer without sign.
std::string formatUnsigned(unsigned long long value);

/// Writes a signed 64-bit value in decimal, whatever locale the stream is
/// imbued with, and returns the stream.
std::ostream& writeInt64(std::ostream& stream, std::int64_t value);

/// Reads a whole text as a number in any decimal form the C library reads
/// ("0.5", "-1e-3", " 2", "inf"). Blanks around the number are allowed;
/// nothing else may follow it. Empty when the text does not read as a number.
std::optional<double> parseDouble(std::string_view text);

/// Reads a whole text as a decimal integer ("42", "-7", "+3", with blanks
/// around it) that lies in [minimum, maximum]. Empty for any other text,
/// including overflow.
std::optional<long long> parseInteger(std::string_view text, long long minimum, long long maximum);

/// The number the text starts with, as the C library's atof reads it ("12abc"
/// 12, "x" 0).
double leadingDouble(const std::string& text);

/// The integer the text starts with, as the C library's atol reads it ("12abc"
/// 12, "x" 0), held at the long range.
long leadingLong(const std::string& text);

}  // namespace sarnox
