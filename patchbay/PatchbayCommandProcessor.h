// The main window's undo history, which also turns the engine's link requests into patchbay commands.
#pragma once

#include <wx/cmdproc.h>
#include <wx/weakref.h>

#include "engine/LinkCommandSubmitter.h"
#include "patchbay/Patchbay.h"

namespace sarnox {

/// A command processor with an unlimited history. As the engine's
/// LinkCommandSubmitter it submits a LinkGizmolsCommand or an
/// UnlinkGizmolsCommand (storing on) for the link operations the
/// MessageServer runs, with the patchbay that registered itself. GUI thread only.
class PatchbayCommandProcessor : public wxCommandProcessor, public LinkCommandSubmitter {
public:
    PatchbayCommandProcessor() : wxCommandProcessor(-1) {}

    /// The patchbay the commands draw in (not owned; null: none; forgotten
    /// by itself when the window goes).
    void setPatchbay(Patchbay* patchbay) { patchbay_ = patchbay; }
    Patchbay* getPatchbay() const { return patchbay_.get(); }

    /// Submits a "Link gizmols" command; answers its Do. GUI thread; takes the engine lock.
    bool submitLink(GizmolGroup& group, const LinkDescription& link) override;
    /// Submits an "Unlink gizmols" command; answers its Do. GUI thread; takes the engine lock.
    bool submitUnlink(GizmolGroup& group, const LinkDescription& link) override;

private:
    wxWeakRef<Patchbay> patchbay_;
};

}  // namespace sarnox
