// What the module editors ask of the application shell above them, through one installed object.
#pragma once

class wxWindow;

namespace sarnox {

/// The shell as the editor windows see it. The shell (the main window)
/// installs itself at start-up and removes itself when it goes; tests install
/// a stand-in. Editors never look the shell up any other way. With nothing
/// installed, current() answers a shell that marks nothing, gives editor
/// frames the toolkit's default frame style and no parent. GUI thread only.
class EditorShell {
public:
    virtual ~EditorShell() = default;

    /// The user changed a value in an editor: the layout shown is marked
    /// modified and the title shows it.
    virtual void markShownLayoutModified() = 0;

    /// The frame style of editor frames.
    virtual long editorFrameStyle() const = 0;

    /// The window editor frames belong to and float over (null: none).
    virtual wxWindow* editorParent() const = 0;

    /// Installs the shell (not owned; null: none) and answers the previous one.
    static EditorShell* install(EditorShell* shell);

    /// Removes the shell when it is the one installed (a shell going away
    /// calls this; another installed since stays).
    static void uninstall(EditorShell* shell);

    /// The installed shell, or null.
    static EditorShell* installed();

    /// The installed shell, or the one that does nothing.
    static EditorShell& current();
};

}  // namespace sarnox
