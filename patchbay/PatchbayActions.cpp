// The actions behind the patchbay's context menus and F2: creating, renaming, grouping, modes, MIDI learn, tempo sync.
//
// Implementation notes: renaming, the processing mode and tempo sync apply
// directly (no undo step) and mark the layout modified through the shell;
// everything that changes the graph is an undoable command. Saving a group
// lends the live group to a temporary layout for the writer only; the
// layout's destructor hands it back on every way out, so the group shown is
// never deleted by a save, failed or not.
#include "patchbay/Patchbay.h"

#include "platform/WxText.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <set>

#include <wx/choicdlg.h>
#include <wx/cmdproc.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>

#include "engine/BoardLayout.h"
#include "engine/EngineLock.h"
#include "engine/Geometry.h"
#include "engine/Gizmol.h"
#include "engine/GizmolGUI.h"
#include "engine/GizmolGroup.h"
#include "engine/Parameter.h"
#include "engine/PolyphonicGizmol.h"
#include "engine/SyncSource.h"
#include "engine/SyncSourceManager.h"
#include "factory/CatalogEntry.h"
#include "factory/Factory.h"
#include "factory/GroupFactory.h"
#include "factory/XMLSerializer.h"
#include "io/mediapool/MediaPool.h"
#include "midi/MIDICCSource.h"
#include "patchbay/AlignCommand.h"
#include "patchbay/Body.h"
#include "patchbay/ChangeGroupCommand.h"
#include "patchbay/CutSelectionCommand.h"
#include "patchbay/EditGroupCommand.h"
#include "patchbay/GroupSelectionCommand.h"
#include "patchbay/ParameterDialogs.h"
#include "patchbay/PatchbayDropTarget.h"
#include "patchbay/PatchbayShell.h"
#include "patchbay/PolyphonyMenuAction.h"
#include "patchbay/Scene.h"
#include "platform/AppConfig.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FileDialogs.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

/// The toolkit's text entry with its whole value selected, so that typing replaces it.
class SelectedTextEntryDialog : public wxTextEntryDialog {
public:
    SelectedTextEntryDialog(wxWindow* parent, const wxString& message, const wxString& caption, const wxString& value)
        : wxTextEntryDialog(parent, message, caption, value, wxOK | wxCANCEL | wxCENTRE) {
        // m_textctrl is the base dialog's text control; selecting it all makes the first keystroke
        // replace the old name instead of adding to it.
        if (m_textctrl) m_textctrl->SelectAll();
    }
};

/// A layout that holds a live group for the writer without owning it: the
/// destructor takes the group back out, whatever happened meanwhile.
class BorrowedLayout : public BoardLayout {
public:
    // The group's address is wrapped only so that BoardLayout can hold it as its root; the layout
    // never deletes it, because the destructor below releases it first.
    explicit BorrowedLayout(GizmolGroup& group) : BoardLayout(std::unique_ptr<GizmolGroup>(&group)) {}
    // takeRootGroup hands the group back in a unique_ptr and release() gives up ownership without
    // deleting it; this also runs during unwinding, so a serializer that throws still leaves the
    // live group intact.
    ~BorrowedLayout() override { (void)takeRootGroup().release(); }
    // Copies are forbidden so that exactly one object takes the borrowed group back.
    BorrowedLayout(const BorrowedLayout&) = delete;
    BorrowedLayout& operator=(const BorrowedLayout&) = delete;
};

/// Every module that takes MIDI controllers in the layout under the group:
/// nested groups and the first voice of polyphonic adapters are walked;
/// voice clones and modules the undo history holds are not in the layout.
void collectMidiSources(GizmolGroup& group, std::vector<MIDICCSource*>& found) {
    for (const std::string& id : group.getChildIds()) {
        Gizmol* child = group.getChild(id);
        // A polyphonic adapter is replaced by its voice zero, so a MIDI input inside an adapter is
        // found through that voice; the other voices are not visited.
        if (auto* adapter = dynamic_cast<PolyphonicGizmol*>(child)) child = adapter->getVoiceZero();
        // Skips an id that no longer resolves and an adapter without a voice zero.
        if (!child) continue;
        if (auto* source = dynamic_cast<MIDICCSource*>(child)) found.push_back(source);
        // Recursion into nested groups finds sources at any depth; the caller sorts the result, so
        // the visiting order does not matter.
        if (auto* nested = dynamic_cast<GizmolGroup*>(child)) collectMidiSources(*nested, found);
    }
}

