// Audio files dropped from the desktop onto the media pool window's list.
#pragma once

#include <functional>

#include <wx/dnd.h>

namespace sarnox {

/// The file drop target of the media pool window's list: each dropped file
/// is loaded into the media pool in order (the window hears of every file
/// that arrives). A file that is missing or not audio shows one "Error" box
/// "Unsupported audio format"; cancelled and already pooled files show
/// nothing. The drop is always accepted; when it pooled at least one file the
/// added call runs once. GUI thread.
class MediaPoolDropTarget : public wxFileDropTarget {
public:
    explicit MediaPoolDropTarget(std::function<void()> added = {}) : added_(std::move(added)) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    std::function<void()> added_;
};

}  // namespace sarnox
