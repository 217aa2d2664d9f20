// Changing a polyphony adapter's settings, undoably.
#include "patchbay/EditPolyphonyCommand.h"

#include "engine/PolyphonicGizmol.h"

namespace sarnox {

namespace {

PolyphonicGizmol* adapterOf(const std::string& id) { return dynamic_cast<PolyphonicGizmol*>(findGizmolById(id)); }

}  // namespace

EditPolyphonyCommand::EditPolyphonyCommand(Patchbay* patchbay, const std::string& adapterId,
                                           const PolyphonySettings& settings)
    : CommandBase("Polyphonic Adapter", patchbay), adapterId_(adapterId), new_(settings) {
    if (PolyphonicGizmol* adapter = adapterOf(adapterId_)) {
        old_.voices = static_cast<int>(adapter->getVoiceCount());
        old_.noteProtection = adapter->getNoteProtection();
        old_.stealingPriority = adapter->getStealingPriority();
        old_.retrigger = adapter->getRetrigger();
    }
}

bool EditPolyphonyCommand::apply(const PolyphonySettings& settings) const {
    PolyphonicGizmol* adapter = adapterOf(adapterId_);
    if (!adapter) return false;
    // Cloning or removing voices only when the count really changes.
    if (settings.voices != static_cast<int>(adapter->getVoiceCount())) adapter->setVoiceCount(settings.voices);
    adapter->setNoteProtection(settings.noteProtection);
    adapter->setStealingPriority(settings.stealingPriority);
    adapter->setRetrigger(settings.retrigger);
    return true;
}

bool EditPolyphonyCommand::Do() {
    if (!adapterOf(adapterId_)) return false;
    doPrologue();
    return apply(new_);
}

bool EditPolyphonyCommand::Undo() {
    const RestoreModifiedAtEnd restore(*this);
    return apply(old_);
}

}  // namespace sarnox
