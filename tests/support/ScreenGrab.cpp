// Reads screen pixels back from the X server for the GUI tests' screenshots.
#include "support/ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <initializer_list>

namespace sarnox::test {

// rgb is cleared first, so every false answer leaves it empty.
bool grabScreen(int x, int y, int width, int height, std::vector<unsigned char>& rgb) {
    rgb.clear();
    if (width <= 0 || height <= 0) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XSync(display, False);
    // A rectangle reaching past the screen would be a protocol error.
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    // The rectangle must lie wholly inside the default screen; for example, x = 10 and width =
    // 1920 on a 1920-wide screen is refused.
    if (x < 0 || y < 0 || x + width > screenWidth || y + height > screenHeight) {
        XCloseDisplay(display);
        return false;
    }
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    bool ok = image != nullptr;
    if (ok) {
        // Three bytes per pixel, row by row, left to right.
        rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const unsigned long pixel = XGetPixel(image, column, row);
                // Each channel is masked and then shifted down by its mask's trailing zero count.
                // For example, red_mask 0xff0000 shifts by 16, so pixel 0x123456 gives red 0x12.
                for (unsigned long mask : {image->red_mask, image->green_mask, image->blue_mask})
                    rgb.push_back(static_cast<unsigned char>((pixel & mask) >> __builtin_ctzl(mask)));
            }
        }
        // Destroyed only when XGetImage succeeded; the display is closed on both paths.
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return ok;
}

}  // namespace sarnox::test
