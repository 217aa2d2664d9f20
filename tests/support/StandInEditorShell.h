// A stand-in of the shell for the editor windows' tests: it records what the editors ask.
#pragma once

#include <wx/toplevel.h>

#include "editors/EditorShell.h"

namespace sarnox::test {

/// Installed as the EditorShell while it lives (the previous one comes back
/// after). Counts the modified marks; answers the style and parent the test
/// sets.
class StandInEditorShell : public EditorShell {
public:
    StandInEditorShell() : previous_(EditorShell::install(this)) {}
    ~StandInEditorShell() override {
        EditorShell::uninstall(this);
        if (!EditorShell::installed()) EditorShell::install(previous_);
    }
    StandInEditorShell(const StandInEditorShell&) = delete;
    StandInEditorShell& operator=(const StandInEditorShell&) = delete;

    void markShownLayoutModified() override { ++marks; }
    long editorFrameStyle() const override { return style; }
    wxWindow* editorParent() const override { return parent; }

    int marks = 0;
    long style = wxDEFAULT_FRAME_STYLE;
    wxWindow* parent = nullptr;

private:
    EditorShell* previous_;
};

}  // namespace sarnox::test
