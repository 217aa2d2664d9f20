// The patchbay's drop target: a module type id dragged from the palette becomes a new module under the pointer.
#pragma once

#include <string>

#include <wx/dnd.h>

namespace sarnox {

class Patchbay;

/// Takes plain text dropped on the patchbay. The text is outside input: only
/// a type id the Factory has a record for is accepted; anything else is
/// refused without a trace (no module, no use count, no undo step). An
/// accepted drop makes the module, puts it under the pointer in the group
/// shown as one AddGizmolCommand, counts the use ("/History/<type id>") and
/// tells the shell (PatchbayShell::gizmolTypePlaced), except for
/// "GizmolGroup", which is counted only. A creation the factory refuses is
/// shown through the UserNotifier with the caption "Cannot create gizmol".
/// The patchbay makes it in its constructor and owns it. GUI thread only.
class PatchbayDropTarget : public wxTextDropTarget {
public:
    explicit PatchbayDropTarget(Patchbay* patchbay);

    /// x and y are the drop point in the patchbay's client pixels (y down);
    /// true when a module was placed.
    bool OnDropText(wxCoord x, wxCoord y, const wxString& text) override;

    /// The scene point under window pixel (px, py) of a canvas of that size
    /// with that zoom and pan: the module's geometry lands there.
    static void windowToScene(double px, double py, int width, int height, double zoom, double panX, double panY,
                              double& x, double& y);

    /// Places a module of the catalog's type under window pixel (x, y) of the
    /// patchbay as a drop does (the background menu's create entries come
    /// here too); true when a module was placed.
    static bool placeModule(Patchbay* patchbay, wxCoord x, wxCoord y, const std::string& typeId);

private:
    Patchbay* patchbay_;
};

}  // namespace sarnox
