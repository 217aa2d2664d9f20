// What the patchbay asks of the application shell above it, through one installed object.
#pragma once

#include <string>

namespace sarnox {

class ClipboardCommandMaker;

/// The shell as the patchbay, its scene and its commands see it. The shell
/// (the main window) installs itself at start-up and removes itself when it
/// goes; tests install a stand-in. The patchbay never looks the shell up any
/// other way. With nothing installed, current() answers a shell that does
/// nothing, has no clipboard commands and draws exactly when the flag of
/// setDrawingWithoutShell is set. GUI thread only.
class PatchbayShell {
public:
    virtual ~PatchbayShell() = default;

    /// The user changed the layout shown: it is marked modified and the title
    /// shows it.
    virtual void markShownLayoutModified() = 0;

    /// The layout's modified state or name may have changed: the title is
    /// made again.
    virtual void updateTitle() = 0;

    /// The patchbay shows another group: the title and the parent-group tool
    /// follow.
    virtual void shownGroupChanged() = 0;

    /// The selection or the clipboard's answer changed: Cut, Copy and Paste
    /// are enabled again from the patchbay's answers (PatchbayView).
    virtual void editStateChanged() = 0;

    /// Where the undoable clipboard and Delete commands come from (not
    /// owned); null when there is none.
    virtual ClipboardCommandMaker* clipboardCommandMaker() = 0;

    /// The drawing switch: whether a layout is held that the patchbay may
    /// draw and pick (off while one is torn down or read).
    virtual bool isDrawingEnabled() const = 0;
    /// Turns the drawing switch on or off (off while a command rebuilds the
    /// group tree the scene draws from). A shell without a switch of its own
    /// ignores it.
    virtual void setDrawingEnabled(bool enabled) {}

    /// Shows a hover text of the patchbay (empty: clears it).
    virtual void showHoverText(const std::string& text) = 0;

    /// The user placed a module of the type (its use count is stored
    /// already): the palette shows the type's new count.
    virtual void gizmolTypePlaced(const std::string& typeId) = 0;

    /// Installs the shell (not owned; null: none) and answers the previous one.
    static PatchbayShell* install(PatchbayShell* shell);

    /// Removes the shell when it is the one installed (a shell going away
    /// calls this; another installed since stays).
    static void uninstall(PatchbayShell* shell);

    /// The installed shell, or null.
    static PatchbayShell* installed();

    /// The installed shell, or the one that does nothing.
    static PatchbayShell& current();

    /// The drawing switch while no shell is installed (tests set it; off at
    /// start).
    static void setDrawingWithoutShell(bool enabled);
};

}  // namespace sarnox
