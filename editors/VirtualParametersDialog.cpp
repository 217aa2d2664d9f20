// The exported-parameters dialog.
#include "editors/VirtualParametersDialog.h"

#include "platform/WxText.h"

#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/textdlg.h>

#include "engine/Gizmol.h"
#include "engine/GizmolGroup.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

/// The item data of every parameter item of the tree.
class ParamItemData : public wxTreeItemData {
public:
    // The tree owns this item data and deletes it with its item; only parameter items carry it, so
    // root and module nodes have none.
    explicit ParamItemData(Parameter* parameter) : parameter_(parameter) {}
    Parameter* parameter() const { return parameter_; }

private:
    Parameter* parameter_;  // not owned
};

}  // namespace

// The model is built from the group before build, and the fill calls need tree_ and list_, so
// build must come first.
VirtualParametersDialog::VirtualParametersDialog(wxWindow* parent, GizmolGroup& group)
    : wxDialog(parent, wxID_ANY, wx(tr("Exported group parameters")), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      model_(group) {
    build();
    fillList();
    fillSourceTree();
    Centre(wxBOTH);
}

void VirtualParametersDialog::build() {
    auto* outer = new wxFlexGridSizer(1, 5, 5);
    // Only the first row and column grow, so extra dialog space goes to the tree and list grid
    // rather than to the Ok row.
    outer->AddGrowableCol(0);
    outer->AddGrowableRow(0);
    // Four columns: tree, Add/Remove, export list, then the move, rename and control buttons.
    auto* inner = new wxFlexGridSizer(4, 5, 5);

    tree_ = new wxTreeCtrl(this, idTree, wxDefaultPosition, wxSize(200, 300),
                           wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
    inner->Add(tree_, 0, wxEXPAND | wxALL, 5);
    auto* addBox = new wxBoxSizer(wxVERTICAL);
    for (auto [id, label] : {std::pair{int(idAdd), "&Add"}, std::pair{int(idRemove), "&Remove"}}) {
        auto* button = new wxButton(this, id, wx(tr(label)));
        // Every action button starts disabled; onTreeSelChanged and onListItemSelected enable them
        // once something is selected.
        button->Disable();
        addBox->Add(button);
    }
    inner->Add(addBox, 0, wxALIGN_CENTER_VERTICAL);
    list_ = new wxListCtrl(this, idList, wxDefaultPosition, wxSize(350, 300), wxLC_REPORT | wxLC_SINGLE_SEL);
    list_->InsertColumn(0, wx(tr("Source")), wxLIST_FORMAT_LEFT, 120);
    list_->InsertColumn(1, wx(tr("Parameter")), wxLIST_FORMAT_LEFT, 120);
    list_->InsertColumn(2, wx(tr("GUI Control")), wxLIST_FORMAT_LEFT, 110);
    inner->Add(list_, 0, wxEXPAND | wxALL, 5);
    auto* moveBox = new wxBoxSizer(wxVERTICAL);
    for (auto [id, label] : {std::pair{int(idUp), "&Up"}, std::pair{int(idDown), "&Down"}}) {
        auto* button = new wxButton(this, id, wx(tr(label)));
        button->Disable();
        moveBox->Add(button);
    }
    // A blank gap of 10 by 30 pixels separates Up and Down from Rename and GUI Control.
    moveBox->Add(10, 30);
    for (auto [id, label] : {std::pair{int(idRename), "Re&name"}, std::pair{int(idGuiControl), "&GUI Control"}}) {
        auto* button = new wxButton(this, id, wx(tr(label)));
        button->Disable();
        moveBox->Add(button);
    }
    inner->Add(moveBox, 0, wxALIGN_CENTER_VERTICAL);
    outer->Add(inner, 0, wxEXPAND | wxALL, 5);

    auto* cancel = new wxButton(this, idCancel, wx(tr("Cancel")));
    auto* ok = new wxButton(this, idOk, wx(tr("Ok")));
    // Being the default button, Ok is triggered by Enter.
    ok->SetDefault();
    outer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 1, wxEXPAND);
    auto* okBox = new wxBoxSizer(wxHORIZONTAL);
    okBox->Add(ok);
    okBox->Add(cancel);
    outer->Add(okBox, 1, wxALIGN_CENTER | wxALL, 5);
    SetAutoLayout(true);
    SetSizer(outer);
    // The dialog opens at the minimum size its sizers need.
    outer->Fit(this);

    // The Ok and Cancel ids double as the return codes, so ShowModal returns 5100 or 5101.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onOk(); }, idOk);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onCancel(); }, idCancel);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onAdd(); }, idAdd);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onRemove(); }, idRemove);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onRename(); }, idRename);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onGuiControl(); }, idGuiControl);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onUp(); }, idUp);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onDown(); }, idDown);
    Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) { onListItemSelected(event.GetIndex()); }, idList);
    Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { onListItemDeselected(); }, idList);
    Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { onTreeSelChanged(); }, idTree);
}

