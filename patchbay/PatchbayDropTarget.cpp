// Placing a module dropped from the palette.
#include "patchbay/PatchbayDropTarget.h"

#include <memory>

#include <wx/cmdproc.h>

#include "engine/Geometry.h"
#include "engine/Gizmol.h"
#include "engine/GizmolGroup.h"
#include "factory/Factory.h"
#include "factory/InstantiationException.h"
#include "factory/UsageHistory.h"
#include "patchbay/AddGizmolCommand.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PatchbayShell.h"
#include "patchbay/Scene.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

/// The longest text taken as a type id; anything longer is no id of ours.
constexpr std::size_t kMaxTypeIdBytes = 4096;

}  // namespace

PatchbayDropTarget::PatchbayDropTarget(Patchbay* patchbay) : patchbay_(patchbay) {}

// Window y grows downward and scene y upward, so y is flipped about the centre, and a zoom that is
// zero, negative or NaN counts as 1. Example: in an 800x600 window with zoom 2 and pan (10, 0),
// pixel (500, 100) gives x = 100 / 2 - 10 = 40 and y = 200 / 2 - 0 = 100.
void PatchbayDropTarget::windowToScene(double px, double py, int width, int height, double zoom, double panX,
                                       double panY, double& x, double& y) {
    if (!(zoom > 0)) zoom = 1;
    x = (px - width / 2.0) / zoom - panX;
    y = (height / 2.0 - py) / zoom - panY;
}

bool PatchbayDropTarget::OnDropText(wxCoord x, wxCoord y, const wxString& text) {
    const std::string typeId = text.utf8_string();
    // Empty or over-long text is refused before the catalog is consulted.
    if (typeId.empty() || typeId.size() > kMaxTypeIdBytes) return false;
    return placeModule(patchbay_, x, y, typeId);
}

bool PatchbayDropTarget::placeModule(Patchbay* patchbay, wxCoord x, wxCoord y, const std::string& typeId) {
    if (!patchbay) return false;
    GizmolGroup* group = patchbay->getGroup();
    wxCommandProcessor* commands = patchbay->getCommandProcessor();
    Scene* scene = patchbay->getScene();
    if (!group || !commands || !scene) return false;

    // Only what the catalog offers: the factory would make a placeholder of any other text.
    Factory& factory = Factory::instance();
    CatalogRecord record;
    if (!factory.recordFor(typeId, record)) return false;

    std::unique_ptr<Gizmol> module;
    try {
        // An InstantiationException is reported with its own message; a null result is reported
        // separately below.
        module = factory.createGizmol(typeId, std::string());
    } catch (const InstantiationException& refusal) {
        UserNotifier::error(tr("Cannot create gizmol"), refusal.what());
        return false;
    }
    if (!module) {
        UserNotifier::error(tr("Error"), tr("Cannot create gizmol"));
        return false;
    }

    // Under the pointer, with the zoom and pan of the group shown
    const wxSize size = patchbay->GetClientSize();
    double sx = 0, sy = 0;
    windowToScene(x, y, size.GetWidth(), size.GetHeight(), scene->getZoom(), scene->getPan().x, scene->getPan().y,
                  sx, sy);
    Geometry place(-1, -1, 0, 0);
    place.x = static_cast<float>(sx);
    place.y = static_cast<float>(sy);
    module->setGeometry(place, 0);

    // The previous selection is cleared before the command runs.
    scene->deselectAll();
    // When the submission fails, the patchbay repaints but no use is counted and the shell is not
    // told.
    if (!commands->Submit(new AddGizmolCommand(*group, std::move(module), patchbay), true)) {
        patchbay->Refresh();
        return false;
    }

    // The use is counted only after the command succeeded; a group is counted but not passed on to
    // the shell.
    UsageHistory::countUse(typeId);
    if (typeId != "GizmolGroup") PatchbayShell::current().gizmolTypePlaced(typeId);
    patchbay->Refresh();
    return true;
}

}  // namespace sarnox
