#include "factory/XmlValues.h"

#include <locale.h>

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

/// The C locale as a locale object, made once; the process's locale is never touched.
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

std::string formatVersion(unsigned long major, unsigned long minor) {
    return formatUnsigned(major) + "." + formatUnsigned(minor);
}

std::optional<double> parseDouble(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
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

std::optional<Version> parseVersion(std::string_view text, unsigned long maximum) {
    const size_t dot = text.find('.');
    const std::string_view majorText = text.substr(0, dot);
    const std::string_view minorText = dot == std::string_view::npos ? std::string_view("0") : text.substr(dot + 1);
    const long long limit = static_cast<long long>(maximum);
    const auto major = parseInteger(majorText, 0, limit);
    const auto minor = parseInteger(minorText, 0, limit);
    if (!major || !minor) return std::nullopt;
    return Version{static_cast<unsigned long>(*major), static_cast<unsigned long>(*minor)};
}

std::optional<bool> parseBool(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

}  // namespace sarnox
