// Numbers written and read as text in the C locale.
//
// Writing goes through std::to_chars, which never looks at a locale. Reading
// forms std::from_chars does not take (a leading "+", hexadecimal floats, the
// atof prefix rule) goes through the C library's *_l readers with a C locale
// object of our own, so the process's locale is never read or changed.
#include "platform/NumberText.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace sarnox {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

/// The C locale as a locale object, made once.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

std::string formatFloat(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string formatFixed(double value, int decimals) {
    // The largest double has 309 digits before the point.
    char buffer[420];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                      std::clamp(decimals, 0, 100));
    return std::string(buffer, result.ptr);
}

std::string formatInteger(long long value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string formatUnsigned(unsigned long long value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::ostream& writeInt64(std::ostream& stream, std::int64_t value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return stream.write(text, result.ptr - text);
}

std::optional<double> parseDouble(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    // A plain decimal number (what layouts hold, several per module) reads
    // without a copy; both readers round correctly, so the value is the same.
    // Anything else (a sign '+', hex, a value out of range) goes through strtod.
    double quick = 0.0;
    const auto [stop, problem] = std::from_chars(text.data(), text.data() + text.size(), quick);
    if (problem == std::errc() && stop == text.data() + text.size()) return quick;
    const std::string copy(text);  // strtod needs the terminating zero
    char* end = nullptr;
    const double value = strtod_l(copy.c_str(), &end, cLocale());
    if (end == copy.c_str() || *end != '\0') return std::nullopt;
    return value;
}

std::optional<long long> parseInteger(std::string_view text, long long minimum, long long maximum) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    if (value < minimum || value > maximum) return std::nullopt;
    return value;
}

double leadingDouble(const std::string& text) { return strtod_l(text.c_str(), nullptr, cLocale()); }

long leadingLong(const std::string& text) { return strtol_l(text.c_str(), nullptr, 10, cLocale()); }

}  // namespace sarnox
