// GizmolMainWindow: the tool windows' toggles, Preferences, about, help, plug-in rescan, import, history reset, version check.
#include <sys/stat.h>

#include "platform/WxText.h"

#include <memory>
#include <optional>
#include <string>

#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/utils.h>

#include "app/GizmolApp.h"
#include "app/GizmolMainWindow.h"
#include "app/GizmolsTree.h"
#include "app/HelpLauncher.h"
#include "app/HideOnClose.h"
#include "app/PreferencesDialog.h"
#include "app/TransferProgress.h"
#include "app/VersionCheck.h"
#include "app/WindowGeometry.h"
#include "editors/ParameterPoolGUI.h"
#include "engine/BoardLayout.h"
#include "engine/GizmolGroup.h"
#include "factory/Factory.h"
#include "factory/XMLSerializer.h"
#include "patchbay/MergeGroupCommand.h"
#include "patchbay/Patchbay.h"
#include "patchbay/Scene.h"
#include "patchbay/Skin.h"
#include "platform/AppConfig.h"
#include "platform/Log.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

// Shows a modal box and waits until it is dismissed. The button pressed is ignored.
void showBox(wxWindow* parent, const wxString& text, const wxString& title, long style) {
    wxMessageDialog box(parent, text, title, style);
    box.ShowModal();
}

// True only when stat succeeds and names a regular file, so a directory counts as not found.
bool toolFileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

/// Hides a shown window, shows and raises a hidden one.
void toggle(wxWindow& window) {
    if (window.IsShown()) {
        window.Hide();
    } else {
        window.Show();
        window.Raise();
    }
}

}  // namespace

// ---- Tool windows ----

void GizmolMainWindow::onToggleParameters(wxCommandEvent&) {
    // The window is looked up by name under the main window, so one that was hidden earlier is
    // reused and not built again.
    auto* parameters = dynamic_cast<ParameterPoolGUI*>(FindWindowByName("ParameterPoolGUI", this));
    if (parameters) {
        toggle(*parameters);
    } else {
        parameters = new ParameterPoolGUI(this, GizmolApp::getFrameStyle() | wxNO_FULL_REPAINT_ON_RESIZE,
                                          {[](wxFrame& frame) { WindowGeometry::restore(frame); },
                                           [](wxFrame& frame) { WindowGeometry::save(frame); }});
        // After this, closing only hides it, so the next call finds it by name.
        closeByHiding(*parameters);
        parameters->Show();
    }
    // Whether the window was toggled or just created, and even when it was just hidden, the first
    // notebook page is selected if there is one.
    if (auto* notebook = dynamic_cast<wxNotebook*>(FindWindowByName("ParameterNotebook", parameters)))
        if (notebook->GetPageCount() > 0) notebook->SetSelection(0);
}

void GizmolMainWindow::onTogglePalette(wxCommandEvent&) {
    // The palette is created once and kept in palette_. Later calls only toggle it.
    if (palette_) {
        toggle(*palette_);
        return;
    }
    palette_ = new GizmolsTree(this, "Palette", wxPoint(0, 0), wxSize(250, 500),
                               GizmolApp::getFrameStyle() | wxNO_FULL_REPAINT_ON_RESIZE, "Palette");
    palette_->Show();
}

void GizmolMainWindow::onToggleGroupManager(wxCommandEvent&) {
    // The group manager is never created here: without a window of that name the command does
    // nothing. It is only shown and raised, never hidden.
    if (wxWindow* groups = FindWindowByName("CatalogGUI", this)) {
        groups->Show();
        groups->Raise();
    }
}

// ---- Preferences ----

void GizmolMainWindow::onPreferences(wxCommandEvent&) {
    // The values before editing are read first, because applyPreferences compares the changes
    // against them.
    const PreferenceValues old = readPreferences(AppConfig::instance());
    PreferenceChanges changed;
    {
        // Cancel applies nothing, whatever was edited.
        PreferencesDialog dialog(nullptr, old);
        if (dialog.ShowModal() == wxID_OK) changed = dialog.changes();
    }
    // This also runs after Cancel, with changed left as it was default-constructed.
    applyPreferences(old, changed);
}

