// The patchbay's two context menus: building them and preparing them for the selection before they open.
#include "patchbay/Patchbay.h"

#include <wx/menu.h>

#include "engine/ChannelInfo.h"
#include "engine/EngineLock.h"
#include "engine/Gizmol.h"
#include "engine/GizmolGroup.h"
#include "engine/Parameter.h"
#include "engine/PolyphonicGizmol.h"
#include "engine/SyncSource.h"
#include "engine/SyncSourceManager.h"
#include "factory/Factory.h"
#include "factory/PaletteEntry.h"
#include "patchbay/Body.h"
#include "patchbay/Scene.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

/// A translated label.
wxString label(const char* text) { return wxString::FromUTF8(tr(text).c_str()); }

/// A label taken as it is (a type, folder, parameter or source name): an
/// ampersand stays an ampersand, and a TAB (the toolkit's accelerator mark)
/// becomes a blank.
wxString plainLabel(const std::string& text) {
    // Example: 'Bass & Drums' becomes 'Bass && Drums', which the toolkit draws as one ampersand
    // rather than a mnemonic mark.
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        if (c == '&') shown += "&&";
        else if (c == '\t') shown += ' ';
        else shown += c;
    }
    return wxString::FromUTF8(shown.c_str());
}

/// Removes the item of that id with its submenu when the menu holds it directly.
void destroyItem(wxMenu& menu, int id) {
    // FindChildItem searches only this menu's own items, so an item with the same id in a submenu
    // is left alone; Destroy deletes the item's submenu too.
    if (wxMenuItem* item = menu.FindChildItem(id)) menu.Destroy(item);
}

std::size_t countChannels(const std::vector<ChannelInfo>& channels, ChannelType type) {
    std::size_t count = 0;
    for (const ChannelInfo& channel : channels)
        if (channel.type == type) ++count;
    return count;
}

}  // namespace

// ---- Background menu ----

void Patchbay::rebuildPaletteMenu() {
    // The category pointers point into the old menu, so the map is cleared before that menu and
    // its submenus are destroyed.
    categoryMenus_.clear();
    backgroundMenu_.reset();
    backgroundMenu_ = createBackgroundMenu();
}

// Catalog changes only mark the menu stale; prepareContextMenu rebuilds it the next time a context
// menu opens.
void Patchbay::entriesAdded(const std::vector<CatalogRecord>&) { paletteMenuStale_ = true; }

void Patchbay::entriesRemoved(const std::vector<CatalogRecord>&) { paletteMenuStale_ = true; }

std::unique_ptr<wxMenu> Patchbay::createBackgroundMenu() {
    paletteMenuStale_ = false;
    ++paletteMenuBuilds_;
    auto menu = std::make_unique<wxMenu>();
    categoryMenus_.clear();
    // The empty path maps to the top menu itself, so entries without a folder go straight into it.
    categoryMenus_[std::string()] = menu.get();
    // During the build, backgroundMenu_ holds the new menu and menu holds the previous one; the
    // swap at the end puts them back and returns the new menu.
    backgroundMenu_.swap(menu);  // getCategoryMenu appends to the menu being built

    // Every creatable type, by folder
    std::vector<CatalogRecord> records;
    if (Factory* factory = Factory::existingInstance()) records = factory->allRecords();
    paletteTypeIds_.clear();
    paletteTypeIds_.reserve(records.size());
    // paletteTypeIds_ keeps the allRecords order, so an entry's recordIndex is its index here and
    // its menu id is idPaletteFirst + recordIndex, as onPaletteMenu decodes it.
    for (const CatalogRecord& record : records) paletteTypeIds_.push_back(record.typeId);
    for (const PaletteEntry& entry : paletteEntries(records)) {
        // Past the last palette id an entry would run into the MIDI-learn ids.
        if (entry.recordIndex > idPaletteLast - idPaletteFirst) continue;
        getCategoryMenu(entry.displayPath)->Append(idPaletteFirst + entry.recordIndex, plainLabel(entry.displayName));
    }

    // Clipboard
    backgroundMenu_->AppendSeparator();
    backgroundMenu_->Append(wxID_CUT, label("Cu&t"));
    backgroundMenu_->Append(wxID_COPY, label("&Copy"));
    backgroundMenu_->Append(wxID_PASTE, label("&Paste"));
    // Cut, copy and delete start disabled, and Paste follows the clipboard flag.
    setEditEntries(*backgroundMenu_, false);
    backgroundMenu_->AppendSeparator();
    backgroundMenu_->Append(idHideAllWindows, label("&Hide all windows"));

    // Grouping of the active group
    auto* grouping = new wxMenu(wxMENU_TEAROFF);
    grouping->Append(idGroupSelection, label("&New"));
    grouping->Append(idSaveCurrentGroup, label("&Save current group"));
    grouping->Append(idCurrentGroupProperties, label("&Properties"));
    grouping->Append(idParameters, label("P&arameters"));
    grouping->AppendSeparator();
    grouping->Append(idParentGroup, label("&Parent group"));
    grouping->Append(idExpand, label("&Expand"));
    backgroundMenu_->Append(idGroupingMenu, label("&Grouping"), grouping);

    backgroundMenu_.swap(menu);
    return menu;
}

