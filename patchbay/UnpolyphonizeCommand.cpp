// Taking a polyphony adapter apart into its plain module, undoably.
#include "patchbay/UnpolyphonizeCommand.h"

#include "engine/GizmolGroup.h"
#include "engine/PolyphonicGizmol.h"

namespace sarnox {

namespace {

std::string adapterGroupIdOf(const std::string& adapterId) {
    Gizmol* adapter = findGizmolById(adapterId);
    GizmolGroup* group = adapter ? adapter->getParentGroup() : nullptr;
    return group ? group->getId() : std::string();
}

}  // namespace

UnpolyphonizeCommand::UnpolyphonizeCommand(Patchbay* patchbay, const std::string& adapterId)
    : PolyphonySwapCommand("UnPolyphonize", patchbay, adapterGroupIdOf(adapterId)), adapterId_(adapterId) {
    if (GizmolGroup* parent = group())
        if (PolyphonicGizmol* adapter = adapterIn(*parent, adapterId_)) settings_ = PolyphonySettings::of(*adapter);
}

bool UnpolyphonizeCommand::Do() {
    GizmolGroup* parent = group();
    PolyphonicGizmol* adapter = parent ? adapterIn(*parent, adapterId_) : nullptr;
    // On a redo after the Polyphonize before it was redone, the adapter has a
    // new id: it is the one around the module this command took out.
    if (!adapter && parent && !moduleId_.empty()) adapter = adapterAround(*parent, moduleId_);
    if (!adapter || !adapter->getVoiceZero()) return false;
    adapterId_ = adapter->getId();
    doPrologue();

    settings_ = PolyphonySettings::of(*adapter);
    const Swap swap = unwrap(*parent, adapterId_, nullptr);
    if (!swap.done) return false;
    moduleId_ = swap.newId;
    links_ = swap.linksBefore;
    relinked_ = swap.linksAfter;
    refresh();
    return true;
}

bool UnpolyphonizeCommand::Undo() {
    const RestoreModifiedAtEnd restore(*this);
    GizmolGroup* parent = group();
    Gizmol* module = parent ? parent->getChild(moduleId_) : nullptr;
    if (!module || !PolyphonicGizmol::acceptsVoice(*module)) return false;
    const Swap swap = wrap(*parent, moduleId_, settings_, adapterId_, &links_);
    // Something else took the id meanwhile: the adapter keeps its fresh one.
    if (swap.done) adapterId_ = swap.newId;
    refresh();
    return swap.done;
}

}  // namespace sarnox
