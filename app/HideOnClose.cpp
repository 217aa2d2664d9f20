// Windows that hide when closed.
#include "app/HideOnClose.h"

#include <wx/event.h>
#include <wx/window.h>

namespace sarnox {

void hideOnClose(wxCloseEvent& event) {
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    // Anything that is not a window, and any close that cannot be refused, goes on to the default
    // handling through Skip.
    if (!window || !event.CanVeto()) {
        event.Skip();
        return;
    }
    // Veto tells the closer that the window stays.
    event.Veto();
    window->Hide();
}

void closeByHiding(wxWindow& window) { window.Bind(wxEVT_CLOSE_WINDOW, &hideOnClose); }

}  // namespace sarnox