wxMenu* Patchbay::getCategoryMenu(const std::string& path) {
    // Folder levels are separated by TAB. A path without a TAB is a top-level folder, created on
    // first use; the empty path finds the top menu. Example: 'A\tB\tC' looks up 'A\tB'; if it is
    // missing, the call for 'A\tB' returns the top-level 'A' menu, making it if needed, and a
    // submenu 'B' is appended to it and recorded under 'A\tB'.
    const std::size_t tab = path.rfind('\t');
    if (tab == std::string::npos) {
        auto found = categoryMenus_.find(path);
        if (found != categoryMenus_.end()) return found->second;
        // Every top-level folder item shares the id idCategoryFolder.
        auto* folder = new wxMenu(wxMENU_TEAROFF);
        backgroundMenu_->Append(idCategoryFolder, plainLabel(path), folder);
        categoryMenus_[path] = folder;
        return folder;
    }
    const std::string folderPath = path.substr(0, tab);
    auto found = categoryMenus_.find(folderPath);
    if (found != categoryMenus_.end()) return found->second;
    // The menu of the folder above (made on the way); a top-level folder is made by that call itself.
    wxMenu* parent = getCategoryMenu(folderPath);
    const std::size_t folderTab = folderPath.rfind('\t');
    if (folderTab == std::string::npos) return parent;
    auto* folder = new wxMenu(wxMENU_TEAROFF);
    // Every nested folder item shares the id idNestedFolder; the submenu is keyed by its full
    // path.
    parent->Append(idNestedFolder, plainLabel(folderPath.substr(folderTab + 1)), folder);
    categoryMenus_[folderPath] = folder;
    return folder;
}

// ---- Object menu ----

void Patchbay::createObjectMenu() {
    // The processing, learn and sync submenus are placeholders; prepareObjectMenu destroys them
    // and may append new ones each time the menu opens.
    objectMenu_ = std::make_unique<wxMenu>();
    wxMenu& menu = *objectMenu_;
    menu.Append(wxID_CUT, label("Cu&t"));
    menu.Append(wxID_COPY, label("&Copy"));
    menu.Append(wxID_PASTE, label("&Paste"));
    menu.Append(idDelete, label("&Delete"));
    menu.AppendSeparator();
    menu.Append(idRename, label("&Rename"));
    menu.Append(idHideAllWindows, label("&Hide all windows"));
    menu.AppendSeparator();
    menu.Append(idProcessingMenu, label("&Processing Mode"), new wxMenu(wxMENU_TEAROFF));
    menu.Append(idLearnMenu, label("&Control from MIDI"), new wxMenu(wxMENU_TEAROFF));
    menu.Append(idSyncMenu, label("&Sync to"), new wxMenu(wxMENU_TEAROFF));

    auto* alignment = new wxMenu(wxMENU_TEAROFF);
    alignment->Append(idAlignTop, label("&Top"));
    alignment->Append(idCenterHorizontally, label("Center &horizontally"));
    alignment->Append(idAlignBottom, label("&Bottom"));
    alignment->Append(idDistributeHorizontally, label("&Distribute horizontally"));
    alignment->AppendSeparator();
    alignment->Append(idAlignLeft, label("&Left"));
    alignment->Append(idCenterVertically, label("Center &vertically"));
    alignment->Append(idAlignRight, label("&Right"));
    alignment->Append(idDistributeVertically, label("D&istribute vertically"));
    menu.Append(idAlignmentMenu, label("&Alignment"), alignment);

    auto* grouping = new wxMenu(wxMENU_TEAROFF);
    grouping->Append(idGroupSelection, label("&Group selected object(s)"));
    grouping->Append(idSaveSelectedGroup, label("&Save selected group"));
    grouping->Append(idSelectedGroupProperties, label("&Properties"));
    grouping->Append(idParameters, label("P&arameters"));
    grouping->AppendSeparator();
    grouping->Append(idParentGroup, label("&Parent group"));
    grouping->Append(idExpand, label("E&xpand"));
    menu.Append(idGroupingMenu, label("&Grouping"), grouping);

    menu.Append(idPolyphonicAdapter, label("Pol&yphonic Adapter"));
}

