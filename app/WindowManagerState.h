// The state a window manager last gave a frame, read from the display itself.
#pragma once

class wxFrame;

namespace sarnox {

/// Whether a frame is maximised or minimised as its window manager last set it.
/// The toolkit learns of such a change only once it has handled the display's
/// events, and an end signal can overtake those; on X11 this asks the display
/// for the frame's "_NET_WM_STATE" instead, elsewhere it answers the toolkit's
/// view. GUI thread.
struct WindowManagerState {
    bool maximized = false;
    bool minimized = false;

    static WindowManagerState of(wxFrame& frame);
};

}  // namespace sarnox
