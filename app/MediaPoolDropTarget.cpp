// Dropping files on the media pool window.
#include "app/MediaPoolDropTarget.h"

#include "io/mediapool/MediaPool.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

bool MediaPoolDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) {
    bool pooled = false;
    for (const wxString& file : files) {
        // Each name is converted to UTF-8 and loaded in order, and a failure does not stop the
        // rest.
        const MediaLoadResult result = MediaPool::instance().load(file.utf8_string());
        if (result == MediaLoadResult::Loaded) pooled = true;
        // All three failures show the same box, once per failing file.
        if (result == MediaLoadResult::NotFound || result == MediaLoadResult::NotAudio ||
            result == MediaLoadResult::Failed)
            UserNotifier::error(tr("Error"), tr("Unsupported audio format"));
    }
    // Runs at most once per drop, and only when a file entered the pool.
    if (pooled && added_) added_();
    return true;
}

}  // namespace sarnox
