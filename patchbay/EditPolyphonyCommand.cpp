// Changing a polyphony adapter's settings, undoably.
#include "patchbay/EditPolyphonyCommand.h"

#include "engine/GizmolGroup.h"
#include "engine/PolyphonicGizmol.h"
#include "patchbay/PolyphonySwapCommand.h"

namespace sarnox {

namespace {

// Null both when no gizmol has that id and when the gizmol that has it is not a PolyphonicGizmol.
PolyphonicGizmol* adapterOf(const std::string& id) { return dynamic_cast<PolyphonicGizmol*>(findGizmolById(id)); }

}  // namespace

EditPolyphonyCommand::EditPolyphonyCommand(Patchbay* patchbay, const std::string& adapterId,
                                           const PolyphonySettings& settings)
    : CommandBase("Polyphonic Adapter", patchbay), adapterId_(adapterId), new_(settings) {
    // With no adapter at this point, groupId_ and voiceId_ stay empty, so findAdapter has only the
    // id to go by later.
    if (PolyphonicGizmol* adapter = adapterOf(adapterId_)) {
        old_ = PolyphonySettings::of(*adapter);
        if (GizmolGroup* group = adapter->getParentGroup()) groupId_ = group->getId();
        if (Gizmol* voice = adapter->getVoiceZero()) voiceId_ = voice->getId();
    }
}

PolyphonicGizmol* EditPolyphonyCommand::findAdapter() {
    PolyphonicGizmol* adapter = adapterOf(adapterId_);
    // The fallback runs only when a wrapped module was recorded; it looks for an adapter around
    // that module in the recorded group.
    if (!adapter && !voiceId_.empty())
        if (GizmolGroup* group = findGroup(groupId_)) adapter = PolyphonySwapCommand::adapterAround(*group, voiceId_);
    // Keeping the found id lets later Do and Undo calls find the adapter directly.
    if (adapter) adapterId_ = adapter->getId();
    return adapter;
}

bool EditPolyphonyCommand::Do() {
    PolyphonicGizmol* adapter = findAdapter();
    if (!adapter) return false;
    // The prologue runs only once the adapter is found, so a missing adapter returns before it.
    doPrologue();
    // Voices are cloned or removed only when the count really changes.
    new_.applyTo(*adapter);
    return true;
}

bool EditPolyphonyCommand::Undo() {
    const RestoreModifiedAtEnd restore(*this);
    PolyphonicGizmol* adapter = findAdapter();
    if (!adapter) return false;
    // Undo calls no doPrologue, unlike Do.
    old_.applyTo(*adapter);
    return true;
}

}  // namespace sarnox
