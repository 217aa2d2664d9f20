// What the program put on the system clipboard, freed when the program ends.
#pragma once

namespace sarnox {

/// Frees the selection text the patchbay put on the system clipboard. The
/// toolkit takes what it is given and frees it when another program takes
/// the clipboard, but only once it has handled that program's notice: taken
/// just before the end, the text would outlive the toolkit's clean-up. Called
/// at shut-down, after the last window closed; the clipboard is empty after.
/// GUI thread.
void releaseClipboardData();

}  // namespace sarnox
