// Stand-in tool frames.
#include "app/PlaceholderToolFrame.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/WindowGeometry.h"
#include "platform/Translation.h"

namespace sarnox {

PlaceholderToolFrame::PlaceholderToolFrame(wxWindow* parent, const std::string& title, const wxPoint& position,
                                           const wxSize& size, long style, const std::string& windowName)
    : wxFrame(parent, wxID_ANY, wxString::FromUTF8(tr(title).c_str()), position, size, style,
              wxString::FromUTF8(windowName.c_str())) {
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The label shows the same translated title as the frame's title bar.
    sizer->Add(new wxStaticText(panel, wxID_ANY, wxString::FromUTF8(tr(title).c_str())), 0, wxALL, 10);
    panel->SetSizer(sizer);
    // Geometry is restored only once the contents are built; the destructor's save is its
    // counterpart.
    WindowGeometry::restore(*this);
    Bind(wxEVT_CLOSE_WINDOW, &PlaceholderToolFrame::onClose, this);
}

PlaceholderToolFrame::~PlaceholderToolFrame() { WindowGeometry::save(*this); }

// A close that can be vetoed only hides the frame, so it stays alive to be shown again; a close
// that cannot be vetoed is skipped on to the default handling, which destroys the frame and so
// runs the destructor's save.
void PlaceholderToolFrame::onClose(wxCloseEvent& event) {
    if (event.CanVeto()) {
        event.Veto();
        Hide();
        return;
    }
    event.Skip();
}

}  // namespace sarnox
