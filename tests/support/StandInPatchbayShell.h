// A stand-in of the shell for the patchbay's tests: it records what the patchbay asks.
#pragma once

#include <string>
#include <vector>

#include "patchbay/PatchbayShell.h"

namespace sarnox::test {

/// Installed as the PatchbayShell while it lives (the previous one comes back
/// after). Counts the calls, keeps the hover texts, draws while `drawing` is
/// set and hands out the maker the test gives it.
class StandInPatchbayShell : public PatchbayShell {
public:
    StandInPatchbayShell() : previous_(PatchbayShell::install(this)) {}
    ~StandInPatchbayShell() override {
        PatchbayShell::uninstall(this);
        if (!PatchbayShell::installed()) PatchbayShell::install(previous_);
    }
    StandInPatchbayShell(const StandInPatchbayShell&) = delete;
    StandInPatchbayShell& operator=(const StandInPatchbayShell&) = delete;

    void markShownLayoutModified() override { ++marks; }
    void updateTitle() override { ++titles; }
    void shownGroupChanged() override { ++groupChanges; }
    void editStateChanged() override { ++editStates; }
    ClipboardCommandMaker* clipboardCommandMaker() override { return maker; }
    bool isDrawingEnabled() const override { return drawing; }
    void setDrawingEnabled(bool enabled) override {
        drawing = enabled;
        drawingSwitches.push_back(enabled);
    }
    void showHoverText(const std::string& text) override { hoverTexts.push_back(text); }
    void gizmolTypePlaced(const std::string& typeId) override { placedTypes.push_back(typeId); }

    int marks = 0;
    int titles = 0;
    int groupChanges = 0;
    int editStates = 0;
    ClipboardCommandMaker* maker = nullptr;
    bool drawing = true;
    std::vector<bool> drawingSwitches;  // every setDrawingEnabled, in order
    std::vector<std::string> hoverTexts;
    std::vector<std::string> placedTypes;

private:
    PatchbayShell* previous_;
};

}  // namespace sarnox::test
