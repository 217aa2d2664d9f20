// The exported-parameters dialog: its tree and list, the buttons following the selections, Ok and Cancel.
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/listctrl.h>

#include "editors/EditorFixture.h"
#include "editors/ExportsTestModules.h"
#include "editors/VirtualParametersDialog.h"
#include "engine/GizmolGUI.h"
#include "engine/ParameterPool.h"

namespace sarnox::test {
namespace {

// These tests build an ExportsLayout, a group with modules named Low and High, and open a
// VirtualParametersDialog on that group. The dialog's tree lists, under the group's root, each
// module and the parameters of that module that are not exported yet. Its list holds one "module |
// name | control" row for each export. The helpers set the wx selection state and then call the
// matching dialog handler explicitly, after which the tests check the rows, the tree, the button
// states and, on Ok or Cancel, the group's exports and the shell's mark count.
class VirtualParametersDialogTest : public EditorFixture {
protected:
    // The pool is emptied before the layout is built, so each test starts with no pooled
    // parameters.
    void SetUp() override {
        EditorFixture::SetUp();
        ParameterPool::release();
        layout_.emplace();
    }
    // Teardown runs in the reverse of SetUp's order: the layout is destroyed before the pool is
    // released.
    void TearDown() override {
        layout_.reset();
        ParameterPool::release();
        EditorFixture::TearDown();
    }

    // Collects the direct children in tree order, using the cookie that wx needs to walk siblings.
    static std::vector<std::string> children(const wxTreeCtrl& tree, const wxTreeItemId& parent) {
        std::vector<std::string> out;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk();
             item = tree.GetNextChild(parent, cookie))
            out.push_back(tree.GetItemText(item).utf8_string());
        return out;
    }
    // Returns the first child with exactly this text, or an invalid id when there is none, so a
    // chained lookup of a missing module yields an invalid item.
    static wxTreeItemId child(const wxTreeCtrl& tree, const wxTreeItemId& parent, const std::string& name) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk();
             item = tree.GetNextChild(parent, cookie))
            if (tree.GetItemText(item).utf8_string() == name) return item;
        return wxTreeItemId();
    }
    static std::vector<std::string> rows(VirtualParametersDialog& dialog) {
        std::vector<std::string> out;
        wxListCtrl& list = dialog.list();
        for (long row = 0; row < list.GetItemCount(); ++row)
            out.push_back(list.GetItemText(row, 0).utf8_string() + " | " + list.GetItemText(row, 1).utf8_string() +
                          " | " + list.GetItemText(row, 2).utf8_string());
        return out;
    }
    // Only sets this row; other rows stay selected unless a test clears them, as the Remove step
    // does.
    static void selectRow(VirtualParametersDialog& dialog, long row) {
        dialog.list().SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        dialog.onListItemSelected(row);
    }
    static void addFromTree(VirtualParametersDialog& dialog, const std::string& module, const std::string& parameter) {
        wxTreeCtrl& tree = dialog.tree();
        const wxTreeItemId item = child(tree, child(tree, tree.GetRootItem(), module), parameter);
        // A gtest ASSERT in a void helper returns only from the helper, so the calling test goes
        // on running.
        ASSERT_TRUE(item.IsOk()) << module << "/" << parameter;
        tree.SelectItem(item);
        dialog.onTreeSelChanged();
        EXPECT_TRUE(dialog.button(VirtualParametersDialog::idAdd).IsEnabled());
        dialog.onAdd();
    }
    // Button states in the fixed order Up, Down, Rename, GuiControl, Remove.
    std::vector<bool> rowButtons(VirtualParametersDialog& dialog) {
        std::vector<bool> out;
        for (int id : {int(VirtualParametersDialog::idUp), int(VirtualParametersDialog::idDown),
                       int(VirtualParametersDialog::idRename), int(VirtualParametersDialog::idGuiControl),
                       int(VirtualParametersDialog::idRemove)})
            out.push_back(dialog.button(id).IsEnabled());
        return out;
    }

    // Kept optional so that SetUp can build it after the pool release and TearDown can destroy it
    // before the next release.
    std::optional<ExportsLayout> layout_;
};

