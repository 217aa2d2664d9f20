// The palette window.
#include "app/GizmolsTree.h"

#include "platform/WxText.h"

#include <set>

#include <wx/dnd.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

#include "app/GizmolApp.h"
#include "app/HideOnClose.h"
#include "app/WindowGeometry.h"
#include "engine/GuiIdleGenerator.h"
#include "factory/Factory.h"
#include "factory/UsageHistory.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

/// What a tree item stands for: a type (leaf) or a folder path.
class PaletteItemData : public wxTreeItemData {
public:
    // Attached to every item below the root; the tree control deletes it with its item.
    // rebuildTree reads path to remember open folders, and dragTextOf reads typeId.
    PaletteItemData(std::string typeId, std::string path) : typeId(std::move(typeId)), path(std::move(path)) {}
    std::string typeId;
    std::string path;
};

}  // namespace

GizmolsTree::GizmolsTree(wxWindow* parent, const std::string& title, const wxPoint& position, const wxSize& size,
                         long style, const std::string& name)
    : wxFrame(parent, wxID_ANY, wx(tr(title)), position, size, style | GizmolApp::getFrameStyle(), wx(name)) {
    // buildUi comes first because loadHistory fills the list and rebuildTree fills the tree. The
    // catalog is copied and the tree built once before the palette registers as a listener, so
    // later catalog changes only mark the tree stale for the next idle tick.
    buildUi();
    WindowGeometry::restore(*this);
    loadHistory();
    for (const CatalogRecord& record : Factory::instance().allRecords()) catalog_.add(record);
    rebuildTree();
    Factory::instance().addListener(this);
    GuiIdleGenerator::instance().addListener(this);
    closeByHiding(*this);
}

GizmolsTree::~GizmolsTree() {
    // Unregisters from both broadcasts before the tree is emptied, so no idle tick or catalog
    // notification reaches a palette being torn down; the factory is only touched when
    // existingInstance returns one.
    GuiIdleGenerator::instance().removeListener(this);
    if (Factory* factory = Factory::existingInstance()) factory->removeListener(this);
    tree_->DeleteAllItems();
    WindowGeometry::save(*this);
}

void GizmolsTree::buildUi() {
    notebook_ = new wxNotebook(this, wxID_ANY, wxPoint(0, 0), wxSize(250, 400), 0, "notebook");
    tree_ = new wxTreeCtrl(notebook_, idTree, wxDefaultPosition, wxDefaultSize,
                           wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxSUNKEN_BORDER, wxDefaultValidator, "wxTreeCtrl");
    list_ = new wxListCtrl(notebook_, idList, wxDefaultPosition, wxDefaultSize,
                           wxLC_REPORT | wxLC_SINGLE_SEL | wxSUNKEN_BORDER, wxDefaultValidator, "wxListCtrl");
    list_->InsertColumn(0, wx(tr("Gizmol")), wxLIST_FORMAT_LEFT, 190);
    list_->InsertColumn(1, "#", wxLIST_FORMAT_LEFT, 40);
    notebook_->AddPage(tree_, wx(tr("Gizmols")));
    notebook_->AddPage(list_, wx(tr("History")));

    // Single-column flex sizers whose row 0 and column 0 grow, so the notebook (started at 250 x
    // 400) follows every resize of the frame.
    auto* outer = new wxFlexGridSizer(1, 0, 0);
    outer->AddGrowableRow(0);
    outer->AddGrowableCol(0);
    auto* inner = new wxFlexGridSizer(1, 0, 0);
    inner->AddGrowableRow(0);
    inner->AddGrowableCol(0);
    inner->Add(notebook_, 0, wxGROW | wxALIGN_CENTER_VERTICAL, 0);
    outer->Add(inner, 0, wxGROW | wxALIGN_CENTER_VERTICAL, 0);
    SetSizer(outer);
    SetAutoLayout(true);

    tree_->Bind(wxEVT_TREE_BEGIN_DRAG, &GizmolsTree::onTreeBeginDrag, this);
    list_->Bind(wxEVT_LIST_BEGIN_DRAG, &GizmolsTree::onListBeginDrag, this);
}

// ---- Tree ----

void GizmolsTree::entriesAdded(const std::vector<CatalogRecord>& records) {
    // add returns true only when the catalog changed, so duplicates cost nothing; a burst of
    // calls, say three notifications of one rescan, only sets the flag, and the tree is built once
    // at the next idle tick.
    for (const CatalogRecord& record : records)
        if (catalog_.add(record)) treeStale_ = true;
}

void GizmolsTree::entriesRemoved(const std::vector<CatalogRecord>& records) {
    for (const CatalogRecord& record : records)
        if (catalog_.remove(record)) treeStale_ = true;
}

void GizmolsTree::onGuiIdle() {
    if (treeStale_) rebuildTree();
}

