// Registration of the particle arpeggiator's editor with the editor factory.
#include "editors/ParticleEditors.h"

#include <memory>

#include "editors/EditorFactory.h"
#include "editors/MidiParticleArpegiatorGUI.h"
#include "midi/MidiParticleArpegiator.h"

namespace sarnox {

void registerParticleEditors(EditorFactory& factory) {
    factory.registerOwnEditor("com.sarnox.MidiParticleArpegiator", [](Gizmol& module) -> std::unique_ptr<GizmolGUI> {
        auto* arpeggiator = dynamic_cast<MidiParticleArpegiator*>(&module);
        // A module registered under this id but of another class yields null instead of an editor.
        if (!arpeggiator) return nullptr;
        // The editor works on the arpeggiator itself and opens over the module's GUI rectangle.
        return std::make_unique<MidiParticleArpegiatorGUI>(*arpeggiator, module.getGuiRect());
    });
}

}  // namespace sarnox
