// What the main window and the document ask of the patchbay: the group it shows.
#pragma once

namespace sarnox {

class GizmolGroup;

/// The patchbay as the application shell sees it. The window that implements
/// it is the child of the main window named "Patchbay". GUI thread.
class PatchbayView {
public:
    virtual ~PatchbayView() = default;

    /// Shows the group (null: shows nothing and lets go of the group it
    /// showed, which may be deleted right after).
    virtual void setGroup(GizmolGroup* group) = 0;

    /// The group shown, or null.
    virtual GizmolGroup* shownGroup() const = 0;

    /// Redraws the whole view.
    virtual void refreshView() = 0;
};

}  // namespace sarnox