void GizmolsTree::rebuildTree() {
    treeStale_ = false;
    ++treeBuilds_;
    // The folders the user opened stay open
    std::set<std::string> open;
    // Collects the paths of the expanded folders before everything is deleted; on the first build
    // the tree is empty, there is no valid root, and the walk is skipped.
    const bool first = tree_->IsEmpty();
    std::vector<wxTreeItemId> pending;
    if (!first) pending.push_back(tree_->GetRootItem());
    while (!pending.empty()) {
        const wxTreeItemId item = pending.back();
        pending.pop_back();
        // The root carries no item data; items with an empty path are not remembered.
        if (auto* data = static_cast<PaletteItemData*>(tree_->GetItemData(item)))
            if (!data->path.empty() && tree_->IsExpanded(item)) open.insert(data->path);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree_->GetFirstChild(item, cookie); child.IsOk();
             child = tree_->GetNextChild(item, cookie))
            pending.push_back(child);
    }

    wxFont italic = tree_->GetFont();
    italic.SetStyle(wxFONTSTYLE_ITALIC);
    // Freeze and Thaw keep the control from redrawing after each of the many appends.
    tree_->Freeze();
    tree_->DeleteAllItems();
    const CatalogTree::Item shown = catalog_.snapshot();
    const wxTreeItemId root = tree_->AddRoot(wx(tr(shown.text)));
    struct Step {
        const CatalogTree::Item* item;
        wxTreeItemId id;
    };
    std::vector<Step> steps{{&shown, root}};
    std::vector<wxTreeItemId> toOpen;
    // Depth-first with an explicit stack: each popped step appends all its children in catalog
    // order, so siblings keep their order even though folders are filled last in, first out.
    while (!steps.empty()) {
        const Step step = steps.back();
        steps.pop_back();
        for (const CatalogTree::Item& child : step.item->children) {
            const wxTreeItemId id = tree_->AppendItem(step.id, wx(child.text), -1, -1,
                                                      new PaletteItemData(child.typeId, child.path));
            if (child.italic) tree_->SetItemFont(id, italic);
            if (!child.isLeaf()) {
                steps.push_back({&child, id});
                // Expanding waits until every item exists, since a folder's children are only
                // appended when its step is popped later.
                if (open.count(child.path)) toOpen.push_back(id);
            }
        }
    }
    tree_->Expand(root);
    for (const wxTreeItemId& id : toOpen) tree_->Expand(id);
    tree_->Thaw();
}

std::string GizmolsTree::dragTextOf(const wxTreeItemId& item) const {
    // The root and folders have children and return empty, so they start no drag; an item without
    // data returns empty too.
    if (!item.IsOk() || tree_->ItemHasChildren(item)) return std::string();
    auto* data = static_cast<PaletteItemData*>(tree_->GetItemData(item));
    return data ? data->typeId : std::string();
}

void GizmolsTree::onTreeBeginDrag(wxTreeEvent& event) {
    const std::string typeId = dragTextOf(event.GetItem());
    if (!typeId.empty()) startDrag(typeId);
}

// ---- History ----

void GizmolsTree::loadHistory() {
    const Factory& factory = Factory::instance();
    for (const auto& [typeId, count] : UsageHistory::all()) {
        CatalogRecord record;
        if (!factory.recordFor(typeId, record)) continue;  // kept in the configuration, not shown
        history_.set(typeId, record.displayName, count);
    }
    showHistory();
}

void GizmolsTree::addToHistory(const std::string& typeId) {
    // The empty id is the reset signal and all rows go. A type unknown to the factory shows its id
    // as label, and the count is always read back from UsageHistory, so the row shows the stored
    // count.
    if (typeId.empty()) {
        history_.reset();
    } else {
        CatalogRecord record;
        const std::string label = Factory::instance().recordFor(typeId, record) ? record.displayName : typeId;
        history_.set(typeId, label, UsageHistory::count(typeId));
    }
    showHistory();
}

void GizmolsTree::showHistory() {
    list_->Freeze();
    list_->DeleteAllItems();
    long index = 0;
    // Rows are inserted at 0, 1, 2, ... in history_.rows() order, which dragTextOfRow relies on to
    // map a list index back to a type; each item's data holds its count.
    for (const UsageHistoryList::Row& row : history_.rows()) {
        const long item = list_->InsertItem(index++, wx(row.label));
        list_->SetItem(item, 1, wxString::Format("%ld", row.count));
        list_->SetItemData(item, row.count);
    }
    list_->Thaw();
}

std::string GizmolsTree::dragTextOfRow(long row) const {
    const auto& rows = history_.rows();
    // A drag with no row gives index -1; with two rows, index 2 also returns empty.
    if (row < 0 || row >= static_cast<long>(rows.size())) return std::string();
    return rows[static_cast<std::size_t>(row)].typeId;
}

void GizmolsTree::onListBeginDrag(wxListEvent& event) {
    const std::string typeId = dragTextOfRow(event.GetIndex());
    if (!typeId.empty()) startDrag(typeId);
}

void GizmolsTree::startDrag(const std::string& typeId) {
    wxTextDataObject data(wx(typeId));
    wxDropSource source(data, this);
    // Runs the drag until the drop; the target receives the type id as plain text.
    source.DoDragDrop(wxDrag_AllowMove);
}

}  // namespace sarnox