/// The groups library the Factory offers group files from.
GroupFactory* groupsLibrary() {
    // The first GroupFactory among the Factory's factories wins; without a Factory or such a
    // factory, the standalone instance is returned, and callers test the result for null.
    if (Factory* factory = Factory::existingInstance())
        for (std::size_t i = 0; i < factory->factoryCount(); ++i)
            if (auto* library = dynamic_cast<GroupFactory*>(factory->factoryAt(i))) return library;
    return GroupFactory::existingInstance();
}

// Walks down from module through its listeners and returns true when the walk reaches the module
// whose id is ownerId; a module that is not a SyncSource ends its branch. For example, if B
// already follows A, A's listener list holds B, so asking A to sync to the source owned by B finds
// B one step down.
bool circularFrom(Gizmol* module, const std::string& ownerId, std::set<const Gizmol*>& seen) {
    auto* source = dynamic_cast<SyncSource*>(module);
    if (!source) return false;
    if (module->getId() == ownerId) return true;
    if (!seen.insert(module).second) return false;  // a loop already there is walked once
    for (SyncListener* listener : source->getListeners())
        if (auto* follower = dynamic_cast<Gizmol*>(listener))
            if (circularFrom(follower, ownerId, seen)) return true;
    return false;
}

}  // namespace

// ---- Selection and places ----

std::vector<GLObject*> Patchbay::selection() const {
    // Rebuilt from the scene on every call, so each caller gets its own snapshot of the selection.
    std::vector<GLObject*> selected;
    scene_->collectSelected(selected);
    return selected;
}

// Returns the module of the first Body in selection order; other selected objects are skipped, so
// a selection without bodies yields null.
Gizmol* Patchbay::firstSelectedModule() const {
    for (GLObject* object : selection())
        if (auto* body = dynamic_cast<Body*>(object))
            if (body->getGizmol()) return body->getGizmol();
    return nullptr;
}

Gizmol* Patchbay::onlySelectedModule() const {
    // Null unless the scene counts exactly one selected body; that body's module is then found as
    // firstSelectedModule finds it.
    if (scene_->countSelectedBodies() != 1) return nullptr;
    return firstSelectedModule();
}

void Patchbay::menuPointInScene(double& x, double& y) const {
    // menuPoint_ is the window pixel where the context menu opened; converting it with the current
    // zoom and pan puts a group made from the menu where the user clicked.
    const wxSize size = GetClientSize();
    PatchbayDropTarget::windowToScene(menuPoint_.x, menuPoint_.y, size.GetWidth(), size.GetHeight(),
                                      scene_->getZoom(), scene_->getPan().x, scene_->getPan().y, x, y);
}

void Patchbay::layoutChangedHere() {
    // Rename, processing mode and sync call this because they submit no command; without it
    // neither the group nor the shell would see the layout as modified.
    if (group_) group_->setModified(true);
    PatchbayShell::current().markShownLayoutModified();
    Refresh();
}

// ---- Creating from the background menu ----

void Patchbay::onPaletteMenu(wxCommandEvent& event) {
    // The menu ids are idPaletteFirst plus a record's index in paletteTypeIds_, as
    // createBackgroundMenu assigns them; for example, idPaletteFirst + 3 places
    // paletteTypeIds_[3].
    const int k = event.GetId() - idPaletteFirst;
    // An id outside the list or an empty type id places nothing, but the edit menus are still
    // refreshed.
    if (k >= 0 && k < static_cast<int>(paletteTypeIds_.size()) && !paletteTypeIds_[k].empty())
        PatchbayDropTarget::placeModule(this, menuPoint_.x, menuPoint_.y, paletteTypeIds_[k]);
    updateEditMenus();
}

