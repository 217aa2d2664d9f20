// Freeing what the program put on the system clipboard.
#include "patchbay/ClipboardData.h"

#include <wx/clipbrd.h>

namespace sarnox {

void releaseClipboardData() {
    // Still ours: giving the clipboard up frees the data.
    wxTheClipboard->Clear();
#ifdef __WXGTK__
    // Taken by another program whose notice was never handled: the toolkit
    // still holds the data but no longer frees it itself.
    wxTheClipboard->GTKClearData(wxClipboard::Clipboard);
    wxTheClipboard->GTKClearData(wxClipboard::Primary);
#endif
}

}  // namespace sarnox
