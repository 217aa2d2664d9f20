// The installed asker of polyphony settings, and the settings read from and given to an adapter.
#include "patchbay/PolyphonyAsker.h"

#include "engine/PolyphonicGizmol.h"

namespace sarnox {

namespace {

// The one installed asker; install and uninstall replace it, and nothing here owns it.
PolyphonyAsker* installedAsker = nullptr;

}  // namespace

PolyphonySettings PolyphonySettings::of(const PolyphonicGizmol& adapter) {
    PolyphonySettings settings;
    settings.voices = static_cast<int>(adapter.getVoiceCount());
    settings.noteProtection = adapter.getNoteProtection();
    settings.stealingPriority = adapter.getStealingPriority();
    settings.retrigger = adapter.getRetrigger();
    return settings;
}

void PolyphonySettings::applyTo(PolyphonicGizmol& adapter) const {
    // Compared first so an unchanged count clones or removes nothing: an adapter with 12 voices
    // and settings of 12 only gets the three settings.
    if (voices != static_cast<int>(adapter.getVoiceCount())) adapter.setVoiceCount(voices);
    applySettingsTo(adapter);
}

void PolyphonySettings::applySettingsTo(PolyphonicGizmol& adapter) const {
    adapter.setNoteProtection(noteProtection);
    adapter.setStealingPriority(stealingPriority);
    adapter.setRetrigger(retrigger);
}

PolyphonyAsker* PolyphonyAsker::install(PolyphonyAsker* asker) {
    // Answering the previous asker lets a caller, such as a test, put it back when done.
    PolyphonyAsker* previous = installedAsker;
    installedAsker = asker;
    return previous;
}

void PolyphonyAsker::uninstall(PolyphonyAsker* asker) {
    // Only the installed asker is cleared, so an older asker going away leaves one installed after
    // it in place.
    if (installedAsker == asker) installedAsker = nullptr;
}

PolyphonyAsker* PolyphonyAsker::installed() { return installedAsker; }

}  // namespace sarnox