// ---- Rename and delete ----

void Patchbay::onEditMenu(wxCommandEvent& event) {
    if (event.GetId() == idRename) {
        Gizmol* module = firstSelectedModule();
        if (!module) return;
        SelectedTextEntryDialog dialog(this, wx(tr("New name :")), wx(tr("Rename")), wx(module->getName()));
        if (dialog.ShowModal() != wxID_OK) return;
        // The name is set directly, not through a command, so a rename has no undo step.
        module->setName(dialog.GetValue().utf8_string());
        std::vector<GLObject*> bodies;
        // Each scene object showing this module is collected, so every body of the module resizes
        // to fit the new name.
        scene_->collectObjectsOf(module, bodies);
        for (GLObject* object : bodies)
            if (auto* body = dynamic_cast<Body*>(object)) body->updateWidth();
        layoutChangedHere();
    } else if (event.GetId() == idDelete) {
        const std::vector<GLObject*> selected = selection();
        // Nothing happens without a shown group, an undo history or a selection.
        if (!group_ || !commands_ || selected.empty()) return;
        // Delete is the cut command in its Delete mode, so it can be undone like any graph change.
        commands_->Submit(new CutSelectionCommand(*group_, selected, this, CutSelectionCommand::Mode::Delete,
                                                  "Delete Selection"),
                          true);
        Refresh();
        updateEditMenus();
    }
}

// ---- Grouping ----

void Patchbay::onGroupSelection(wxCommandEvent&) {
    if (!group_ || !commands_) return;
    double x = 0, y = 0;
    menuPointInScene(x, y);
    // Only x and y are overwritten, so the new group's body lands at the menu point while the
    // other fields keep the constructor's values.
    Geometry place(-1, -1, 0, 0);
    place.x = static_cast<float>(x);
    place.y = static_cast<float>(y);
    commands_->Submit(new GroupSelectionCommand(*group_, selection(), this, place), true);
    Refresh();
    updateEditMenus();
}

void Patchbay::onCurrentGroupProperties(wxCommandEvent&) {
    if (group_ && commands_) commands_->Submit(new EditGroupCommand(*group_, this), true);
}

void Patchbay::onSelectedGroupProperties(wxCommandEvent&) {
    if (auto* group = dynamic_cast<GizmolGroup*>(firstSelectedModule()))
        if (commands_) commands_->Submit(new EditGroupCommand(*group, this), true);
}

void Patchbay::onExpand(wxCommandEvent&) {
    // The same command as Parent group: it switches the patchbay from the first group to the
    // second, here down into the selected group.
    if (auto* group = dynamic_cast<GizmolGroup*>(firstSelectedModule()))
        if (group_ && commands_) commands_->Submit(new ChangeGroupCommand(*group_, *group, this), true);
}

void Patchbay::onParentGroup(wxCommandEvent&) {
    // Only a nested group has a parent to go up to; at the root this entry does nothing.
    if (group_ && group_->getParentGroup() && commands_)
        commands_->Submit(new ChangeGroupCommand(*group_, *group_->getParentGroup(), this), true);
}

void Patchbay::onParameters(wxCommandEvent&) {
    // With nothing selected, the shown group's exported parameters are edited; otherwise it is the
    // first selected module if that is a group, and nothing at all if it is not.
    GizmolGroup* group = selection().empty() ? group_ : dynamic_cast<GizmolGroup*>(firstSelectedModule());
    if (group) ParameterDialogs::current().editExportedParameters(this, *group);
}

// ---- Alignment and processing mode ----

