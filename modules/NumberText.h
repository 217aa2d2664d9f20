// Numbers written as the modules' names and texts show them, always in the C locale.
#pragma once

#include <charconv>
#include <string>

namespace sarnox {

/// Locale-independent number texts for channel names, module names and value texts.
struct NumberText {
    /// As a text stream writes a float by default: six significant digits,
    /// no trailing zeros ("22050", "5512.5", "1e+06").
    static std::string streamDefault(float value) {
        char text[48];
        const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
        return std::string(text, result.ptr);
    }

    /// As the C format "%f" writes a value: six decimals ("2.000000").
    static std::string fixedSix(double value) {
        char text[400];
        const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
        return std::string(text, result.ptr);
    }
};

}  // namespace sarnox
