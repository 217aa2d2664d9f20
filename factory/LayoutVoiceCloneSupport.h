// LayoutVoiceCloneSupport: voices cloned through the layout writer, the XML parser and the program's factory.
#pragma once

namespace sarnox {

/// Installs the layout code's VoiceCloneSupport and the polyphony adapter's
/// maker for the layout reader. Called at start-up with the start-up
/// factories; calling it again changes nothing. GUI thread; takes no lock.
void installPolyphonySupport();

}  // namespace sarnox
