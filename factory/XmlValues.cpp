// Booleans and versions as XML files write them.
#include "factory/XmlValues.h"

namespace sarnox {

std::string formatVersion(unsigned long major, unsigned long minor) {
    return formatUnsigned(major) + "." + formatUnsigned(minor);
}

std::optional<Version> parseVersion(std::string_view text, unsigned long maximum) {
    const size_t dot = text.find('.');
    const std::string_view majorText = text.substr(0, dot);
    // A text with no "." reads as minor 0: "3" gives 3.0, while "3." gives an empty minor text for
    // parseInteger.
    const std::string_view minorText = dot == std::string_view::npos ? std::string_view("0") : text.substr(dot + 1);
    const long long limit = static_cast<long long>(maximum);
    // Both parts are read as integers from 0 to maximum, so a sign, an overflow or a value above
    // maximum fails the whole version.
    const auto major = parseInteger(majorText, 0, limit);
    const auto minor = parseInteger(minorText, 0, limit);
    if (!major || !minor) return std::nullopt;
    // The casts cannot lose anything, because both numbers were checked to lie from 0 to maximum.
    return Version{static_cast<unsigned long>(*major), static_cast<unsigned long>(*minor)};
}

std::optional<bool> parseBool(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

}  // namespace sarnox
