// The installed patchbay shell and the one that stands in when none is.
#include "patchbay/PatchbayShell.h"

namespace sarnox {

namespace {

bool drawingWithoutShell = false;

/// Answers for the patchbay when no shell is installed: nothing happens.
class NoPatchbayShell : public PatchbayShell {
public:
    void markShownLayoutModified() override {}
    void updateTitle() override {}
    void shownGroupChanged() override {}
    void editStateChanged() override {}
    ClipboardCommandMaker* clipboardCommandMaker() override { return nullptr; }
    bool isDrawingEnabled() const override { return drawingWithoutShell; }
    void setDrawingEnabled(bool enabled) override { drawingWithoutShell = enabled; }
    void showHoverText(const std::string&) override {}
    void gizmolTypePlaced(const std::string&) override {}
};

NoPatchbayShell noShell;
PatchbayShell* installedShell = nullptr;

}  // namespace

PatchbayShell* PatchbayShell::install(PatchbayShell* shell) {
    PatchbayShell* previous = installedShell;
    installedShell = shell;
    return previous;
}

void PatchbayShell::uninstall(PatchbayShell* shell) {
    if (installedShell == shell) installedShell = nullptr;
}

PatchbayShell* PatchbayShell::installed() { return installedShell; }

PatchbayShell& PatchbayShell::current() { return installedShell ? *installedShell : noShell; }

void PatchbayShell::setDrawingWithoutShell(bool enabled) { drawingWithoutShell = enabled; }

}  // namespace sarnox