void GizmolMainWindow::applyPreferences(const PreferenceValues& old, const PreferenceChanges& changed) {
    // The outcome's flags are independent, so several boxes can show one after another.
    const PreferencesOutcome outcome = applyPreferenceChanges(AppConfig::instance(), old, changed);
    if (outcome.folderRefused)
        showBox(this, T("The directory cannot be found"), T("VST Plugins Path"), wxOK | wxICON_ERROR);
    if (outcome.fileUnwritten)
        showBox(this,
                T("The preferences could not be written to ") + wx(AppConfig::instance().filePath()) +
                    T(".\nThey apply now, and the file is written again when Gizmol ends."),
                T("Preferences"), wxOK | wxICON_ERROR);
    // The DSP settings in use stay as they are until the next start.
    if (outcome.restartDue)
        showBox(this, T("You'll need to restart Gizmol for changes to take effect."), T("Preferences"),
                wxOK | wxICON_WARNING);
    // When both are due, a rescan takes the place of a catalog rebuild, so only one runs.
    if (outcome.rescanDue) refreshCatalog(true);
    else if (outcome.catalogRebuildDue) refreshCatalog(false);

    // The patchbay's display switches take effect at once.
    auto* patchbay = dynamic_cast<Patchbay*>(patchbay_);
    Scene* scene = patchbay ? patchbay->getScene() : nullptr;
    // Without a scene, or when neither display switch holds a value, there is nothing to redraw.
    if (!scene || (!outcome.showProcessingModes && !outcome.showSyncMarks)) return;
    // Each switch that holds a value sets or clears its bit in the scene's current flags, and the
    // other bits stay as they were.
    int flags = scene->getDisplayFlags();
    if (outcome.showProcessingModes)
        flags = withDisplayFlag(flags, Scene::ShowProcessingModes, *outcome.showProcessingModes);
    if (outcome.showSyncMarks) flags = withDisplayFlag(flags, Scene::ShowSyncMarks, *outcome.showSyncMarks);
    scene->setDisplayFlags(flags);
    patchbay->Refresh(true);
}

// ---- Catalog ----

void GizmolMainWindow::refreshCatalog(bool rescan) {
    // The palette hears every change and builds its tree once, on the next idle.
    wxBusyCursor busy;
    // The busy cursor lasts until this returns. True rescans through the factory, false only
    // rebuilds the catalogs.
    if (rescan) Factory::instance().rescanAll();
    else Factory::instance().rebuildAllCatalogs();
}

void GizmolMainWindow::onScanPlugins(wxCommandEvent&) { refreshCatalog(true); }

void GizmolMainWindow::onResetHistory(wxCommandEvent&) {
    // Removes every key under "/History" in the configuration.
    AppConfig::instance().deleteGroup("/History");
    // The palette is told through addToHistory with an empty name, and only when it has been
    // created.
    if (palette_) palette_->addToHistory(std::string());
}

// ---- Import ----

void GizmolMainWindow::onImport(wxCommandEvent&) {
    std::string path;
    // Nothing is imported without an application object, or when selectFile returns false.
    if (gizmolApp() && gizmolApp()->selectFile(FileKind::Layout, FileMode::Open, path, "New Document"))
        importFile(path);
}

