// The close handler of tool windows that hide instead of closing.
#pragma once

class wxCloseEvent;
class wxWindow;

namespace sarnox {

/// Hides the window that received the close event instead of destroying it,
/// so that it keeps its contents and shows them again when shown. A close
/// that cannot be refused (the program ends, the parent goes) is passed on to
/// the window's own handling. GUI thread.
void hideOnClose(wxCloseEvent& event);

/// Makes hideOnClose the window's close handler. GUI thread.
void closeByHiding(wxWindow& window);

}  // namespace sarnox