void Patchbay::onAlign(wxCommandEvent& event) {
    // Built once. Each alignment menu id maps to its mode; an id missing from the map, or a
    // missing undo history, does nothing.
    static const std::map<int, AlignCommand::Mode> modes = {
        {idAlignLeft, AlignCommand::Mode::Left},
        {idAlignRight, AlignCommand::Mode::Right},
        {idAlignTop, AlignCommand::Mode::Top},
        {idAlignBottom, AlignCommand::Mode::Bottom},
        {idCenterHorizontally, AlignCommand::Mode::CenterHorizontally},
        {idCenterVertically, AlignCommand::Mode::CenterVertically},
        {idDistributeHorizontally, AlignCommand::Mode::DistributeHorizontally},
        {idDistributeVertically, AlignCommand::Mode::DistributeVertically},
    };
    auto mode = modes.find(event.GetId());
    if (mode == modes.end() || !commands_) return;
    commands_->Submit(new AlignCommand(selection(), this, mode->second), true);
    Refresh();
}

void Patchbay::onProcessingMode(wxCommandEvent& event) {
    // The offset from idProcess, from 0 to 2, is cast straight to ProcessingMode;
    // prepareObjectMenu checks item idProcess + mode with the same offset.
    const int mode = event.GetId() - idProcess;
    if (mode < 0 || mode > 2) return;
    bool changed = false;
    for (GLObject* object : selection()) {
        auto* body = dynamic_cast<Body*>(object);
        Gizmol* module = body ? body->getGizmol() : nullptr;
        // Modules without the capability are skipped, so a mixed selection changes only the
        // modules that have it.
        if (!module || !module->hasCapability(GizmolCapability::ProcessingMode)) continue;
        module->setProcessingMode(static_cast<ProcessingMode>(mode));
        changed = true;
    }
    // The layout is marked modified only when at least one module changed; there is no undo step.
    if (changed) layoutChangedHere();
}

// ---- MIDI learn ----

void Patchbay::onControlFromMidi(wxCommandEvent& event) {
    Gizmol* module = onlySelectedModule();
    if (!module) return;
    std::vector<Parameter*> parameters;
    module->getLinkableParameters(parameters);
    // Id idLearnFirst + k stands for the k-th linkable parameter, as prepareObjectMenu listed
    // them; the list is fetched again here, and an index past its end does nothing.
    const int k = event.GetId() - idLearnFirst;
    if (k < 0 || k >= static_cast<int>(parameters.size())) return;
    Parameter& parameter = *parameters[static_cast<std::size_t>(k)];
    const std::string prompt = tr("Learn parameter ") + parameter.getName() + " " + tr("from which MIDI device?");

    // The layout's modules, in the order of their unique ids
    GizmolGroup* root = group_;
    while (root && root->getParentGroup()) root = root->getParentGroup();
    std::vector<MIDICCSource*> sources;
    // Sources are collected from the root of the layout, not just the shown group, so a MIDI input
    // anywhere in the layout can be chosen.
    if (root) collectMidiSources(*root, sources);
    // Sorting by id gives the choice dialog a stable order, whatever the order of the children.
    std::sort(sources.begin(), sources.end(),
              [](const MIDICCSource* a, const MIDICCSource* b) { return a->getId() < b->getId(); });
    if (sources.empty()) {
        UserNotifier::error(tr("Error"), tr("You need at least a MIDI input in the patchbay \n to control a "
                                            "parameter from a MIDI controller"));
        return;
    }
    // With a single source it is used without asking.
    MIDICCSource* chosen = sources.front();
    if (sources.size() > 1) {
        wxArrayString names;
        for (const MIDICCSource* source : sources) names.Add(wx(source->getName()));
        wxSingleChoiceDialog dialog(nullptr, wx(prompt), wx(tr("Select MIDI device")), names, nullptr,
                                    wxCHOICEDLG_STYLE | wxCENTRE);
        // A list of fewer than four rows leaves the toolkit's scroll bar less
        // room than it takes (GTK complains of a negative size): four rows high.
        for (wxWindow* child : dialog.GetChildren()) {
            auto* list = dynamic_cast<wxListBox*>(child);
            if (!list || list->GetCount() >= 4) continue;
            // The toolkit's list asks for at least three rows.
            const int rowHeight = list->GetBestSize().y / std::max(3, static_cast<int>(list->GetCount()));
            // Example: a two-row list with a best height of 60 gives rowHeight 60 / 3 = 20 and a
            // minimum height of 80 pixels.
            list->SetMinSize(wxSize(-1, 4 * rowHeight));
            // The sizer recomputes the dialog's minimum size from the list's new minimum.
            dialog.GetSizer()->SetSizeHints(&dialog);
        }
        dialog.SetSize(200, 150);
        if (dialog.ShowModal() != wxID_OK) return;
        const int picked = dialog.GetSelection();
        // A cancelled dialog or an empty selection gives -1 and stops here.
        if (picked < 0 || picked >= static_cast<int>(sources.size())) return;
        chosen = sources[static_cast<std::size_t>(picked)];
    }
    ParameterDialogs::current().learnParameter(this, parameter, *chosen);
}

