// The state a window manager last gave a frame, read from the display itself.
#include "app/WindowManagerState.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <wx/frame.h>

namespace sarnox {

WindowManagerState WindowManagerState::of(wxFrame& frame) {
    // Starts from the toolkit's view, returned unchanged whenever the display's own property
    // cannot be read.
    WindowManagerState state{frame.IsMaximized(), frame.IsIconized()};
    GtkWidget* widget = frame.GetHandle();
    // The GDK window exists only once the widget is realised; without it, or on a non-X11 GDK
    // window, the toolkit's view stands.
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!window || !GDK_IS_X11_WINDOW(window)) return state;
    Display* display = GDK_WINDOW_XDISPLAY(window);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for at most 64 32-bit items from offset 0 without deleting the property; any
    // non-Success answer keeps the toolkit's view.
    if (XGetWindowProperty(display, GDK_WINDOW_XID(window), XInternAtom(display, "_NET_WM_STATE", False), 0, 64,
                           False, XA_ATOM, &type, &format, &count, &after, &data) != Success)
        return state;
    // No data, for instance when the frame has no such property.
    if (!data) return state;
    // Xlib hands format-32 items back as C longs, which is why the buffer is read as unsigned long
    // below.
    if (type == XA_ATOM && format == 32) {
        const Atom vertical = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
        const Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        const Atom hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
        bool hasVertical = false, hasHorizontal = false, hasHidden = false;
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        // Each flag is or-ed over all atoms, so their order in the property does not matter.
        for (unsigned long i = 0; i < count; ++i) {
            hasVertical = hasVertical || atoms[i] == vertical;
            hasHorizontal = hasHorizontal || atoms[i] == horizontal;
            hasHidden = hasHidden || atoms[i] == hidden;
        }
        // As the toolkit counts it: maximised both ways.
        state.maximized = hasVertical && hasHorizontal;
        // A hidden window counts as minimised.
        state.minimized = hasHidden;
    }
    // Frees the buffer Xlib allocated, also when its type or format did not match.
    XFree(data);
    return state;
}

}  // namespace sarnox
