// The stand-in for the OpenGL patchbay: a plain panel that shows the name of the group it holds.
#pragma once

#include <wx/panel.h>

#include "app/PatchbayView.h"

namespace sarnox {

/// A panel named "Patchbay" that keeps the shown group and writes its name and
/// module count in the middle. The main window talks to it only through
/// PatchbayView. GUI thread.
class PlaceholderPatchbay : public wxPanel, public PatchbayView {
public:
    PlaceholderPatchbay(wxWindow* parent, const wxPoint& position, const wxSize& size);

    void setGroup(GizmolGroup* group) override;
    GizmolGroup* shownGroup() const override { return group_; }
    void refreshView() override { Refresh(); }

private:
    void onPaint(wxPaintEvent& event);

    GizmolGroup* group_ = nullptr;
};

}  // namespace sarnox
