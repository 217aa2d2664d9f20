// The stand-in patchbay panel.
#include "app/PlaceholderPatchbay.h"

#include <wx/dcclient.h>

#include "app/DrawingEnabled.h"
#include "engine/GizmolGroup.h"

namespace sarnox {

// Off until something stores true; onPaint reads it with a relaxed load and, while it is off,
// paints only the background colour.
std::atomic<bool> drawingEnabled{false};

PlaceholderPatchbay::PlaceholderPatchbay(wxWindow* parent, const wxPoint& position, const wxSize& size)
    : wxPanel(parent, wxID_ANY, position, size, 0, "Patchbay") {
    SetBackgroundColour(wxColour(40, 44, 52));
    Bind(wxEVT_PAINT, &PlaceholderPatchbay::onPaint, this);
}

void PlaceholderPatchbay::setGroup(GizmolGroup* group) {
    group_ = group;
    Refresh();
}

void PlaceholderPatchbay::onPaint(wxPaintEvent&) {
    // The paint device context is made before any early return, as wxWidgets expects of every
    // paint handler, so even a panel with nothing to show ends its paint event properly.
    wxPaintDC dc(this);
    if (!group_ || !drawingEnabled.load(std::memory_order_relaxed)) return;
    wxString text = wxString::FromUTF8(group_->getName().c_str());
    text << wxString::Format(" (%zu modules)", group_->getChildCount());
    dc.SetTextForeground(*wxWHITE);
    wxSize extent = dc.GetTextExtent(text);
    wxSize area = GetClientSize();
    // Centres the text in the client area: a width of 800 and a text 200 wide put it at x 300, and
    // a text wider than the panel starts left of 0.
    dc.DrawText(text, (area.x - extent.x) / 2, (area.y - extent.y) / 2);
}

}  // namespace sarnox