// Precondition: id is one of the button ids created in build, because the cast and the dereference
// assume a found wxButton.
wxButton& VirtualParametersDialog::button(int id) { return *static_cast<wxButton*>(FindWindow(id)); }

// Gives null for an invalid item and for the root and module nodes, which have no ParamItemData.
Parameter* VirtualParametersDialog::parameterOf(const wxTreeItemId& item) const {
    if (!item.IsOk()) return nullptr;
    auto* data = dynamic_cast<ParamItemData*>(tree_->GetItemData(item));
    return data ? data->parameter() : nullptr;
}

// The list item must already exist; all three columns are rewritten from the model row with the
// same index.
void VirtualParametersDialog::writeRow(long row) {
    const auto& entry = model_.rows()[static_cast<std::size_t>(row)];
    list_->SetItem(row, 0, wx(model_.sourceName(static_cast<int>(row))));
    list_->SetItem(row, 1, wx(entry.name));
    list_->SetItem(row, 2, wx(ExportedParametersModel::guiControlKindName(static_cast<int>(entry.widget))));
}

// Inserts one item per model row in model order, so list index and model row index stay equal;
// every later handler keeps that.
void VirtualParametersDialog::fillList() {
    for (std::size_t row = 0; row < model_.rows().size(); ++row) {
        list_->InsertItem(static_cast<long>(row), wxString());
        writeRow(static_cast<long>(row));
    }
}

// Each module node is remembered in moduleNodes_ so onRemove can offer a removed parameter under
// it again.
void VirtualParametersDialog::fillSourceTree() {
    const wxTreeItemId root = tree_->AddRoot(wx(model_.group().getName()));
    for (const auto& offer : model_.offers()) {
        const wxTreeItemId node = tree_->AppendItem(root, wx(offer.module->getName()));
        moduleNodes_[offer.module] = node;
        for (Parameter* parameter : offer.parameters)
            tree_->AppendItem(node, wx(parameter->getName()), -1, -1, new ParamItemData(parameter));
        tree_->Expand(node);
    }
    tree_->Expand(root);
}

