// Audio files dropped from the desktop onto the media pool window's list.
#pragma once

#include <wx/dnd.h>

namespace sarnox {

/// The file drop target of the media pool window's list: each dropped file
/// is loaded into the media pool in order (the window hears of every file
/// that arrives). A file that is missing or not audio shows one "Error" box
/// "Unsupported audio format"; cancelled and already pooled files show
/// nothing. The drop is always accepted. GUI thread.
class MediaPoolDropTarget : public wxFileDropTarget {
public:
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;
};

}  // namespace sarnox
