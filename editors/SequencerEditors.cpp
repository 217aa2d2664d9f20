// The step sequencer's editor registration.
#include "editors/SequencerEditors.h"

#include <memory>

#include "editors/EditorFactory.h"
#include "editors/MidiSequencerGUI.h"
#include "midi/MidiSequencer.h"

namespace sarnox {

void registerSequencerEditors(EditorFactory& factory) {
    // The factory calls this with any module registered under that id; a module that is not a
    // MidiSequencer gets no editor, otherwise the window opens at the module's stored GUI
    // rectangle.
    factory.registerOwnEditor("com.sarnox.MidiStepSequencer", [](Gizmol& module) -> std::unique_ptr<GizmolGUI> {
        auto* sequencer = dynamic_cast<MidiSequencer*>(&module);
        if (!sequencer) return nullptr;
        return std::make_unique<MidiSequencerGUI>(*sequencer, module.getGuiRect());
    });
}

}  // namespace sarnox
