// The installed editor shell and the one that stands in when none is.
#include "editors/EditorShell.h"

#include <wx/toplevel.h>

namespace sarnox {

namespace {

/// Answers for the editors when no shell is installed.
class NoEditorShell : public EditorShell {
public:
    void markShownLayoutModified() override {}
    long editorFrameStyle() const override { return wxDEFAULT_FRAME_STYLE; }
    wxWindow* editorParent() const override { return nullptr; }
};

NoEditorShell noShell;
EditorShell* installedShell = nullptr;

}  // namespace

EditorShell* EditorShell::install(EditorShell* shell) {
    EditorShell* previous = installedShell;
    installedShell = shell;
    return previous;
}

void EditorShell::uninstall(EditorShell* shell) {
    if (installedShell == shell) installedShell = nullptr;
}

EditorShell* EditorShell::installed() { return installedShell; }

EditorShell& EditorShell::current() { return installedShell ? *installedShell : noShell; }

}  // namespace sarnox
