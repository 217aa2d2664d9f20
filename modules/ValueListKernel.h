// The value list's kernel: parsing the "Values" text and stepping through the list on trigger pulses.
#pragma once

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace sarnox {

/// A list of numbers stepped by triggers. A sample of exactly 1.0 on the reset
/// input goes back to the first entry; otherwise a sample of exactly 1.0 on the
/// next input moves to the next entry, wrapping after the last. The output holds
/// the current entry on every sample (0 while the list is empty).
struct ValueListKernel {
    int index = 0;  ///< current entry; -1 while the list is empty

    /// The numbers of a "Values" text: the items between ";" that read as a
    /// decimal number as a whole (blanks around an item are allowed), each as a
    /// float; empty items, other texts and numbers beyond the float range are
    /// dropped. Allocates: GUI thread only.
    static std::vector<float> parse(const std::string& text) {
        std::vector<float> values;
        std::size_t begin = 0;
        while (begin <= text.size()) {
            std::size_t end = text.find(';', begin);
            if (end == std::string::npos) end = text.size();
            float value;
            if (parseItem(text.data() + begin, text.data() + end, value)) values.push_back(value);
            begin = end + 1;
        }
        return values;
    }

    /// Keeps the index valid for a list of count entries after the list changed:
    /// an index past the end (compared unsigned, so -1 too) becomes 0, and an
    /// empty list gives -1.
    void fitIndexTo(int count) {
        if (static_cast<unsigned>(index) > static_cast<unsigned>(count - 1)) index = 0;
        if (count == 0) index = -1;
    }

    /// Steps through values[0 .. count) for n samples.
    void process(const float* values, int count, const float* nextTrigger, const float* resetTrigger,
                 float* output, int n) {
        int current = index;
        if (current >= count || current < -1) current = count > 0 ? 0 : -1;  // never read outside the list
        if (count <= 0) {
            for (int i = 0; i < n; ++i) output[i] = 0.0f;
            index = -1;
            return;
        }
        for (int i = 0; i < n; ++i) {
            if (resetTrigger[i] == 1.0f) {
                current = 0;
            } else if (nextTrigger[i] == 1.0f) {
                current = current + 1 >= count ? 0 : current + 1;
            }
            output[i] = current >= 0 ? values[current] : 0.0f;
        }
        index = current;
    }

private:
    static bool parseItem(const char* first, const char* last, float& value) {
        while (first < last && (*first == ' ' || *first == '\t' || *first == '\r' || *first == '\n')) ++first;
        while (last > first && (last[-1] == ' ' || last[-1] == '\t' || last[-1] == '\r' || last[-1] == '\n')) --last;
        if (first < last && *first == '+') ++first;
        if (first == last) return false;
        // Decimal only: digits, sign, point and exponent; no "inf", "nan" or hexadecimal.
        for (const char* p = first; p < last; ++p) {
            const char ch = *p;
            if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '+' || ch == 'e' || ch == 'E')) {
                return false;
            }
        }
        double number = 0.0;
        const auto result = std::from_chars(first, last, number, std::chars_format::general);
        if (result.ec != std::errc() || result.ptr != last) return false;
        if (!(std::fabs(number) <= static_cast<double>(FLT_MAX))) return false;
        value = static_cast<float>(number);
        return true;
    }
};

}  // namespace sarnox
