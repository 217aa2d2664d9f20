// Reads a rectangle of the X display's screen back as RGB bytes (GUI test programs only; they link Xlib).
#pragma once

#include <vector>

namespace sarnox::test {

/// The pixels of the screen rectangle as rows of RGB bytes, read straight from
/// the X server (what is really on the display); false when the display or the
/// rectangle cannot be read.
bool grabScreen(int x, int y, int width, int height, std::vector<unsigned char>& rgb);

}  // namespace sarnox::test