bool GizmolMainWindow::importFile(const std::string& path) {
    auto* patchbay = dynamic_cast<Patchbay*>(patchbay_);
    // The import merges into the group the patchbay shows, so without one it returns false with no
    // message.
    if (!patchbay || !patchbay->shownGroup()) return false;
    // Checked before reading, so that a missing file gets its own box and not a reader error.
    if (!toolFileExists(path)) {
        showBox(this, T("The file specified cannot be found"), T("File not found"), wxOK | wxICON_ERROR);
        return false;
    }
    std::unique_ptr<BoardLayout> read;
    try {
        XMLSerializer reader(0, true);
        read = reader.load(path);
    } catch (const std::exception& error) {
        // A refusal the reader did not show itself; the layout shown stays as it was.
        logLine("Unable to import " + path + ": " + error.what());
        UserNotifier::error(tr("Unable to load file ") + path, error.what());
        return false;
    }
    // A layout without a root group returns false with no message.
    if (!read || !read->getRootGroup()) return false;
    // Only the root group is kept. The rest of the layout is freed before the merge.
    std::unique_ptr<GizmolGroup> imported = read->takeRootGroup();
    read.reset();
    // The merge runs as a command through commands_, and the title is updated afterwards.
    commands_->Submit(new MergeGroupCommand(std::move(imported), patchbay), true);
    updateTitle();
    return true;
}

// ---- About and help ----

void GizmolMainWindow::onAbout(wxCommandEvent&) {
    // Only the first line goes through T. The rest is joined untranslated.
    const wxString text = T("Sarnox Gizmol 0.5701") + "\n\n" + "Copyright (C) Sarnox. All rights reserved." + "\n\n" +
                          "uses VST and ASIO technologies which are trademarks of " + "\n" +
                          "Steinberg Soft- und Hardware GmbH" + "\n\n" +
                          "uses ReWire technology which is a trademark of " + "\n" + "Propellerhead Software";
    showBox(nullptr, text, T("About"), wxOK | wxICON_INFORMATION);
}

void GizmolMainWindow::onSkinAbout(wxCommandEvent&) {
    const Skin& skin = Skin::instance();
    showBox(nullptr, wx(skin.getName()) + T(" by ") + wx(skin.getAuthor()) + "\n\n" + wx(skin.getDescription()),
            T("About Skin"), wxOK | wxICON_INFORMATION);
}

// The result of openHelpFile is not used here, because it shows its own error box.
void GizmolMainWindow::onHelpContents(wxCommandEvent&) { openHelpFile(helpFilePath()); }

// ---- Version check ----

void GizmolMainWindow::onVersionCheck(wxCommandEvent&) {
    // A missing key and an empty value both count as no server.
    const std::string address = AppConfig::instance().readString(versionCheckAddressKey, "");
    if (address.empty()) {
        // Say so, and where to set one.
        const wxString where = T("Enter the address of the version text as the configuration key") + " \"" +
                               versionCheckAddressKey + "\" " + T("in the file") + " " +
                               wx(AppConfig::instance().filePath());
        showBox(this, T("No version check server is set") + "\n" + where, T("Version Check"),
                wxOK | wxICON_ERROR | wxCENTRE);
        return;
    }
    std::optional<std::string> text;
    {
        // The transfer object exists only inside this block, so it is destroyed before any result
        // box opens.
        TransferProgress transfer(tr("Version Check"), address);
        // The version options are passed through transfer.withProgress. An empty optional means no
        // text arrived.
        text = fetchVersionText(address, transfer.withProgress(versionFetchOptions()));
        if (transfer.cancelled()) return;  // the user knows why there is no answer
    }
    // Reached only without a cancel, so an empty result means the fetch failed.
    if (!text) {
        showBox(this, T("Unable to connect to server"), T("Version Check"), wxOK | wxICON_ERROR | wxCENTRE);
        return;
    }
    const VersionVerdict verdict = judgeVersionText(*text);
    // Only the Unreleased verdict gets a warning icon. Every other verdict is informational.
    const long icon = verdict == VersionVerdict::Unreleased ? wxICON_WARNING : wxICON_INFORMATION;
    showBox(this, T(versionVerdictText(verdict)), T("Version Check"), wxOK | icon | wxCENTRE);
}

}  // namespace sarnox
