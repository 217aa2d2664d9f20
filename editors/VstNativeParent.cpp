// The X window of a toolkit widget, made native, as the parent of a plug-in's editor.
//
// Kept apart from the rest of the editor code: the X11 headers define macros
// (None, Bool, Status) that clash with names of ours.
#include "editors/VstNativeParent.h"

#include <wx/window.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace sarnox {

std::uintptr_t vstNativeParentOf(wxWindow& window) {
    // The plug-in's editor makes its own X window inside this one, on its own
    // connection to the server: the window must be native and known there first.
    GtkWidget* widget = window.GetHandle();
    if (!widget) return 0;
    gtk_widget_realize(widget);
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow)) return 0;
    if (!gdk_window_ensure_native(gdkWindow)) return 0;
    gdk_display_sync(gdk_window_get_display(gdkWindow));
    return static_cast<std::uintptr_t>(gdk_x11_window_get_xid(gdkWindow));
}

}  // namespace sarnox
