// The palette window: every creatable module type in folders, and the history of the types the user placed.
#pragma once

#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/treebase.h>

#include "engine/GuiIdleListener.h"
#include "factory/CatalogTree.h"
#include "factory/FactoryListener.h"
#include "factory/UsageHistoryList.h"

class wxListCtrl;
class wxListEvent;
class wxNotebook;
class wxTreeCtrl;
class wxTreeEvent;

namespace sarnox {

/// The tool frame named "Palette". Its notebook holds the page "Gizmols", a
/// tree of the Factory's catalog under "Available Gizmols" (CatalogTree), and
/// the page "History", a list of the placed types with their counts
/// (UsageHistoryList, columns "Gizmol" and "#"). A leaf of the tree or a row of
/// the list drags its type id as plain text onto the patchbay; folders and
/// the root start no drag.
///
/// The palette follows the catalog as a FactoryListener: a burst of
/// notifications (a rescan, a library rebuild) marks the tree stale, and the
/// next GUI idle builds it once, keeping the folders the user opened open.
/// The history is read from "/History" when the palette is made and updated
/// by addToHistory, which the shell calls when a type was placed.
///
/// It uses the shell's frame style, keeps its place under the geometry keys
/// of its name and hides when closed (HideOnClose). GUI thread only.
class GizmolsTree : public wxFrame, public FactoryListener, public GuiIdleListener {
public:
    /// The tree control and the history list.
    enum : int { idTree = 101, idList = 102 };

    /// The frame's style is style combined with GizmolApp::getFrameStyle.
    GizmolsTree(wxWindow* parent, const std::string& title, const wxPoint& position, const wxSize& size, long style,
                const std::string& name);
    ~GizmolsTree() override;

    /// A module of the type was placed and its count stored: its history row
    /// shows the stored count (a new row when there is none). An empty type
    /// id empties the list (the history was reset).
    void addToHistory(const std::string& typeId);

    void entriesAdded(const std::vector<CatalogRecord>& records) override;
    void entriesRemoved(const std::vector<CatalogRecord>& records) override;
    /// Builds the tree when the catalog changed since it was last built.
    void onGuiIdle() override;

    /// The text a drag of the tree item carries (its type id); empty for the
    /// root, folders and items of no type.
    std::string dragTextOf(const wxTreeItemId& item) const;
    /// The text a drag of the history row carries (its type id); empty when there is no such row.
    std::string dragTextOfRow(long row) const;

    wxTreeCtrl* getTree() const { return tree_; }
    wxListCtrl* getHistoryList() const { return list_; }
    wxNotebook* getNotebook() const { return notebook_; }
    const CatalogTree& catalogTree() const { return catalog_; }
    const UsageHistoryList& history() const { return history_; }
    /// Whether the tree waits for the next idle to be built again.
    bool isTreeStale() const { return treeStale_; }
    /// How often the tree was built (tests count bursts with it).
    int treeBuilds() const { return treeBuilds_; }

    // Event handlers (public so that tests can drive them with made events).
    void onTreeBeginDrag(wxTreeEvent& event);
    void onListBeginDrag(wxListEvent& event);

private:
    void buildUi();
    void loadHistory();
    void rebuildTree();
    void showHistory();
    void startDrag(const std::string& typeId);

    wxNotebook* notebook_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
    wxListCtrl* list_ = nullptr;
    CatalogTree catalog_;
    UsageHistoryList history_;
    bool treeStale_ = false;
    int treeBuilds_ = 0;
};

}  // namespace sarnox