// ---- Tempo sync ----

bool Patchbay::hasCircularSync(Gizmol* module, const std::string& ownerId) {
    if (!module) return false;
    // The whole walk runs under the lock, and seen starts empty for each query.
    EngineLockGuard guard;  // the listener lists change only under it
    std::set<const Gizmol*> seen;
    return circularFrom(module, ownerId, seen);
}

void Patchbay::onSyncTo(wxCommandEvent& event) {
    Gizmol* module = onlySelectedModule();
    if (!module) return;
    // UnSync tells the module its source is gone, then takes it off the source's listeners; it
    // does nothing when the module follows no source.
    if (event.GetId() == idUnSync) {
        SyncSource* source = module->getSyncSource();
        if (!source) return;
        module->sourceGone();
        source->removeListener(module);
        layoutChangedHere();
        return;
    }
    // The menu id maps to the owner id recorded when the Sync menu was built. The source is then
    // found again by that owner under the engine lock, so a source that has gone since the menu
    // opened is not used.
    auto recorded = syncMenuSources_.find(event.GetId());
    const std::string ownerId = recorded == syncMenuSources_.end() ? std::string() : recorded->second;
    SyncSource* source = nullptr;
    {
        EngineLockGuard guard;
        for (SyncSource* candidate : SyncSourceManager::instance().getSelectableSources())
            if (candidate->getOwnerId() == ownerId) {
                source = candidate;
                break;
            }
    }
    // No selectable source has that owner any more, so nothing changes.
    if (!source) return;
    // The loop test runs after the lookup and before linking; a link that would close a loop is
    // refused with an error.
    if (hasCircularSync(module, ownerId)) {
        UserNotifier::error(tr("Error"), tr("Circular link detected.\nNot Syncing gizmols"));
        return;
    }
    // Both sides are set, the module's source and the source's listener list, mirroring the two
    // steps of UnSync.
    module->setSyncSource(source);
    source->addListener(module);
    layoutChangedHere();
}

// ---- Polyphonic adapter ----

void Patchbay::onPolyphonicAdapter(wxCommandEvent&) {
    // The polyphony dialog, then the command its answer calls for (only the first selected body counts)
    if (Gizmol* module = firstSelectedModule()) PolyphonyMenuAction::run(*this, module->getId());
    // Repaints even when no body was selected.
    Refresh();
}

// ---- Editor windows ----

void Patchbay::hideAllWindows(GizmolGroup* group) {
    if (!group) return;
    for (const std::string& id : group->getChildIds()) {
        // Children are looked up through findGizmolById, and an id it cannot resolve is skipped.
        Gizmol* module = findGizmolById(id);
        if (!module) continue;
        // Only leaf modules have their editors hidden; a nested group is recursed into and its own
        // window is not touched.
        if (auto* nested = dynamic_cast<GizmolGroup*>(module)) {
            hideAllWindows(nested);
        } else if (GizmolGUI* editor = module->getGuiWindow()) {
            editor->show(false);
        }
    }
}

