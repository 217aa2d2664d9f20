// Wrapping a module into a polyphony adapter, undoably.
#include "patchbay/PolyphonizeCommand.h"

#include "engine/GizmolGroup.h"
#include "engine/PolyphonicGizmol.h"

namespace sarnox {

namespace {

// Looked up once, at construction, so the base command can hold the group by id; an unknown
// module, or one with no parent group, gives an empty id.
std::string groupIdOf(const std::string& moduleId) {
    Gizmol* module = findGizmolById(moduleId);
    GizmolGroup* group = module ? module->getParentGroup() : nullptr;
    return group ? group->getId() : std::string();
}

}  // namespace

PolyphonizeCommand::PolyphonizeCommand(Patchbay* patchbay, const std::string& moduleId,
                                       const PolyphonySettings& settings)
    : PolyphonySwapCommand("Polyphonize", patchbay, groupIdOf(moduleId)), moduleId_(moduleId), settings_(settings) {}

// The module is looked up again by id in the group, so a module deleted or moved to another group
// since construction makes Do answer false.
bool PolyphonizeCommand::Do() {
    // A refusal changes nothing, not even the modified mark.
    GizmolGroup* parent = group();
    Gizmol* module = parent ? parent->getChild(moduleId_) : nullptr;
    if (!module || !PolyphonicGizmol::acceptsVoice(*module)) return false;
    // Both checks come before doPrologue, so a refusal runs none of it.
    doPrologue();

    // An empty adapter id keeps the fresh id the adapter is made with, and null exact links make
    // wrap repoint the module's links by channel.
    const Swap swap = wrap(*parent, moduleId_, settings_, std::string(), nullptr);
    if (!swap.done) return false;
    // Kept for Undo: the old links let unwrap restore them exactly, and the dropped exports let it
    // rebuild them.
    adapterId_ = swap.newId;
    links_ = swap.linksBefore;
    relinked_ = swap.linksAfter;
    dropped_ = swap.dropped;
    refresh();
    return true;
}

bool PolyphonizeCommand::Undo() {
    const RestoreModifiedAtEnd restore(*this);
    GizmolGroup* parent = group();
    if (!parent || !adapterIn(*parent, adapterId_)) return false;
    // links_ as exact links gives the module back exactly its old links, not links repointed by
    // channel.
    const Swap swap = unwrap(*parent, adapterId_, &links_, &dropped_);
    refresh();
    return swap.done;
}

}  // namespace sarnox
