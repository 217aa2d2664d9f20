// The X window of a toolkit widget, made native, as the parent of a plug-in's editor.
#pragma once

#include <cstdint>

class wxWindow;

namespace sarnox {

/// Gives the window's GTK widget a native X window of its own (realising it
/// first), makes sure the X server knows it, and answers its id; 0 when the
/// window is not drawn on X11. GUI thread.
std::uintptr_t vstNativeParentOf(wxWindow& window);

}  // namespace sarnox
