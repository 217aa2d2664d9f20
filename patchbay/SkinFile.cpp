/*
 * Turns the text of a skin file into values with no toolkit or file access. parseLines splits the
 * text into a key map, and parseRect and parseColor read a value through one shared reader of four
 * comma-separated fields. That reader reads each field with parseInt, which also clamps each
 * number to the int range. None of these functions can fail: bad text gives zeros, and short text
 * gives repeated fields.
 */
#include "patchbay/SkinFile.h"

#include <climits>
#include <cstddef>
#include <vector>

namespace sarnox {

std::map<std::string, std::string> SkinFile::parseLines(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Moving past the line feed here means a text ending in "\n" leaves start equal to size,
        // so no empty last line is read.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::size_t equals = line.find('=');
        // Assigning rather than inserting lets a later line replace an earlier one. "a=b=c" gives
        // key "a" the value "b=c", because only the first "=" splits the line.
        if (equals == std::string::npos) keys[line] = "";
        else keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

int SkinFile::parseInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\f' || text[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The value is capped at INT_MAX + 1 rather than INT_MAX, so "-2147483648" still becomes
        // INT_MIN after the sign. The cap also keeps long digit runs from overflowing long long.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    // A positive value that reached the cap of INT_MAX + 1 is brought back to INT_MAX here.
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<int>(value);
}

namespace {

/// The four integer fields of a rectangle or colour text.
void fourFields(const std::string& text, int out[4]) {
    std::vector<int> fields;
    std::size_t start = 0;
    // At most four fields are read, so anything after the fourth comma is never parsed.
    while (fields.size() < 4) {
        const std::size_t comma = text.find(',', start);
        fields.push_back(SkinFile::parseInt(text.substr(start, comma == std::string::npos ? std::string::npos
                                                                                        : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // The loop pushes at least once, so fields.back() always exists. For example, "10,20" gives
    // 10, 20, 20, 20, and "" gives one 0 repeated four times.
    for (int i = 0; i < 4; ++i) out[i] = i < static_cast<int>(fields.size()) ? fields[i] : fields.back();
}

}  // namespace

SkinRect SkinFile::parseRect(const std::string& text) {
    int f[4];
    fourFields(text, f);
    return SkinRect{f[0], f[1], f[2], f[3]};
}

GLColor SkinFile::parseColor(const std::string& text) {
    int f[4];
    fourFields(text, f);
    // This is 1/255, so a field of 255 maps to 1.0. Fields outside 0..255 are not clamped.
    constexpr float kScale = 0.003921569f;
    return GLColor(f[0] * kScale, f[1] * kScale, f[2] * kScale, f[3] * kScale);
}

}  // namespace sarnox
