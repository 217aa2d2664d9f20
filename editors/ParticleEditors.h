// The particle arpeggiator's editor joins the editor factory: one call at start-up.
#pragma once

namespace sarnox {

class EditorFactory;

/// Registers MidiParticleArpegiatorGUI as the editor of
/// "com.sarnox.MidiParticleArpegiator" modules. GUI thread; takes no lock.
void registerParticleEditors(EditorFactory& factory);

}  // namespace sarnox