void Patchbay::onHideAllWindows(wxCommandEvent&) { hideAllWindows(group_); }

// ---- Saving a group as a file ----

void Patchbay::onSaveCurrentGroup(wxCommandEvent&) { saveGroupAs(group_); }

void Patchbay::onSaveSelectedGroup(wxCommandEvent&) {
    if (auto* group = dynamic_cast<GizmolGroup*>(firstSelectedModule())) saveGroupAs(group);
}

// Turns a group name into a file name: each slash or backslash becomes '_', each '..' becomes
// '__', an empty result becomes 'Group', and '.ggrp' is appended. For example, 'a/../b' gives
// 'a____b.ggrp'.
std::string Patchbay::groupFileName(const std::string& groupName) {
    std::string name;
    for (std::size_t i = 0; i < groupName.size(); ++i) {
        const char c = groupName[i];
        if (c == '/' || c == '\\') {
            name += '_';
        } else if (c == '.' && i + 1 < groupName.size() && groupName[i + 1] == '.') {
            name += "__";
            // Skips the second dot, which was already replaced.
            ++i;
        } else {
            name += c;
        }
    }
    if (name.empty()) name = "Group";
    return name + ".ggrp";
}

void Patchbay::saveGroupAs(GizmolGroup* group) {
    if (!group) return;
    FileDialogs* dialogs = FileDialogs::installed();
    // Without installed file dialogs the save does nothing.
    if (!dialogs) return;
    std::string folder;
    if (GroupFactory* library = groupsLibrary()) folder = library->groupsFolder();
    // The default folder is the groups library's folder, or else the configured base directory
    // plus /groups.
    if (folder.empty()) folder = AppConfig::instance().readString("/base_dir", "") + "/groups";

    std::vector<std::string> paths;
    // A false answer from the dialog is a cancel and returns without a message.
    if (!dialogs->chooseFilesNamed(FileDialogKind::Save, tr("Select a file"), folder, groupFileName(group->getName()),
                                   tr("Gizmol groups (*.ggrp)|*.ggrp"), paths))
        return;
    // An answer that holds no path is reported as an invalid name, not treated as a cancel.
    const std::string path = paths.empty() ? std::string() : paths.front();
    if (path.empty()) {
        UserNotifier::error(tr("Save as..."), tr("Invalid file name"));
        return;
    }
    std::error_code error;
    // An error from exists counts as a missing file, so no overwrite question is asked.
    if (std::filesystem::exists(path, error) &&
        !UserNotifier::current().askYesNo(tr("Save as..."), tr("File exists. Overwrite?")))
        return;
    MediaPool* pool = MediaPool::existingInstance();
    // The media question is asked only when a media pool exists and has loaded paths; otherwise
    // media references are not kept.
    const bool keepMedia = pool && !pool->loadedPaths().empty() &&
                           UserNotifier::current().askYesNo(tr("Confirm"),
                                                            tr("Keep references to media pool entries in the group?"));
    std::string bytes;
    try {
        // The modules are read while no block runs; the file is written after.
        EngineLockGuard guard;
        // Built inside the lock and destroyed at the end of the try block, before any catch runs,
        // so the group is handed back even when layoutText throws.
        BorrowedLayout layout(*group);
        XMLSerializer writer(0, keepMedia);
        // Only the text is produced here; the lock is released before the file is written.
        bytes = writer.layoutText(layout);
    } catch (const std::exception& failure) {
        UserNotifier::error(tr("Error"), failure.what());
        return;
    }
    try {
        AtomicFileWriter::writeFile(path, bytes);  // a temporary file renamed over the target
    } catch (const std::exception& failure) {
        UserNotifier::error(tr("Error"), failure.what());
        return;
    }
    // Only after a successful write is the file registered with the groups library; the catalog
    // entry it fills is not used here.
    if (GroupFactory* library = groupsLibrary()) {
        CatalogEntry entry;
        library->addGroupFile(path, entry);
    }
}

}  // namespace sarnox
