// What the shell and its document ask of the patchbay: the group it shows, the paste count, the Edit menu's answers.
#pragma once

namespace sarnox {

class GizmolGroup;

/// The patchbay as the application shell sees it. The window that implements
/// it is the child of the main window named "Patchbay". The shell reads the
/// answers here to enable its Edit menu. GUI thread.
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

    /// Whether anything is selected in the view (Cut and Copy have something
    /// to take). The default: nothing.
    virtual bool hasSelection() const { return false; }

    /// Whether the clipboard held text when it was last looked at (Paste has
    /// something to insert). The default: no.
    virtual bool clipboardHasText() const { return false; }

    /// The selection may have changed: the shell is told to bring the enabled
    /// state of Cut, Copy and Paste up to date. The default does nothing.
    virtual void updateEditMenus() {}

    /// The clipboard may hold something new (the program wrote to or emptied
    /// it, or the shell's window came to the front or opened a menu): it is
    /// looked at again. The default calls updateEditMenus.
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
