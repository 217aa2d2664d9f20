// Saving and restoring a window's place under "/<window name>/x", "/y", "/w" and "/h".
#pragma once

#include <string>
#include <vector>

class wxFrame;
class wxWindow;

namespace sarnox {

/// A window's outer rectangle in pixels.
struct WindowRect {
    long x = -1;
    long y = -1;
    long w = -1;
    long h = -1;
};

/// The geometry keys of windows. A window name taken into a key has its "/"
/// written as "_" so that a name can never reach another group of keys.
/// GUI thread.
class WindowGeometry {
public:
    /// "/" + name + "/" + field, the name made safe as above.
    static std::string key(const std::string& windowName, const char* field);

    /// Stores the window's place, unless it is a maximised frame: position
    /// and outer size, x capped at the screen width and y at the screen height
    /// (no lower cap), written x, y, w, h in this order.
    static void save(wxWindow& window);

    /// Reads the four keys (default -1); only when none is -1 gives the frame
    /// that position and size, moved where needed so that its title bar lies
    /// on a display. Otherwise the frame keeps its place.
    static void restore(wxFrame& frame);

    /// The rectangle to store for a window at `rect` on a screen of the size given.
    static WindowRect capForSaving(WindowRect rect, long screenWidth, long screenHeight);

    /// The rectangle a frame saved at `rect` gets when the displays are
    /// `displays`: unchanged when its title bar (the row 20 pixels below its
    /// top edge) lies on a display over at least 50 pixels of width, else
    /// moved onto the first display so that its top-left corner is inside it.
    /// Each number is first held to +-2^20 pixels (the keys may be edited by
    /// hand).
    static WindowRect keepTitleBarOnDisplay(WindowRect rect, const std::vector<WindowRect>& displays);
};

}  // namespace sarnox
