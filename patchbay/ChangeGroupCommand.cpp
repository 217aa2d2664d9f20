// The undoable change of the group the patchbay shows, with the tempo sources it offers.
#include "patchbay/ChangeGroupCommand.h"

#include "engine/GizmolGroup.h"
#include "engine/SyncSourceManager.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PatchbayShell.h"

namespace sarnox {

namespace {

// Only a group that follows tempo and has a parent is offered; a top-level group never is.
bool offersTempo(const GizmolGroup& group) {
    return group.hasCapability(GizmolCapability::FollowsTempo) && group.getParentGroup() != nullptr;
}

}  // namespace

// Only the ids are kept, so Do and Undo find the groups when they run and return false if one has
// gone.
ChangeGroupCommand::ChangeGroupCommand(GizmolGroup& from, GizmolGroup& to, Patchbay* patchbay)
    : CommandBase("Change active group", patchbay), fromId_(from.getId()), toId_(to.getId()) {}

// The prologue runs before show, so the modified mark is set even when show fails.
bool ChangeGroupCommand::Do() {
    doPrologue();
    return show(toId_);
}

bool ChangeGroupCommand::Undo() {
    undoPrologue();
    return show(fromId_);
}

// The order matters: the shown group's source is withdrawn before the next one is offered, then
// the patchbay switches, the shell is told and the view refreshed. A missing group or patchbay
// changes nothing and returns false.
bool ChangeGroupCommand::show(const std::string& id) {
    GizmolGroup* next = findGroup(id);
    if (!next || !patchbay_) return false;
    SyncSourceManager& sync = SyncSourceManager::instance();
    if (GizmolGroup* shown = patchbay_->shownGroup(); shown && offersTempo(*shown))
        sync.removeSelectableSource(static_cast<SyncSource*>(shown));
    if (offersTempo(*next)) sync.addSelectableSource(static_cast<SyncSource*>(next));
    patchbay_->setGroup(next);
    PatchbayShell::current().shownGroupChanged();
    refresh();
    return true;
}

}  // namespace sarnox
