// The window in which a plug-in module shows the plug-in's own editor, as the module sees it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/GizmolGUI.h"

namespace sarnox {

/// The editor window of a plug-in with its own editor: a choice of the
/// plug-in's programs and the bank buttons across the top, below them the
/// panel the plug-in's editor is attached to. The GUI builds it (the installed
/// GizmolEditorFactory answers a GizmolVST of GUI kind Own with one); the
/// module owns it from its first opening until the module is destroyed.
/// Closing the window only hides it.
///
/// Program names appended while the window's "select first" flag is set (it
/// is at construction) also become the selection, and the flag is cleared.
///
/// The frame's outer size for an editor of width x height is (width +
/// kFrameExtraWidth, toolStripHeight() + height + kFrameExtraHeight): the
/// extra room is the window's border and title bar.
class VstEditorWindow : public GizmolGUI {
public:
    static constexpr int kFrameExtraWidth = 10;
    static constexpr int kFrameExtraHeight = 30;

    /// The height of the strip across the top (as high as its tallest
    /// control needs); the editor panel starts right below it.
    /// GUI thread; takes no lock.
    virtual int toolStripHeight() = 0;

    /// The native window handed to the plug-in's effEditOpen: the editor
    /// panel's X window id, realised (0 when the panel has no X window).
    /// GUI thread; takes no lock.
    virtual std::uintptr_t editorParentHandle() = 0;

    /// Resizes the editor panel to width x height, keeping its position.
    /// GUI thread; takes no lock.
    virtual void setEditorSize(int width, int height) = 0;

    /// Sets the frame's client size. GUI thread; takes no lock.
    virtual void setFrameClientSize(int width, int height) = 0;

    /// Empties the program choice; the next appended name is selected again.
    /// GUI thread; takes no lock.
    virtual void clearPrograms() = 0;

    /// Appends a program name (see the class comment for the selection).
    /// GUI thread; takes no lock.
    virtual void appendProgram(const std::string& name) = 0;

    /// Number of names in the program choice. GUI thread; takes no lock.
    virtual int programCount() = 0;

    /// The selected position of the program choice, -1 for none.
    /// GUI thread; takes no lock.
    virtual int selectedProgram() = 0;

    /// Selects a position of the program choice (outside the list: none).
    /// GUI thread; takes no lock.
    virtual void selectProgram(int index) = 0;

    /// Enables or disables the program choice. GUI thread; takes no lock.
    virtual void enablePrograms(bool enabled) = 0;
};

}  // namespace sarnox
