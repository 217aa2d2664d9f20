// The text of a skin file: key lines, rectangles and colours (no toolkit, no OpenGL).
#pragma once

#include <map>
#include <string>

#include "patchbay/GLColor.h"

namespace sarnox {

/// A rectangle of a skin file: x, y, width, height.
struct SkinRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool operator==(const SkinRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

/// Reads the parts of a skin file. Every function takes any text and answers
/// a value; nothing here throws or touches files.
class SkinFile {
public:
    /// The key lines of a skin file: each line split at its first "=" (no
    /// blanks trimmed; a line without "=" is a key with an empty value), lines
    /// beginning with "#" skipped, a carriage return before the line feed
    /// dropped, the last line of a key winning.
    static std::map<std::string, std::string> parseLines(const std::string& text);

    /// Four comma-separated integers; fields that are not numbers read as 0,
    /// missing fields repeat the last one given, fields past the fourth are
    /// ignored. An empty text is (0, 0, 0, 0).
    static SkinRect parseRect(const std::string& text);

    /// Four comma-separated integers 0..255 read like a rectangle, scaled by 1/255.
    static GLColor parseColor(const std::string& text);

    /// A decimal integer as a plain conversion reads it: leading blanks and a
    /// sign, digits up to the first other character; no digits read as 0; values
    /// beyond the int range are clamped.
    static int parseInt(const std::string& text);
};

}  // namespace sarnox
