// OwnEditors: registers the hand-made editors of the built-in modules with the editor factory, once at start-up.
#pragma once

namespace sarnox {

class EditorFactory;

/// Registers, for GUI kind Own, the editors of the clip ("com.sarnox.Clip":
/// ClipGUI), counter (CounterGUI), the three variable modules (VariableGUI),
/// parameter modulator (ParameterModulatorGUI) and mixer (MixerGUI) modules,
/// and with them the step sequencer's window (registerSequencerEditors) and the
/// particle arpeggiator's view (registerParticleEditors): every built-in module
/// with an editor of its own. The shell calls it once at start-up; calling it
/// again changes nothing.
/// GUI thread; takes no lock.
void registerOwnEditors(EditorFactory& factory);

}  // namespace sarnox
