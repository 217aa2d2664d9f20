// The dialog "Exported group parameters": which parameters of a group's modules the group exports.
#pragma once

#include <map>

#include <wx/dialog.h>
#include <wx/treectrl.h>

#include "editors/ExportedParametersModel.h"

class wxButton;
class wxListCtrl;
class wxListEvent;

namespace sarnox {

class GizmolGroup;

/// A modal dialog over an ExportedParametersModel: a tree of the parameters
/// the group's modules offer, the list of exports (Source, Parameter, GUI
/// Control), and buttons to add, remove, rename, choose the control kind and
/// reorder. Ok (5100) applies the list to the group; Cancel (5101) drops it,
/// changing nothing. The caller makes it on the stack and runs ShowModal.
/// GUI thread only.
class VirtualParametersDialog : public wxDialog {
public:
    enum : int {
        idList = 10000,
        idTree = 10001,
        idAdd = 10002,
        idUp = 10003,
        idDown = 10004,
        idRemove = 10005,
        idRename = 10006,
        idGuiControl = 10007,
        idOk = 5100,
        idCancel = 5101,
    };

    VirtualParametersDialog(wxWindow* parent, GizmolGroup& group);

    void onOk();
    void onCancel();
    void onAdd();
    void onRemove();
    /// Asks for the new name ("New name :", "Rename"); also an empty text is taken.
    void onRename();
    /// Asks for one of "No GUI", "Slider", "Checkbox", "Choice".
    void onGuiControl();
    void onUp();
    void onDown();
    void onListItemSelected(long row);
    void onListItemDeselected();
    void onTreeSelChanged();

    /// Renames the row as onRename does after the user typed the name.
    void renameRow(long row, const std::string& name);
    /// Sets the row's control kind as onGuiControl does after the user chose it.
    void setRowControl(long row, int kind);

    const ExportedParametersModel& model() const { return model_; }
    wxTreeCtrl& tree() { return *tree_; }
    wxListCtrl& list() { return *list_; }
    wxButton& button(int id);
    /// The parameter a tree item offers, or null.
    Parameter* parameterOf(const wxTreeItemId& item) const;

private:
    void build();
    void fillList();
    void fillSourceTree();
    void writeRow(long row);
    long selectedRow() const;

    ExportedParametersModel model_;
    wxTreeCtrl* tree_ = nullptr;
    wxListCtrl* list_ = nullptr;
    std::map<Gizmol*, wxTreeItemId> moduleNodes_;
};

}  // namespace sarnox
