// Saving and restoring window geometry in the configuration.
#include "app/WindowGeometry.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>

#include "platform/AppConfig.h"

namespace sarnox {

namespace {

/// Saved numbers come from a file the user may edit: held to a range far past
/// any screen, so the sums below and the toolkit's int sizes cannot overflow.
constexpr long maxSavedPixels = 1L << 20;

// Clamps to [-2^20, 2^20]: a hand-edited x of 5000000 becomes 1048576, so sums such as x + w stay
// far inside long and the casts to int in restore fit.
long held(long value) { return std::clamp(value, -maxSavedPixels, maxSavedPixels); }

}  // namespace

// Only "/" is replaced: window "Mixer/Main" with field "w" gives "/Mixer_Main/w", and an empty
// name gives "//w".
std::string WindowGeometry::key(const std::string& windowName, const char* field) {
    std::string safe = windowName;
    std::replace(safe.begin(), safe.end(), '/', '_');
    return "/" + safe + "/" + field;
}

// Only the top-left corner is capped and the size is stored as given: a window at x 3000 on a
// 1920-wide screen is stored at x 1920.
WindowRect WindowGeometry::capForSaving(WindowRect rect, long screenWidth, long screenHeight) {
    rect.x = std::min(rect.x, screenWidth);
    rect.y = std::min(rect.y, screenHeight);
    return rect;
}

WindowRect WindowGeometry::keepTitleBarOnDisplay(WindowRect rect, const std::vector<WindowRect>& displays) {
    rect = {held(rect.x), held(rect.y), held(rect.w), held(rect.h)};
    if (displays.empty()) return rect;
    // The title bar is taken as the row 20 pixels below the top edge; it must overlap a display by
    // grabWidth pixels, at most 50 and at least 1, so a zero or negative width still needs one
    // pixel.
    const long titleY = rect.y + 20;
    const long grabWidth = std::min(50L, std::max(1L, rect.w));
    for (const WindowRect& display : displays) {
        // Horizontal overlap, negative when apart: a window at x -30, w 60 on a display at x 0
        // overlaps by min(30, 1920) - max(-30, 0) = 30, short of 50, so it is moved.
        long overlap = std::min(rect.x + rect.w, display.x + display.w) - std::max(rect.x, display.x);
        if (overlap >= grabWidth && titleY >= display.y && titleY < display.y + display.h) return rect;
    }
    // The fallback keeps the corner 100 pixels from the right and 40 from the bottom edge: on a
    // 1920x1080 display at 0,0 x ends in 0..1820 and y in 0..1040; max(0, ...) keeps the upper
    // bound at least the lower one, as std::clamp requires.
    const WindowRect& first = displays.front();
    rect.x = std::clamp(rect.x, first.x, first.x + std::max(0L, first.w - 100));
    rect.y = std::clamp(rect.y, first.y, first.y + std::max(0L, first.h - 40));
    return rect;
}

void WindowGeometry::save(wxWindow& window) {
    // A maximised frame writes nothing, so the keys keep its last unmaximised geometry.
    if (auto* frame = dynamic_cast<wxFrame*>(&window); frame && frame->IsMaximized()) return;
    wxPoint position = window.GetPosition();
    wxSize size = window.GetSize();
    // The cap uses the main display's size only.
    wxSize screen = wxGetDisplaySize();
    WindowRect rect = capForSaving({position.x, position.y, size.x, size.y}, screen.x, screen.y);
    std::string name = window.GetName().utf8_string();
    AppConfig& config = AppConfig::instance();
    config.writeLong(key(name, "x"), rect.x);
    config.writeLong(key(name, "y"), rect.y);
    config.writeLong(key(name, "w"), rect.w);
    config.writeLong(key(name, "h"), rect.h);
}

void WindowGeometry::restore(wxFrame& frame) {
    std::string name = frame.GetName().utf8_string();
    AppConfig& config = AppConfig::instance();
    WindowRect rect{config.readLong(key(name, "x"), -1), config.readLong(key(name, "y"), -1),
                    config.readLong(key(name, "w"), -1), config.readLong(key(name, "h"), -1)};
    // -1 is also the default for an absent key, so a missing key, or a stored -1, leaves the frame
    // where the toolkit put it.
    if (rect.x == -1 || rect.y == -1 || rect.w == -1 || rect.h == -1) return;
    std::vector<WindowRect> displays;
    // Displays in the toolkit's order; index 0 is the one the fallback moves onto.
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        wxRect area = wxDisplay(i).GetGeometry();
        displays.push_back({area.x, area.y, area.width, area.height});
    }
    rect = keepTitleBarOnDisplay(rect, displays);
    frame.SetSize(static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.w),
                  static_cast<int>(rect.h));
}

}  // namespace sarnox