void Patchbay::setEditEntries(wxMenu& menu, bool anySelected) {
    menu.Enable(wxID_CUT, anySelected);
    menu.Enable(wxID_COPY, anySelected);
    menu.Enable(wxID_PASTE, clipboardHasText_);
    // Delete exists only in the object menu, so it is enabled or disabled only where it is found.
    if (menu.FindItem(idDelete)) menu.Enable(idDelete, anySelected);
}

// ---- Opening ----

wxMenu* Patchbay::prepareContextMenu(const wxPoint& where) {
    // Stores the point where the menu opened, for the placing and grouping handlers that may run
    // from it.
    menuPoint_ = where;
    if (paletteMenuStale_) rebuildPaletteMenu();
    if (context_ && !glSetUpPending_) SetCurrent(*context_);
    clipboardMayHaveChanged();
    const std::vector<GLObject*> selected = selection();

    // Alignment needs at least two selected bodies. The adapter entry starts disabled, and
    // prepareObjectMenu may enable it when there is a single body.
    objectMenu_->Enable(idAlignmentMenu, scene_->countSelectedBodies() > 1);
    objectMenu_->Enable(idPolyphonicAdapter, false);
    if (selected.empty()) {
        prepareBackgroundMenu();
        return backgroundMenu_.get();
    }
    prepareObjectMenu(selected);
    return objectMenu_.get();
}

void Patchbay::prepareBackgroundMenu() {
    wxMenu& menu = *backgroundMenu_;
    // Nothing is selected when this menu opens; Paste follows the clipboard.
    setEditEntries(menu, false);
    // Saving, Parent group and Parameters apply only to a nested shown group; Expand needs a
    // selected group, and nothing is selected when this menu opens.
    const bool nested = group_ && group_->getParentGroup();
    menu.Enable(idSaveCurrentGroup, nested);
    menu.Enable(idParentGroup, nested);
    menu.Enable(idParameters, nested);
    menu.Enable(idExpand, false);
}

