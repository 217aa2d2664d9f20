// The parameter-link window.
#include "editors/ParameterPoolGUI.h"

#include "platform/WxText.h"

#include <algorithm>
#include <vector>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "engine/Gizmol.h"
#include "engine/GizmolGroup.h"
#include "engine/NameChangeListener.h"
#include "engine/NameChangeRegistry.h"
#include "engine/Parameter.h"
#include "engine/ParameterPool.h"
#include "engine/ParameterSource.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

/// The item data of every parameter item in both trees.
class ParameterTreeItemData : public wxTreeItemData {
public:
    // Module, group and root items carry no such data, so parameterOf returns null for them and
    // only parameter leaves can be linked.
    explicit ParameterTreeItemData(Parameter* parameter) : parameter_(parameter) {}
    Parameter* parameter() const { return parameter_; }

private:
    Parameter* parameter_;  // not owned
};

/// Hears renames for the window while it exists.
class NameChangeSupport : public NameChangeListener {
public:
    // Registers on construction. The window creates this helper last, after its trees are filled,
    // so a rename can only reach trees that already exist.
    explicit NameChangeSupport(ParameterPoolGUI& window) : window_(window) {
        NameChangeRegistry::instance().addListener(this);
    }
    ~NameChangeSupport() override {
        // Asks existingInstance, not instance, and removes itself only when that returns a
        // registry.
        if (NameChangeRegistry* registry = NameChangeRegistry::existingInstance()) registry->removeListener(this);
    }
    // Only renames of parameter sources (modules and groups) reach the window; other named objects
    // and the old name are ignored.
    void nameChanged(NamedObject* object, const std::string&, const std::string& newName) override {
        if (auto* source = dynamic_cast<ParameterSource*>(object)) window_.sourceRenamed(*source, newName);
    }

private:
    ParameterPoolGUI& window_;
};

// Both the title and the text go through tr.
void tellUser(const std::string& text) { UserNotifier::information(tr("Message"), tr(text)); }

// Searches only the direct children of parent. That is enough because addToTree appends each
// parameter straight under its owner's item. Returns an invalid id when nothing matches, which
// callers test with IsOk.
wxTreeItemId findParameterItem(const wxTreeCtrl& tree, const wxTreeItemId& parent, const Parameter* parameter) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(parent, cookie); child.IsOk();
         child = tree.GetNextChild(parent, cookie)) {
        if (ParameterPoolGUI::parameterOf(tree, child) == parameter) return child;
    }
    return wxTreeItemId();
}

}  // namespace

// The order matters: placement is restored, the controls are built, the pool gets this window, the
// roots are added, and only then are parameters added. addToTree does nothing while a tree has no
// root.
ParameterPoolGUI::ParameterPoolGUI(wxWindow* parent, long style, Placement placement)
    : wxFrame(parent, wxID_ANY, wx(tr("Parameters")), wxDefaultPosition, wxSize(600, 600), style,
              "ParameterPoolGUI"),
      placement_(std::move(placement)) {
    // Each placement callback is checked before it is called; an empty one is skipped.
    if (placement_.restore) placement_.restore(*this);
    buildControls();
    ParameterPool& pool = ParameterPool::instance();
    // The destructor clears this again, but only while the pool still exists.
    pool.setGui(this);
    const wxTreeItemId sourceRoot = sourceTree_->AddRoot(wx(tr("Source Parameters")));
    const wxTreeItemId targetRoot = targetTree_->AddRoot(wx(tr("Target Parameters")));
    std::vector<Parameter*> parameters;
    // Every parameter the pool holds at this point is listed in both trees.
    pool.getParameters(parameters);
    for (Parameter* parameter : parameters) addParameter(parameter);
    sourceTree_->Expand(sourceRoot);
    targetTree_->Expand(targetRoot);
    nameChanges_ = std::make_unique<NameChangeSupport>(*this);
}

ParameterPoolGUI::~ParameterPoolGUI() {
    // Placement is saved first, while the frame still has its size and position. Then the rename
    // listener goes, so that no rename reaches a half-destroyed window.
    if (placement_.save) placement_.save(*this);
    nameChanges_.reset();
    if (ParameterPool* pool = ParameterPool::existingInstance()) pool->setGui(nullptr);
}

