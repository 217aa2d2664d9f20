// OwnEditors: registers the hand-made editors of the built-in modules with the editor factory, once at start-up.
#pragma once

namespace sarnox {

class EditorFactory;

/// Registers, for GUI kind Own, the editors of the clip ("com.sarnox.Clip":
/// ClipGUI), counter (CounterGUI), the three variable modules (VariableGUI),
/// parameter modulator (ParameterModulatorGUI) and mixer (MixerGUI) modules.
/// The shell calls it once at start-up; calling it again changes nothing.
/// GUI thread; takes no lock.
void registerOwnEditors(EditorFactory& factory);

}  // namespace sarnox
