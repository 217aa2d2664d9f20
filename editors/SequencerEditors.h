// registerSequencerEditors: makes the step sequencer's window the editor of its modules.
#pragma once

namespace sarnox {

class EditorFactory;

/// Registers MidiSequencerGUI as the own editor of "com.sarnox.MidiStepSequencer"
/// modules. Called once at start-up, after the factory is installed. GUI thread.
void registerSequencerEditors(EditorFactory& factory);

}  // namespace sarnox
