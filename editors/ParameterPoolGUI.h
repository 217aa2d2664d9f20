// The parameter-link window: the pool's parameters in a Source and a Target tree, and the list of links.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <wx/frame.h>
#include <wx/treectrl.h>

#include "engine/ParameterPoolObserver.h"

class wxButton;
class wxKeyEvent;
class wxListCtrl;
class wxNotebook;

namespace sarnox {

class NameChangeListener;
class NamedObject;
class Parameter;
class ParameterSource;

/// The tool frame "Parameters" (window name "ParameterPoolGUI") in which the
/// user links module parameters. It shows every parameter registered in the
/// ParameterPool twice, in a Source and a Target tree (modules by group,
/// groups in italics), and lists the pool's links as rows
/// "<module name> [<parameter name>]". The pool keeps it current through
/// ParameterPoolObserver; renames reach it through the NameChangeRegistry.
/// Its buttons make and remove links through the pool.
///
/// It attaches itself to the pool for its whole life and detaches when it
/// goes. The shell makes it hidden and gives it its close handler (a close
/// box hides it). GUI thread only.
class ParameterPoolGUI : public wxFrame, public ParameterPoolObserver {
public:
    /// Window ids of the controls.
    enum : int {
        idLink = 10000,
        idList = 10200,
        idSourceTree = 10300,
        idTargetTree = 10400,
        idUnlink = 10500,
    };

    /// How the frame's place is restored when built and saved when it goes
    /// (either may be empty: nothing happens).
    struct Placement {
        std::function<void(wxFrame&)> restore;
        std::function<void(wxFrame&)> save;
    };

    /// Builds the hidden frame titled "Parameters" with the frame style given,
    /// restores its place, fits it to its content, attaches it to the pool
    /// (rows for the existing links) and fills both trees with the pool's
    /// parameters.
    ParameterPoolGUI(wxWindow* parent, long style, Placement placement = {});

    /// Saves its place, stops hearing renames and detaches from the pool.
    ~ParameterPoolGUI() override;

    ParameterPoolGUI(const ParameterPoolGUI&) = delete;
    ParameterPoolGUI& operator=(const ParameterPoolGUI&) = delete;

    // ParameterPoolObserver
    void addParameter(Parameter* parameter) override;
    void removeParameter(Parameter* parameter, KeepLinkRows keep) override;
    void removeSource(ParameterSource& source, KeepLinkRows keep) override;
    void clearAll() override;
    void addLinkItem(Parameter* source, Parameter* target) override;
    bool removeLinkItem(Parameter* source, Parameter* target) override;

    /// Link: links the parameter selected in the Source tree to the one
    /// selected in the Target tree through the pool; a missing or non-parameter
    /// selection gets the box "Please select a source parameter" (or target).
    void onLink();
    /// Unlink: removes the selected row's link; the button goes grey when the
    /// list empties.
    void onUnlink();
    /// Delete in the list removes the selected row's link.
    void onListKeyDown(wxKeyEvent& event);

    /// The controls, for the shell and tests.
    wxTreeCtrl& sourceTree() { return *sourceTree_; }
    wxTreeCtrl& targetTree() { return *targetTree_; }
    wxListCtrl& linkList() { return *list_; }
    wxButton& unlinkButton() { return *unlink_; }
    wxNotebook& notebook() { return *notebook_; }

    /// The parameter an item of either tree stands for, or null (roots, modules, groups).
    static Parameter* parameterOf(const wxTreeCtrl& tree, const wxTreeItemId& item);
    /// The item of a module or group in a tree, or an invalid id.
    wxTreeItemId moduleItem(const wxTreeCtrl& tree, const std::string& uniqueId) const;

    /// A link row's column text for the parameter: "<owner name> [<parameter name>]".
    static std::string rowText(const Parameter& parameter);

    /// A module or group was renamed: its items in both trees and the rows of
    /// its parameters follow.
    void sourceRenamed(ParameterSource& source, const std::string& newName);

private:
    using ItemMap = std::map<std::string, wxTreeItemId>;

    void buildControls();
    void addToTree(wxTreeCtrl& tree, ItemMap& items, Parameter* parameter);
    wxTreeItemId ownerItem(wxTreeCtrl& tree, ItemMap& items, ParameterSource* owner);
    void removeFromTrees(Parameter* parameter, KeepLinkRows keep);
    void removeRowsOf(Parameter* parameter);
    void deleteRow(long row);
    long selectedRow() const;
    void rewriteRow(long row);

    wxNotebook* notebook_ = nullptr;
    wxTreeCtrl* sourceTree_ = nullptr;
    wxTreeCtrl* targetTree_ = nullptr;
    wxListCtrl* list_ = nullptr;
    wxButton* unlink_ = nullptr;
    ItemMap sourceItems_;
    ItemMap targetItems_;
    std::map<std::uint32_t, std::pair<Parameter*, Parameter*>> linkRows_;
    std::uint32_t nextKey_ = 0;
    Placement placement_;
    std::unique_ptr<NameChangeListener> nameChanges_;
};

}  // namespace sarnox
