// Registers the hand-made editors of the built-in modules with the editor factory.
#include "editors/OwnEditors.h"

#include <memory>

#include "editors/ClipGUI.h"
#include "editors/CounterGUI.h"
#include "editors/EditorFactory.h"
#include "editors/MixerGUI.h"
#include "editors/ParameterModulatorGUI.h"
#include "editors/ParticleEditors.h"
#include "editors/SequencerEditors.h"
#include "editors/VariableGUI.h"
#include "engine/Gizmol.h"
#include "modules/ParameterModulator.h"

namespace sarnox {

namespace {

template <typename Editor>
std::unique_ptr<GizmolGUI> make(Gizmol& module) {
    return std::make_unique<Editor>(module, module.getGuiRect());
}

std::unique_ptr<GizmolGUI> makeModulatorEditor(Gizmol& module) {
    // The editor calls the modulator's range operations: another class under
    // its type id gets no editor.
    auto* modulator = dynamic_cast<ParameterModulator*>(&module);
    if (!modulator) return nullptr;
    return std::make_unique<ParameterModulatorGUI>(*modulator, module.getGuiRect());
}

}  // namespace

void registerOwnEditors(EditorFactory& factory) {
    factory.registerOwnEditor("com.sarnox.Clip", make<ClipGUI>);
    factory.registerOwnEditor("com.sarnox.Counter", make<CounterGUI>);
    for (const char* type : {"com.sarnox.Variable", "com.sarnox.FrequencyVariable", "com.sarnox.MagnitudeVariable"})
        factory.registerOwnEditor(type, make<VariableGUI>);
    factory.registerOwnEditor("com.sarnox.ParameterModulator", makeModulatorEditor);
    factory.registerOwnEditor("com.sarnox.Mixer", make<MixerGUI>);
    registerSequencerEditors(factory);
    registerParticleEditors(factory);
}

}  // namespace sarnox
