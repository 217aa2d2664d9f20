// What the main window and the document ask of the patchbay: the group it shows, the paste count, the Edit menu.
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

    /// Brings the enabled state of Cut, Copy, Paste and Delete up to date.
    /// The default does nothing.
    virtual void updateEditMenus() {}

    /// The program wrote to or emptied the clipboard: Paste's state is looked
    /// at again. The default calls updateEditMenus.
    virtual void clipboardMayHaveChanged() { updateEditMenus(); }

    /// Pastes since the last cut (counting from 0) or copy (from 1): a paste
    /// moves what it inserts by 10 x count scene units in x and in y, and the
    /// count is the copy number of the pasted modules' names.
    unsigned getPasteCount() const { return pasteCount_; }
    void setPasteCount(unsigned count) { pasteCount_ = count; }

private:
    unsigned pasteCount_ = 0;
};

}  // namespace sarnox