TEST_F(VirtualParametersDialogTest, ListsTheExportsAndOffersTheRestUnderTheGroupsModules) {
    // Gain is exported before the dialog opens, so it appears as a row and is absent from Low's
    // tree node.
    layout_->exportOf(0, layout_->low->gain(), "Level", ParameterWidget::Checkbox);
    VirtualParametersDialog dialog(top_, *layout_->group);
    EXPECT_EQ(dialog.GetTitle(), "Exported group parameters");
    EXPECT_EQ(rows(dialog), (std::vector<std::string>{"Low | Level | Checkbox"}));
    wxTreeCtrl& tree = dialog.tree();
    EXPECT_EQ(tree.GetItemText(tree.GetRootItem()), "Filters");
    const auto modules = children(tree, tree.GetRootItem());
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(children(tree, child(tree, tree.GetRootItem(), "Low")),
              (std::vector<std::string>{"Processing mode", "Cutoff", "Mode"}));
    EXPECT_TRUE(tree.IsExpanded(child(tree, tree.GetRootItem(), "Low")));
    EXPECT_FALSE(dialog.button(VirtualParametersDialog::idAdd).IsEnabled());
    EXPECT_EQ(rowButtons(dialog), (std::vector<bool>{false, false, false, false, false}));

    // Selecting a module node leaves Add disabled, and calling onAdd anyway adds no row.
    tree.SelectItem(child(tree, tree.GetRootItem(), "Low"));
    dialog.onTreeSelChanged();
    EXPECT_FALSE(dialog.button(VirtualParametersDialog::idAdd).IsEnabled()) << "a module node is not a parameter";
    dialog.onAdd();
    EXPECT_EQ(rows(dialog).size(), 1u);
}

TEST_F(VirtualParametersDialogTest, AddRemoveAndUpKeepRowsAndTreeInStepAndButtonsFollowTheSelection) {
    VirtualParametersDialog dialog(top_, *layout_->group);
    addFromTree(dialog, "Low", "Cutoff");
    addFromTree(dialog, "Low", "Gain");
    // A new row's control depends on the parameter: Cutoff gets Slider, while Gain and Mode get No
    // GUI.
    addFromTree(dialog, "High", "Mode");
    EXPECT_EQ(rows(dialog), (std::vector<std::string>{"Low | Cutoff | Slider", "Low | Gain | No GUI",
                                                      "High | Mode | No GUI"}));
    wxTreeCtrl& tree = dialog.tree();
    EXPECT_EQ(children(tree, child(tree, tree.GetRootItem(), "Low")), (std::vector<std::string>{"Processing mode", "Mode"}));

    // On row 0 Up is disabled because it is the first row, and GuiControl is disabled because
    // Cutoff's control is a slider.
    selectRow(dialog, 0);
    EXPECT_EQ(rowButtons(dialog), (std::vector<bool>{false, true, true, false, true})) << "Cutoff has a slider";
    selectRow(dialog, 1);
    EXPECT_EQ(rowButtons(dialog), (std::vector<bool>{true, true, true, true, true}));
    // Up swaps the selected row with the one above it.
    dialog.onUp();
    EXPECT_EQ(rows(dialog), (std::vector<std::string>{"Low | Gain | No GUI", "Low | Cutoff | Slider",
                                                      "High | Mode | No GUI"}));
    dialog.onListItemDeselected();
    EXPECT_EQ(rowButtons(dialog), (std::vector<bool>{false, false, false, false, false}));

    // Row 1 is still selected from before, so it is cleared here; otherwise Remove would see two
    // selected rows.
    dialog.list().SetItemState(1, 0, wxLIST_STATE_SELECTED);
    selectRow(dialog, 0);
    dialog.onRemove();
    EXPECT_EQ(rows(dialog), (std::vector<std::string>{"Low | Cutoff | Slider", "High | Mode | No GUI"}));
    EXPECT_EQ(children(tree, child(tree, tree.GetRootItem(), "Low")),
              (std::vector<std::string>{"Processing mode", "Mode", "Gain"}))
        << "a removed export's target comes back at the end of its module";
    // Re-adding the removed target appends it as the third row, pointing at the same parameter
    // object.
    addFromTree(dialog, "Low", "Gain");
    EXPECT_EQ(dialog.model().rows().size(), 3u);
    EXPECT_EQ(dialog.model().rows()[2].target, layout_->low->gain());

    selectRow(dialog, 2);
    // Renaming and picking control 3 change only the row; the module's parameter keeps its name.
    dialog.renameRow(2, "Volume");
    dialog.setRowControl(2, 3);
    EXPECT_EQ(rows(dialog)[2], "Low | Volume | Choice");
    EXPECT_EQ(layout_->low->gain()->getName(), "Gain");
}