// Gives -1 when nothing is selected; the list allows one selection only.
long VirtualParametersDialog::selectedRow() const {
    return list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// The group changes only here, through apply; Cancel leaves it as it was, however the model was
// edited.
void VirtualParametersDialog::onOk() {
    model_.apply();
    if (IsModal()) EndModal(idOk);
    else SetReturnCode(idOk);
}

void VirtualParametersDialog::onCancel() {
    if (IsModal()) EndModal(idCancel);
    else SetReturnCode(idCancel);
}

// The list item is inserted at the index add returns, keeping list and model aligned; removing the
// tree item stops the parameter from being added twice, and Add is disabled because its item is
// gone.
void VirtualParametersDialog::onAdd() {
    const wxTreeItemId item = tree_->GetSelection();
    Parameter* parameter = parameterOf(item);
    if (!parameter) return;
    const int row = model_.add(parameter);
    list_->InsertItem(row, wxString());
    writeRow(row);
    tree_->Delete(item);
    button(idAdd).Disable();
}

void VirtualParametersDialog::onRemove() {
    const long row = selectedRow();
    if (row < 0) return;
    // The target is read before remove, because after remove the row no longer exists.
    Parameter* target = model_.rows()[static_cast<std::size_t>(row)].target;
    model_.remove(static_cast<int>(row));
    list_->DeleteItem(row);
    // The deleted row's selection is gone, so the buttons acting on a row are disabled.
    onListItemDeselected();
    // The target is offered again, at the end of its module's node.
    auto* module = dynamic_cast<Gizmol*>(target->getOwner());
    auto node = moduleNodes_.find(module);
    if (node != moduleNodes_.end())
        tree_->AppendItem(node->second, wx(target->getName()), -1, -1, new ParamItemData(target));
}

void VirtualParametersDialog::renameRow(long row, const std::string& name) {
    // Rows outside the list are ignored; any name, even an empty one, goes to the model.
    if (row < 0 || row >= list_->GetItemCount()) return;
    model_.rename(static_cast<int>(row), name);
    writeRow(row);
}

void VirtualParametersDialog::onRename() {
    const long row = selectedRow();
    if (row < 0) return;
    wxTextEntryDialog ask(this, wx(tr("New name :")), wx(tr("Rename")),
                          wx(model_.rows()[static_cast<std::size_t>(row)].name), wxOK | wxCANCEL);
    if (ask.ShowModal() == wxID_OK) renameRow(row, ask.GetValue().utf8_string());
}

void VirtualParametersDialog::setRowControl(long row, int kind) {
    // Only kinds 0 to 3 are taken, the four names onGuiControl offers; anything else is ignored.
    if (row < 0 || row >= list_->GetItemCount() || kind < 0 || kind > 3) return;
    model_.setWidget(static_cast<int>(row), static_cast<ParameterWidget>(kind));
    writeRow(row);
}

void VirtualParametersDialog::onGuiControl() {
    const long row = selectedRow();
    if (row < 0) return;
    wxArrayString choices;
    // Choices are listed in kind order, so the chosen index is the kind itself.
    for (int kind = 0; kind <= 3; ++kind) choices.Add(wx(ExportedParametersModel::guiControlKindName(kind)));
    wxSingleChoiceDialog ask(this, wx(tr("Select GUI Control for ") + model_.rows()[static_cast<std::size_t>(row)].name),
                             wx(tr("GUI Control Selection")), choices);
    ask.SetSize(200, 150);
    ask.Centre();
    if (ask.ShowModal() == wxID_OK) setRowControl(row, ask.GetSelection());
}

// When moveUp refuses, the list stays as it is; otherwise the entries at row and row - 1 have
// swapped, e.g. moving row 2 rewrites rows 2 and 1, while the list selection stays on index 2.
void VirtualParametersDialog::onUp() {
    const long row = selectedRow();
    if (row < 0 || !model_.moveUp(static_cast<int>(row))) return;
    writeRow(row);
    writeRow(row - 1);
}

void VirtualParametersDialog::onDown() {
    const long row = selectedRow();
    if (row < 0 || !model_.moveDown(static_cast<int>(row))) return;
    writeRow(row);
    writeRow(row + 1);
}

void VirtualParametersDialog::onListItemSelected(long row) {
    if (row < 0 || row >= list_->GetItemCount()) return;
    // Up is off for the first row and Down for the last, e.g. with three rows, selecting row 2
    // enables only Up; the model decides whether GUI Control is offered.
    button(idUp).Enable(row != 0);
    button(idDown).Enable(row != list_->GetItemCount() - 1);
    button(idRename).Enable();
    button(idRemove).Enable();
    button(idGuiControl).Enable(model_.canChooseGuiControl(static_cast<int>(row)));
}

void VirtualParametersDialog::onListItemDeselected() {
    // Add is left alone because it depends on the tree selection, not the list.
    for (int id : {int(idUp), int(idDown), int(idRename), int(idGuiControl), int(idRemove)}) button(id).Disable();
}

// Add is enabled only while a parameter item, not the root or a module node, is selected.
void VirtualParametersDialog::onTreeSelChanged() { button(idAdd).Enable(parameterOf(tree_->GetSelection()) != nullptr); }

}  // namespace sarnox