void ParameterPoolGUI::buildControls() {
    notebook_ = new wxNotebook(this, wxID_ANY, wxPoint(0, 0), wxSize(500, 500), wxNO_FULL_REPAINT_ON_RESIZE,
                               "ParameterNotebook");
    // One column whose only cell grows in both directions, so the notebook takes all the space the
    // sizer measures.
    auto* frameSizer = new wxFlexGridSizer(1, 0, 0);
    frameSizer->AddGrowableCol(0);
    frameSizer->AddGrowableRow(0);
    frameSizer->Add(notebook_, 0, wxEXPAND);

    auto* page = new wxPanel(notebook_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* pageSizer = new wxFlexGridSizer(1, 0, 0);
    pageSizer->AddGrowableCol(0);
    pageSizer->AddGrowableRow(0);
    // Row 0 (the two trees) and row 3 (the link list) share the extra height. Row 1 is the Link
    // button, row 2 the line, row 4 the Unlink button.
    pageSizer->AddGrowableRow(3);

    // Two columns: the labels sit in row 0 and the trees in row 1, which is the only row that
    // grows.
    auto* trees = new wxFlexGridSizer(2, 0, 0);
    trees->AddGrowableCol(0);
    trees->AddGrowableCol(1);
    trees->AddGrowableRow(1);
    trees->Add(new wxStaticText(page, idLink, wx(tr("Source"))), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    trees->Add(new wxStaticText(page, idLink, wx(tr("Target"))), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    const long treeStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxSUNKEN_BORDER;
    sourceTree_ = new wxTreeCtrl(page, idSourceTree, wxDefaultPosition, wxDefaultSize, treeStyle);
    targetTree_ = new wxTreeCtrl(page, idTargetTree, wxDefaultPosition, wxDefaultSize, treeStyle);
    trees->Add(sourceTree_, 0, wxEXPAND | wxALL, 5);
    trees->Add(targetTree_, 0, wxEXPAND | wxALL, 5);
    pageSizer->Add(trees, 0, wxEXPAND);

    auto* link = new wxButton(page, idLink, wx(tr("&Link")), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    pageSizer->Add(link, 0, wxALIGN_CENTER | wxALL, 5);
    pageSizer->Add(new wxStaticLine(page, 10001, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
                   wxEXPAND | wxALL, 5);
    list_ = new wxListCtrl(page, idList, wxDefaultPosition, wxDefaultSize,
                           wxLC_REPORT | wxLC_SINGLE_SEL | wxSUNKEN_BORDER);
    list_->InsertColumn(0, wx(tr("Source")), wxLIST_FORMAT_LEFT, 250);
    list_->InsertColumn(1, wx(tr("Target")), wxLIST_FORMAT_LEFT, 250);
    pageSizer->Add(list_, 0, wxEXPAND | wxALL, 5);
    unlink_ = new wxButton(page, idUnlink, wx(tr("&Unlink")), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    // Starts greyed: addLinkItem enables it, and each removal path greys it again once the list is
    // empty.
    unlink_->Disable();
    pageSizer->Add(unlink_, 0, wxALIGN_CENTER | wxALL, 5);
    page->SetSizer(pageSizer);
    notebook_->AddPage(page, wx(tr("Linking")), false);

    // The sizer sizes the frame to its content (at least the notebook's first size); the notebook
    // fills the client area by itself.
    wxSize content = notebook_->GetBestSize();
    // Raises each dimension to at least 500, so a best size of 420x610 becomes 500x610.
    content.IncTo(wxSize(500, 500));
    notebook_->SetMinSize(content);
    frameSizer->Fit(this);
    frameSizer->SetSizeHints(this);
    // The sizer is used only to fit the frame and set its size hints. It is never attached to the
    // frame, so it is deleted here.
    delete frameSizer;
    // Lay the page out now, so that its lists meet the first show at their real size.
    Layout();
    // The page is sized to the notebook's client area by hand, so its own Layout has real
    // dimensions to work with.
    page->SetSize(notebook_->GetClientSize());
    page->Layout();

    link->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onLink(); });
    unlink_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onUnlink(); });
    list_->Bind(wxEVT_LIST_KEY_DOWN, [this](wxListEvent& event) {
        // The list's key event is turned into a plain key event that carries only the key code, so
        // onListKeyDown can be called without a list event.
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = event.GetKeyCode();
        onListKeyDown(key);
    });
}

// ---------------------------------------------------------------------------
// Trees

Parameter* ParameterPoolGUI::parameterOf(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    // Gives null for an invalid id and for any item whose data is not a ParameterTreeItemData.
    if (!item.IsOk()) return nullptr;
    auto* data = dynamic_cast<ParameterTreeItemData*>(tree.GetItemData(item));
    return data ? data->parameter() : nullptr;
}

wxTreeItemId ParameterPoolGUI::moduleItem(const wxTreeCtrl& tree, const std::string& uniqueId) const {
    // The map is chosen by the tree's address; any tree other than sourceTree_ is looked up in the
    // target map.
    const ItemMap& items = &tree == sourceTree_ ? sourceItems_ : targetItems_;
    auto found = items.find(uniqueId);
    return found == items.end() ? wxTreeItemId() : found->second;
}

// Returns the owner's item, creating it on first use and memoising it by owner id. A module whose
// group has a parent group is placed under that group's item, which is built by the same call. A
// module whose group has no parent group, or that has no group, goes straight under the root.
wxTreeItemId ParameterPoolGUI::ownerItem(wxTreeCtrl& tree, ItemMap& items, ParameterSource* owner) {
    auto found = items.find(owner->getId());
    if (found != items.end()) return found->second;
    wxTreeItemId parent = tree.GetRootItem();
    if (auto* module = dynamic_cast<Gizmol*>(owner)) {
        GizmolGroup* group = module->getParentGroup();
        if (group && group->getParentGroup()) parent = ownerItem(tree, items, group);
    }
    wxTreeItemId item = tree.AppendItem(parent, wx(owner->getName()));
    // Group items are shown in italics to set them apart from modules.
    if (dynamic_cast<GizmolGroup*>(owner)) {
        wxFont font = tree.GetFont();
        font.SetStyle(wxFONTSTYLE_ITALIC);
        tree.SetItemFont(item, font);
    }
    items[owner->getId()] = item;
    return item;
}

void ParameterPoolGUI::addToTree(wxTreeCtrl& tree, ItemMap& items, Parameter* parameter) {
    ParameterSource* owner = parameter->getOwner();
    // A parameter without an owner is not listed, and nothing is added while the tree has no root.
    if (!owner || !tree.GetRootItem().IsOk()) return;
    wxTreeItemId parent = ownerItem(tree, items, owner);
    // The tree control deletes this item data together with the item.
    tree.AppendItem(parent, wx(parameter->getName()), -1, -1, new ParameterTreeItemData(parameter));
    tree.Expand(tree.GetRootItem());
    tree.Refresh();
}

void ParameterPoolGUI::addParameter(Parameter* parameter) {
    if (!parameter) return;
    addToTree(*sourceTree_, sourceItems_, parameter);
    addToTree(*targetTree_, targetItems_, parameter);
}

// Only the parameter's leaf goes; its owner's item stays, even when it is left empty. With
// KeepLinkRows::No the parameter's link rows go too.
void ParameterPoolGUI::removeFromTrees(Parameter* parameter, KeepLinkRows keep) {
    ParameterSource* owner = parameter ? parameter->getOwner() : nullptr;
    if (!owner) return;
    for (auto [tree, items] : {std::pair{sourceTree_, &sourceItems_}, std::pair{targetTree_, &targetItems_}}) {
        auto found = items->find(owner->getId());
        if (found == items->end()) continue;
        wxTreeItemId item = findParameterItem(*tree, found->second, parameter);
        if (item.IsOk()) tree->Delete(item);
    }
    if (keep == KeepLinkRows::No) removeRowsOf(parameter);
}

void ParameterPoolGUI::removeParameter(Parameter* parameter, KeepLinkRows keep) { removeFromTrees(parameter, keep); }

// Removes the source's parameters, its items in both trees (with everything under them) and,
// unless rows are kept, every link row touching it. Groups recurse into children that the pool no
// longer holds.
void ParameterPoolGUI::removeSource(ParameterSource& source, KeepLinkRows keep) {
    // A module of the group that the pool still holds (the group alone left
    // it, as when its exports are replaced) keeps its rows and comes back
    // into the trees below; the others go with the group.
    const ParameterPool* pool = ParameterPool::existingInstance();
    if (auto* group = dynamic_cast<GizmolGroup*>(&source)) {
        for (const std::string& id : group->getChildIds()) {
            Gizmol* child = group->getChild(id);
            if (!child) continue;
            std::vector<Parameter*> childParameters;
            child->getParameters(childParameters);
            // A child counts as held when any one of its parameters is still in the pool.
            const bool held = pool && std::any_of(childParameters.begin(), childParameters.end(),
                                                   [pool](Parameter* p) { return pool->contains(p); });
            if (!held) removeSource(*child, keep);
        }
    }
    std::vector<Parameter*> parameters;
    source.getParameters(parameters);
    for (Parameter* parameter : parameters) removeFromTrees(parameter, keep);
    // Rows of parameters no longer listed by the source (taken out before) go too.
    if (keep == KeepLinkRows::No) {
        // Walks backwards so that deleting a row never shifts a row that has not been visited yet.
        for (long row = list_->GetItemCount() - 1; row >= 0; --row) {
            auto found = linkRows_.find(static_cast<std::uint32_t>(list_->GetItemData(row)));
            if (found == linkRows_.end()) continue;
            if (found->second.first->getOwner() == &source || found->second.second->getOwner() == &source)
                deleteRow(row);
        }
    }
    bool dropped = false;
    for (auto [tree, items] : {std::pair{sourceTree_, &sourceItems_}, std::pair{targetTree_, &targetItems_}}) {
        auto found = items->find(source.getId());
        if (found == items->end()) continue;
        // Forget every item that goes with the source's item, then delete them.
        const wxTreeItemId gone = found->second;
        // Erases every map entry whose item is the source's item or lies beneath it, found by
        // walking up the parent chain. This keeps the map free of ids that Delete is about to
        // invalidate.
        for (auto entry = items->begin(); entry != items->end();) {
            bool under = false;
            for (wxTreeItemId item = entry->second; item.IsOk(); item = tree->GetItemParent(item))
                if (item == gone) under = true;
            if (under) {
                entry = items->erase(entry);
                dropped = true;
            } else {
                ++entry;
            }
        }
        // Deleting the item deletes its whole subtree, including any held modules nested under a
        // group.
        tree->Delete(gone);
    }
    // Held modules lost their items along with the group. Any registered parameter whose owner no
    // longer has an item in the source tree is therefore added again, and ownerItem rebuilds the
    // owner items it needs.
    if (dropped && pool) {
        std::vector<Parameter*> registered;
        pool->getParameters(registered);
        std::vector<Parameter*> back;
        for (Parameter* parameter : registered) {
            ParameterSource* owner = parameter->getOwner();
            if (owner && owner != &source && !sourceItems_.count(owner->getId())) back.push_back(parameter);
        }
        for (Parameter* parameter : back) addParameter(parameter);
    }
    if (list_->GetItemCount() == 0) unlink_->Disable();
}

// Empties the list, the row map, both trees and both item maps, then gives each tree a fresh root.
// nextKey_ keeps counting, so a new row never reuses an old key.
void ParameterPoolGUI::clearAll() {
    list_->DeleteAllItems();
    linkRows_.clear();
    unlink_->Disable();
    for (auto [tree, items] : {std::pair{sourceTree_, &sourceItems_}, std::pair{targetTree_, &targetItems_}}) {
        tree->DeleteAllItems();
        items->clear();
        tree->AddRoot(wx(tr("Parameters")));
    }
}

// ---------------------------------------------------------------------------
// Link rows

std::string ParameterPoolGUI::rowText(const Parameter& parameter) {
    // Gives "Mixer [Gain]", or " [Gain]" when the parameter has no owner.
    const ParameterSource* owner = parameter.getOwner();
    return (owner ? owner->getName() : std::string()) + " [" + parameter.getName() + "]";
}

void ParameterPoolGUI::addLinkItem(Parameter* source, Parameter* target) {
    if (!source || !target) return;
    const long row = list_->InsertItem(list_->GetItemCount(), wx(rowText(*source)));
    list_->SetItem(row, 1, wx(rowText(*target)));
    // The row stores a key rather than its index, because indices shift when earlier rows are
    // deleted. The key maps to the source and target pair in linkRows_.
    const std::uint32_t key = nextKey_++;
    list_->SetItemData(row, static_cast<long>(key));
    linkRows_[key] = {source, target};
    unlink_->Enable();
}

// Every row holding exactly this pair goes, duplicates included, scanning backwards for the same
// reason as in removeSource.
bool ParameterPoolGUI::removeLinkItem(Parameter* source, Parameter* target) {
    for (long row = list_->GetItemCount() - 1; row >= 0; --row) {
        auto found = linkRows_.find(static_cast<std::uint32_t>(list_->GetItemData(row)));
        if (found != linkRows_.end() && found->second.first == source && found->second.second == target)
            deleteRow(row);
    }
    if (list_->GetItemCount() == 0) unlink_->Disable();
    return true;
}

void ParameterPoolGUI::removeRowsOf(Parameter* parameter) {
    for (long row = list_->GetItemCount() - 1; row >= 0; --row) {
        auto found = linkRows_.find(static_cast<std::uint32_t>(list_->GetItemData(row)));
        if (found != linkRows_.end() && (found->second.first == parameter || found->second.second == parameter))
            deleteRow(row);
    }
    if (list_->GetItemCount() == 0) unlink_->Disable();
}

void ParameterPoolGUI::deleteRow(long row) {
    // The map entry is erased first, because its key is read from the row that is about to be
    // deleted.
    linkRows_.erase(static_cast<std::uint32_t>(list_->GetItemData(row)));
    list_->DeleteItem(row);
}

long ParameterPoolGUI::selectedRow() const {
    // Returns the first selected row, or -1 when none is selected. The list allows at most one
    // selection.
    return list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void ParameterPoolGUI::rewriteRow(long row) {
    auto found = linkRows_.find(static_cast<std::uint32_t>(list_->GetItemData(row)));
    if (found == linkRows_.end()) return;
    list_->SetItem(row, 0, wx(rowText(*found->second.first)));
    list_->SetItem(row, 1, wx(rowText(*found->second.second)));
}

// ---------------------------------------------------------------------------
// Buttons and keys

void ParameterPoolGUI::onLink() {
    const wxTreeItemId from = sourceTree_->GetSelection();
    const wxTreeItemId to = targetTree_->GetSelection();
    // The trees' current roots: clearAll replaces them, and an id kept from an
    // earlier root may name whatever item now lies where that root lay.
    if (!from.IsOk() || from == sourceTree_->GetRootItem()) return tellUser("Please select a source parameter");
    if (!to.IsOk() || to == targetTree_->GetRootItem()) return tellUser("Please select a target parameter");
    Parameter* source = parameterOf(*sourceTree_, from);
    if (!source) return tellUser("Please select a source parameter");
    Parameter* target = parameterOf(*targetTree_, to);
    if (!target) return tellUser("Please select a target parameter");
    // A row is added only when the pool reports that the link was made, so a refused link leaves
    // the list unchanged.
    if (ParameterPool::instance().link(source, target, ParameterPool::Quiet::Yes)) addLinkItem(source, target);
}

void ParameterPoolGUI::onUnlink() {
    const long row = selectedRow();
    if (row < 0) return;
    auto found = linkRows_.find(static_cast<std::uint32_t>(list_->GetItemData(row)));
    if (found == linkRows_.end()) return;
    // The pair is copied because deleteRow erases the map entry it comes from.
    const auto link = found->second;
    // The row is removed after the pool has been asked to unlink, whatever the call returns.
    ParameterPool::instance().unlink(link.first, link.second, ParameterPool::Quiet::Yes);
    deleteRow(row);
    if (list_->GetItemCount() == 0) unlink_->Disable();
}

void ParameterPoolGUI::onListKeyDown(wxKeyEvent& event) {
    // Delete does what the Unlink button does, greying it when the list empties.
    if (event.GetKeyCode() == WXK_DELETE) onUnlink();
}

// ---------------------------------------------------------------------------
// Renames

void ParameterPoolGUI::sourceRenamed(ParameterSource& source, const std::string& newName) {
    // A source is looked up first in the source tree and then in the target tree. Its link rows
    // are rewritten only after both tree items have been renamed.
    auto inSource = sourceItems_.find(source.getId());
    if (inSource == sourceItems_.end()) return;
    sourceTree_->SetItemText(inSource->second, wx(newName));
    auto inTarget = targetItems_.find(source.getId());
    if (inTarget == targetItems_.end()) return;
    targetTree_->SetItemText(inTarget->second, wx(newName));
    // Each row of the renamed source's parameters is rebuilt with rowText, so both columns show
    // the new name.
    for (long row = 0; row < list_->GetItemCount(); ++row) {
        auto found = linkRows_.find(static_cast<std::uint32_t>(list_->GetItemData(row)));
        if (found == linkRows_.end()) continue;
        if (found->second.first->getOwner() == &source || found->second.second->getOwner() == &source)
            rewriteRow(row);
    }
}

}  // namespace sarnox
