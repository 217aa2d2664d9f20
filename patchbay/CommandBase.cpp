#include "patchbay/CommandBase.h"

#include <wx/app.h>
#include <wx/intl.h>

#include "app/GizmolMainWindow.h"
#include "engine/GizmolGroup.h"
#include "patchbay/Patchbay.h"

namespace sarnox {

CommandBase::CommandBase(const std::string& name, Patchbay* patchbay)
    : wxCommand(true, wxGetTranslation(wxString::FromUTF8(name))), patchbay_(patchbay) {
    if (patchbay_)
        if (GizmolGroup* shown = patchbay_->shownGroup()) savedModified_ = shown->isModified();
}

bool CommandBase::Do() {
    doPrologue();
    return true;
}

bool CommandBase::Undo() {
    undoPrologue();
    return true;
}

GizmolGroup* CommandBase::findGroup(const std::string& id) {
    return dynamic_cast<GizmolGroup*>(findGizmolById(id));
}

void CommandBase::doPrologue() {
    if (patchbay_)
        if (GizmolGroup* shown = patchbay_->shownGroup()) shown->setModified(true);
    refreshTitle();
}

void CommandBase::undoPrologue() {
    if (patchbay_)
        if (GizmolGroup* shown = patchbay_->shownGroup()) shown->setModified(savedModified_);
    refreshTitle();
}

Scene* CommandBase::sceneShowing(const GizmolGroup* group) const {
    if (!patchbay_ || !group || patchbay_->shownGroup() != group) return nullptr;
    return patchbay_->getScene();
}

void CommandBase::refresh() const {
    if (patchbay_) patchbay_->refreshView();
}

void CommandBase::refreshTitle() {
    if (auto* main = dynamic_cast<GizmolMainWindow*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr))
        main->updateTitle();
}

}  // namespace sarnox