TEST_F(VirtualParametersDialogTest, OkRebuildsAShownGroupEditorAndLeavesAHiddenOneClosed) {
    layout_->exportOf(0, layout_->low->cutoff(), "Bright", ParameterWidget::Slider);
    // The export added in the first pass stays in the group, so each pass adds a different
    // parameter: two exports after the first pass, three after the second.
    for (bool shown : {true, false}) {
        layout_->group->showGui(true);
        GizmolGUI* before = layout_->group->getGuiWindow();
        ASSERT_NE(before, nullptr);
        if (!shown) layout_->group->showGui(false);
        VirtualParametersDialog dialog(top_, *layout_->group);
        addFromTree(dialog, "High", shown ? "Cutoff" : "Gain");
        // Ok must record exactly one mark on the shell.
        const int marks = shell_.marks;
        wxCommandEvent ok(wxEVT_BUTTON, VirtualParametersDialog::idOk);
        dialog.ProcessWindowEvent(ok);
        EXPECT_EQ(dialog.GetReturnCode(), VirtualParametersDialog::idOk);
        EXPECT_EQ(shell_.marks, marks + 1);
        GizmolGUI* after = layout_->group->getGuiWindow();
        if (shown) {
            ASSERT_NE(after, nullptr);
            EXPECT_TRUE(after->isShown());
        } else {
            EXPECT_EQ(after, nullptr);
        }
        EXPECT_EQ(layout_->group->getVirtualParameters().size(), shown ? 2u : 3u);
        // The editor is destroyed and events are pumped before the next pass reopens it.
        layout_->group->destroyGui();
        pumpEvents(20);
    }
}

// An add and a rename are made, then discarded by Cancel.
TEST_F(VirtualParametersDialogTest, CancelLeavesTheGroupsExportsAsTheyWere) {
    VirtualParameter* exported = layout_->exportOf(0, layout_->low->cutoff(), "Bright", ParameterWidget::Slider);
    VirtualParametersDialog dialog(top_, *layout_->group);
    addFromTree(dialog, "High", "Gain");
    selectRow(dialog, 0);
    dialog.renameRow(0, "Other");
    wxCommandEvent cancel(wxEVT_BUTTON, VirtualParametersDialog::idCancel);
    dialog.ProcessWindowEvent(cancel);
    EXPECT_EQ(dialog.GetReturnCode(), VirtualParametersDialog::idCancel);
    EXPECT_EQ(layout_->group->getVirtualParameters(), (std::vector<VirtualParameter*>{exported}));
    EXPECT_EQ(exported->getName(), "Bright");
    // The cutoff still forwards to the kept export exactly once, and no mark is recorded.
    EXPECT_EQ(ExportsLayout::forwardsTo(layout_->low->cutoff(), exported), 1);
    EXPECT_EQ(shell_.marks, 0);
}

}  // namespace
}  // namespace sarnox::test