void Patchbay::prepareObjectMenu(const std::vector<GLObject*>& selected) {
    wxMenu& menu = *objectMenu_;
    setEditEntries(menu, true);

    int bodies = 0;
    Body* last = nullptr;
    bool anyProcessingMode = false;
    for (GLObject* object : selected) {
        auto* body = dynamic_cast<Body*>(object);
        if (!body || !body->getGizmol()) continue;
        ++bodies;
        // last ends as the last body in selection order. Its module decides the check mark, the
        // learn list, the group entries and the sync menu, while anyProcessingMode looks at every
        // body.
        last = body;
        if (body->getGizmol()->hasCapability(GizmolCapability::ProcessingMode)) anyProcessingMode = true;
    }
    // A selection without a body leaves the module entries as they were.
    if (bodies == 0) return;
    Gizmol& module = *last->getGizmol();

    if (bodies == 1) {
        const bool adapter = dynamic_cast<PolyphonicGizmol*>(&module) != nullptr;
        // Example: a module with one MIDI input and a single sample output leaves the entry
        // disabled; a second sample output would enable it.
        const bool wrappable = countChannels(module.getInputChannels(), ChannelType::Midi) >= 1 &&
                               countChannels(module.getOutputChannels(), ChannelType::Samples) >= 2;
        menu.Enable(idPolyphonicAdapter, adapter || wrappable);
    }

    // Processing mode of the selected modules, checked as the last one's
    destroyItem(menu, idProcessingMenu);
    if (anyProcessingMode) {
        auto* modes = new wxMenu(wxMENU_TEAROFF);
        modes->AppendCheckItem(idProcess, "Processing");
        modes->AppendCheckItem(idMute, "Mute");
        modes->AppendCheckItem(idPassthrough, "Passthrough");
        const int mode = static_cast<int>(module.getProcessingMode());
        // Checks item idProcess + mode, the offset onProcessingMode decodes; a mode outside 0 to 2
        // leaves every item unchecked.
        if (mode >= 0 && mode <= 2) modes->Check(idProcess + mode, true);
        menu.Append(idProcessingMenu, label("&Processing Mode"), modes);
    }

    // MIDI learn of the last module's parameters
    destroyItem(menu, idLearnMenu);
    if (module.hasCapability(GizmolCapability::MidiLearn)) {
        auto* learn = new wxMenu(wxMENU_TEAROFF);
        std::vector<Parameter*> parameters;
        module.getLinkableParameters(parameters);
        // Parameters past the range idLearnFirst to idLearnLast get no entry, so they cannot be
        // learned from this menu.
        for (std::size_t k = 0; k < parameters.size() && idLearnFirst + static_cast<int>(k) <= idLearnLast; ++k)
            learn->Append(idLearnFirst + static_cast<int>(k), plainLabel(parameters[k]->getName()));
        menu.Append(idLearnMenu, label("&Control from MIDI"), learn);
    }

    destroyItem(menu, idSyncMenu);
    // Cleared on every opening so that no stale id points at an old source; appendSyncMenu fills
    // it again.
    syncMenuSources_.clear();

    const bool nested = group_ && group_->getParentGroup();
    menu.Enable(idParentGroup, nested);
    const bool isGroup = dynamic_cast<GizmolGroup*>(&module) != nullptr;
    // These entries follow whether the last body's module is a group.
    for (int id : {int(idSaveSelectedGroup), int(idSelectedGroupProperties), int(idExpand), int(idParameters)})
        menu.Enable(id, isGroup);

    // Modules without the capability get no Sync menu at all.
    if (module.hasCapability(GizmolCapability::FollowsTempo)) appendSyncMenu(module);
}

void Patchbay::appendSyncMenu(Gizmol& module) {
    std::vector<SyncSource*> sources;
    {
        EngineLockGuard guard;
        // Only the copy of the source list is taken under the lock; the sources are read after it
        // is released.
        sources = SyncSourceManager::instance().getSelectableSources();
    }
    SyncSource* current = module.getSyncSource();
    GizmolGroup* parent = module.getParentGroup();

    auto* sync = new wxMenu(wxMENU_TEAROFF);
    int next = idSyncFirst;
    int count = 0;
    for (SyncSource* source : sources) {
        // Sources past idSyncLast are left out.
        if (next > idSyncLast) break;
        const std::string ownerId = source->getOwnerId();
        if (ownerId == module.getId()) continue;  // its own tempo: no id used
        std::string text = source->getName();
        // A source named like the module's parent group is shown as "Same as group".
        if (parent && text == parent->getName()) text = tr("Same as group");
        // A group's tempo is offered only inside that group.
        Gizmol* owner = findGizmolById(ownerId);
        const bool foreignGroup = dynamic_cast<GizmolGroup*>(owner) != nullptr && owner != parent;
        if (!foreignGroup) {
            sync->AppendCheckItem(next, plainLabel(text));
            if (source == current) sync->Check(next, true);
        }
        // A group other than the module's parent gets no item, yet its id is still used, recorded
        // and counted, so ids stay in step with the source order.
        syncMenuSources_[next] = ownerId;
        ++next;
        ++count;
    }
    // Counted before UnSync is added. If every source is a foreign group, the menu holds only the
    // separator and UnSync, and Sync to is disabled.
    const bool anyItem = sync->GetMenuItemCount() > 0;
    if (count > 0) {
        sync->AppendSeparator();
        sync->Append(idUnSync, label("&UnSync"));
        sync->Enable(idUnSync, current != nullptr);
    }
    objectMenu_->Append(idSyncMenu, label("&Sync to"), sync);
    objectMenu_->Enable(idSyncMenu, anyItem);
}

}  // namespace sarnox
