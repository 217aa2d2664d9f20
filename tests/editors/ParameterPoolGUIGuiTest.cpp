// The parameter-link window against a real parameter pool and small modules: trees, rows, boxes, renames, removals.
#include <algorithm>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>

#include "app/HideOnClose.h"
#include "editors/EditorFixture.h"
#include "editors/ExportsTestModules.h"
#include "editors/ParameterPoolGUI.h"
#include "engine/ParameterPool.h"

namespace sarnox::test {
namespace {

// The parameter pool is a single shared instance, so it is released before the layout's modules
// are made and again after they are gone; otherwise links and sources would carry over between
// tests.
class ParameterPoolGUITest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ParameterPool::release();
        layout_.emplace();
    }
    void TearDown() override {
        // The window is destroyed and pending events are pumped before the layout goes, so any
        // deferred deletion finishes while the modules it refers to still exist.
        if (window_) window_->Destroy();
        pumpEvents(20);
        layout_.reset();
        ParameterPool::release();
        EditorFixture::TearDown();
    }

    // The window is parented to the main test window and is not shown. The pointer is kept so
    // TearDown can destroy it.
    ParameterPoolGUI& open() {
        window_ = new ParameterPoolGUI(top_, wxDEFAULT_FRAME_STYLE);
        return *window_;
    }

    static std::string text(const wxTreeCtrl& tree, const wxTreeItemId& item) {
        return tree.GetItemText(item).utf8_string();
    }
    // Collects the texts of the direct children only, in tree order, using wx's cookie iteration.
    static std::vector<std::string> children(const wxTreeCtrl& tree, const wxTreeItemId& parent) {
        std::vector<std::string> out;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree.GetFirstChild(parent, cookie); child.IsOk();
             child = tree.GetNextChild(parent, cookie))
            out.push_back(text(tree, child));
        return out;
    }
    // Returns the first direct child with that text, or an invalid id when none matches; callers
    // check IsOk.
    static wxTreeItemId child(const wxTreeCtrl& tree, const wxTreeItemId& parent, const std::string& name) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk();
             item = tree.GetNextChild(parent, cookie))
            if (text(tree, item) == name) return item;
        return wxTreeItemId();
    }
    /// The rows as "source -> target".
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        wxListCtrl& list = window_->linkList();
        for (long row = 0; row < list.GetItemCount(); ++row)
            out.push_back(list.GetItemText(row, 0).utf8_string() + " -> " + list.GetItemText(row, 1).utf8_string());
        return out;
    }
    // Only marks the row as selected; no key or mouse event is sent.
    void selectRow(long row) {
        window_->linkList().SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    /// Selects a parameter item "<module>/<parameter>" (or a module "<module>", "" for the root) in a tree.
    void select(wxTreeCtrl& tree, const std::string& module, const std::string& parameter = "") {
        wxTreeItemId item = tree.GetRootItem();
        if (!module.empty()) item = window_->moduleItem(tree, moduleId(module));
        if (!parameter.empty()) item = child(tree, item, parameter);
        ASSERT_TRUE(item.IsOk()) << module << "/" << parameter;
        tree.SelectItem(item);
    }
    // Returns an empty id for a name that is none of the layout's four modules.
    std::string moduleId(const std::string& name) const {
        for (ParameterSource* module : {static_cast<ParameterSource*>(layout_->low),
                                        static_cast<ParameterSource*>(layout_->high),
                                        static_cast<ParameterSource*>(layout_->out),
                                        static_cast<ParameterSource*>(layout_->group)})
            if (module->getName() == name) return module->getId();
        return std::string();
    }
    // Each recorded message box becomes "title: text", so both the kind of box and its wording are
    // checked.
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& message : notifier_->messages) out.push_back(message.title + ": " + message.text);
        return out;
    }

    std::optional<ExportsLayout> layout_;
    ParameterPoolGUI* window_ = nullptr;
};

// A link made before the window opens must already show as a row, and the unlink button starts
// enabled.
TEST_F(ParameterPoolGUITest, MirrorsThePoolInBothTreesWithGroupsInItalicsAndRowsForExistingLinks) {
    ASSERT_TRUE(ParameterPool::instance().link(layout_->out->cutoff(), layout_->low->gain()));
    ParameterPoolGUI& window = open();
    EXPECT_FALSE(window.IsShown());
    EXPECT_EQ(window.GetTitle(), "Parameters");
    EXPECT_EQ(window.GetName(), "ParameterPoolGUI");
    EXPECT_EQ(wxWindow::FindWindowByName("ParameterNotebook", &window), &window.notebook());
    ASSERT_EQ(window.notebook().GetPageCount(), 1u);
    EXPECT_EQ(window.notebook().GetPageText(0), "Linking");

    for (wxTreeCtrl* tree : {&window.sourceTree(), &window.targetTree()}) {
        const wxTreeItemId root = tree->GetRootItem();
        EXPECT_EQ(children(*tree, root), (std::vector<std::string>{"Filters", "Out"}));
        const wxTreeItemId group = child(*tree, root, "Filters");
        EXPECT_EQ(tree->GetItemFont(group).GetStyle(), wxFONTSTYLE_ITALIC);
        // Out passes when it has no font of its own or a font that is not italic.
        EXPECT_FALSE(tree->GetItemFont(child(*tree, root, "Out")).IsOk() &&
                     tree->GetItemFont(child(*tree, root, "Out")).GetStyle() == wxFONTSTYLE_ITALIC);
        const std::vector<std::string> inGroup = children(*tree, group);
        EXPECT_EQ(std::count(inGroup.begin(), inGroup.end(), "Low"), 1) << "modules sit inside their group's item";
        EXPECT_EQ(std::count(inGroup.begin(), inGroup.end(), "High"), 1);
        EXPECT_EQ(children(*tree, child(*tree, group, "Low")),
                  (std::vector<std::string>{"Processing mode", "Cutoff", "Gain", "Mode"}));
        // parameterOf returns the parameter for a parameter item and null for a group or module
        // item.
        EXPECT_EQ(ParameterPoolGUI::parameterOf(*tree, child(*tree, child(*tree, root, "Out"), "Cutoff")),
                  layout_->out->cutoff());
        EXPECT_EQ(ParameterPoolGUI::parameterOf(*tree, group), nullptr);
    }
    EXPECT_EQ(text(window.sourceTree(), window.sourceTree().GetRootItem()), "Source Parameters");
    EXPECT_EQ(text(window.targetTree(), window.targetTree().GetRootItem()), "Target Parameters");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Out [Cutoff] -> Low [Gain]"}));
    EXPECT_TRUE(window.unlinkButton().IsEnabled());
}

// Each case clears the messages and both selections, then calls onLink. It must show exactly one
// box and create no link. The source is checked before the target, so a case missing both gets the
// source message.
TEST_F(ParameterPoolGUITest, LinkAsksForBothSelectionsAndTheSecondLinkGetsThePoolsBoxAndNoRow) {
    ParameterPoolGUI& window = open();
    EXPECT_FALSE(window.unlinkButton().IsEnabled()) << "nothing to unlink in an empty list";
    struct Case {
        std::string source, sourceParameter, target, targetParameter, box;
        // When a select flag is false the tree stays unselected. When it is true with empty names,
        // the root is selected.
        bool selectSource = true, selectTarget = true;
    };
    // Selecting the module Out or the group Filters without a parameter counts as no selection.
    const std::vector<Case> cases = {
        {"", "", "", "", "Please select a source parameter", false, false},
        {"", "", "Out", "Gain", "Please select a source parameter"},
        {"Out", "Cutoff", "", "", "Please select a target parameter", true, false},
        {"Out", "Cutoff", "", "", "Please select a target parameter"},
        {"Out", "", "Low", "Gain", "Please select a source parameter"},
        {"Filters", "", "Low", "Gain", "Please select a source parameter"},
        {"Out", "Cutoff", "Low", "", "Please select a target parameter"},
    };
    for (const Case& c : cases) {
        notifier_->messages.clear();
        window.sourceTree().Unselect();
        window.targetTree().Unselect();
        if (c.selectSource) select(window.sourceTree(), c.source, c.sourceParameter);
        if (c.selectTarget) select(window.targetTree(), c.target, c.targetParameter);
        window.onLink();
        EXPECT_EQ(boxes(), (std::vector<std::string>{"Message: " + c.box})) << c.source << "/" << c.sourceParameter;
        EXPECT_TRUE(ParameterPool::instance().getLinks().empty());
    }

    notifier_->messages.clear();
    select(window.sourceTree(), "Out", "Cutoff");
    select(window.targetTree(), "Low", "Gain");
    window.onLink();
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(rows(), (std::vector<std::string>{"Out [Cutoff] -> Low [Gain]"}));
    EXPECT_TRUE(window.unlinkButton().IsEnabled());
    ASSERT_EQ(ParameterPool::instance().getLinks().size(), 1u);

    // The same selections linked a second time are refused by the pool under an "Error" title.
    window.onLink();
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Error: Already linked"}));
    EXPECT_EQ(rows().size(), 1u) << "a refused link gets no second row";
}

// Rows and tree items follow renames of modules and groups, whether the renamed module is the
// source or the target of a link.
TEST_F(ParameterPoolGUITest, RowsAndTreesFollowRenamesOfModulesAndGroups) {
    ParameterPool& pool = ParameterPool::instance();
    ASSERT_TRUE(pool.link(layout_->out->cutoff(), layout_->low->gain()));
    ASSERT_TRUE(pool.link(layout_->high->mode(), layout_->out->gain()));
    ParameterPoolGUI& window = open();
    layout_->out->setName("Osc_0");
    layout_->group->setName("Bank");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Osc_0 [Cutoff] -> Low [Gain]", "High [Mode] -> Osc_0 [Gain]"}));
    for (wxTreeCtrl* tree : {&window.sourceTree(), &window.targetTree()})
        EXPECT_EQ(children(*tree, tree->GetRootItem()), (std::vector<std::string>{"Bank", "Osc_0"}));
    layout_->out->cutoff()->setName("Frequency");  // renames of parameters themselves are not followed
    // Renaming the parameter itself leaves the row text as it was.
    EXPECT_EQ(rows()[0], "Osc_0 [Cutoff] -> Low [Gain]");
}

TEST_F(ParameterPoolGUITest, RemovingALinkDeletesExactlyItsRowAndDeletingAModuleAllOfItsRowsAndItems) {
    ParameterPool& pool = ParameterPool::instance();
    ASSERT_TRUE(pool.link(layout_->out->cutoff(), layout_->low->gain()));
    ASSERT_TRUE(pool.link(layout_->high->mode(), layout_->out->gain()));
    ASSERT_TRUE(pool.link(layout_->low->mode(), layout_->high->cutoff()));
    ParameterPoolGUI& window = open();

    // Removing a link deletes only its own row. Removing the same link again finds no row and
    // changes nothing.
    pool.unlink(layout_->high->mode(), layout_->out->gain());
    EXPECT_EQ(rows(), (std::vector<std::string>{"Out [Cutoff] -> Low [Gain]", "Low [Mode] -> High [Cutoff]"}));
    pool.unlink(layout_->high->mode(), layout_->out->gain());
    EXPECT_EQ(rows().size(), 2u) << "a link the list does not show changes nothing";

    const std::string lowId = layout_->low->getId();
    // removeChild hands back the module and reset destroys it. The window then drops both rows
    // that name it, one where it is the target and one where it is the source.
    layout_->group->removeChild(lowId).reset();
    EXPECT_TRUE(rows().empty()) << "both rows involved the deleted module";
    EXPECT_FALSE(window.unlinkButton().IsEnabled());
    for (wxTreeCtrl* tree : {&window.sourceTree(), &window.targetTree()}) {
        EXPECT_FALSE(window.moduleItem(*tree, lowId).IsOk());
        // The group's item keeps its own parameter and the remaining module High.
        EXPECT_EQ(children(*tree, window.moduleItem(*tree, layout_->group->getId())),
                  (std::vector<std::string>{"Processing mode", "High"}))
            << "the group's own parameter stays";
    }
    // The module is already destroyed, so the layout's pointer is cleared.
    layout_->low = nullptr;
}

TEST_F(ParameterPoolGUITest, UnlinkAndDeleteKeyRemoveTheSelectedRowsLinkAndUnlinkGreysWhenTheListEmpties) {
    ParameterPool& pool = ParameterPool::instance();
    ASSERT_TRUE(pool.link(layout_->out->cutoff(), layout_->low->gain()));
    ASSERT_TRUE(pool.link(layout_->high->mode(), layout_->out->gain()));
    ParameterPoolGUI& window = open();

    // With no row selected, unlinking does nothing. A key other than Delete on a selected row is
    // ignored too.
    window.onUnlink();
    EXPECT_EQ(rows().size(), 2u) << "no selected row: nothing happens";
    wxKeyEvent other(wxEVT_KEY_DOWN);
    other.m_keyCode = 'A';
    selectRow(0);
    window.onListKeyDown(other);
    EXPECT_EQ(rows().size(), 2u);

    wxKeyEvent del(wxEVT_KEY_DOWN);
    del.m_keyCode = WXK_DELETE;
    // Delete removes the selected row's link from the pool as well, leaving the other link as the
    // only one.
    window.onListKeyDown(del);
    EXPECT_EQ(rows(), (std::vector<std::string>{"High [Mode] -> Out [Gain]"}));
    EXPECT_EQ(pool.getLinks(), (std::vector<ParameterLink>{{layout_->high->mode(), layout_->out->gain()}}));
    EXPECT_TRUE(window.unlinkButton().IsEnabled());

    selectRow(0);
    window.onUnlink();
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(pool.getLinks().empty());
    // The button greys out once the list is empty.
    EXPECT_FALSE(window.unlinkButton().IsEnabled());
}

// Clearing the pool renames both roots to "Parameters" and removes every item under them.
// Selecting a root afterwards still asks for the source first.
TEST_F(ParameterPoolGUITest, ANewLayoutEmptiesEverythingUnderTheRootsParameters) {
    ASSERT_TRUE(ParameterPool::instance().link(layout_->out->cutoff(), layout_->low->gain()));
    ParameterPoolGUI& window = open();
    ParameterPool::instance().clear();
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(window.unlinkButton().IsEnabled());
    for (wxTreeCtrl* tree : {&window.sourceTree(), &window.targetTree()}) {
        EXPECT_EQ(text(*tree, tree->GetRootItem()), "Parameters");
        EXPECT_TRUE(children(*tree, tree->GetRootItem()).empty());
    }
    window.sourceTree().SelectItem(window.sourceTree().GetRootItem());
    window.targetTree().SelectItem(window.targetTree().GetRootItem());
    window.onLink();
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Message: Please select a source parameter"}));

    // The next layout's modules come in again.
    ParameterPool::instance().addSource(*layout_->out);
    EXPECT_EQ(children(window.sourceTree(), window.sourceTree().GetRootItem()), (std::vector<std::string>{"Out"}));
}

TEST_F(ParameterPoolGUITest, EveryNewLayoutsRootsAskForTheSourceFirstWhereverTheirItemsLie) {
    // Layouts opened one after another: each clear makes new roots, which may lie
    // where an earlier root or item lay. Selected roots count as no parameter.
    ParameterPoolGUI& window = open();
    ParameterPool& pool = ParameterPool::instance();
    // Every third layout also adds the group, so items lie in different places from one layout to
    // the next. Every case selects in both trees, and an empty name selects the root.
    for (int opened = 1; opened <= 12; ++opened) {
        SCOPED_TRACE("layout " + std::to_string(opened));
        pool.clear();
        pool.addSource(*layout_->out);
        if (opened % 3 == 0) pool.addGroup(*layout_->group);
        struct Case {
            std::string source, sourceParameter, target, targetParameter, box;
        };
        const Case cases[] = {
            {"", "", "", "", "Please select a source parameter"},
            {"", "", "Out", "Gain", "Please select a source parameter"},
            {"Out", "Cutoff", "", "", "Please select a target parameter"},
        };
        for (const Case& c : cases) {
            notifier_->messages.clear();
            select(window.sourceTree(), c.source, c.sourceParameter);
            select(window.targetTree(), c.target, c.targetParameter);
            window.onLink();
            EXPECT_EQ(boxes(), (std::vector<std::string>{"Message: " + c.box})) << c.source << " -> " << c.target;
        }
        EXPECT_TRUE(pool.getLinks().empty());
    }
}

TEST_F(ParameterPoolGUITest, TheCloseBoxHidesTheWindowAndTheWindowDetachesFromThePoolWhenItGoes) {
    ParameterPoolGUI& window = open();
    // After closeByHiding, Close(false) only hides the window. It is not being deleted and can
    // still be found by its name.
    closeByHiding(window);
    window.Show();
    pumpEvents(20);
    window.Close(false);
    pumpEvents(20);
    EXPECT_FALSE(window.IsShown());
    EXPECT_FALSE(window.IsBeingDeleted());
    EXPECT_EQ(wxWindow::FindWindowByName("ParameterPoolGUI"), &window);

    // The pointer is cleared so TearDown does not destroy the window a second time.
    window_->Destroy();
    window_ = nullptr;
    pumpEvents(20);
    // A link made with nobody attached reaches no window.
    EXPECT_TRUE(ParameterPool::instance().link(layout_->out->cutoff(), layout_->low->gain()));
}

// Clearing the group's exports takes the group out of the pool and puts it back, after Out. Its
// modules keep their items and their parameters, and the existing link keeps its row.
TEST_F(ParameterPoolGUITest, ModulesAGroupStillHoldsStayListedWhenOnlyTheGroupLeavesThePool) {
    ParameterPool& pool = ParameterPool::instance();
    ASSERT_TRUE(pool.link(layout_->low->mode(), layout_->high->cutoff()));
    ParameterPoolGUI& window = open();
    // Replacing the group's exports takes the group alone out of the pool and back.
    layout_->group->clearVirtualParameters();
    for (wxTreeCtrl* tree : {&window.sourceTree(), &window.targetTree()}) {
        const wxTreeItemId group = window.moduleItem(*tree, layout_->group->getId());
        ASSERT_TRUE(group.IsOk());
        const std::vector<std::string> inGroup = children(*tree, group);
        EXPECT_EQ(std::count(inGroup.begin(), inGroup.end(), "Low"), 1);
        EXPECT_EQ(std::count(inGroup.begin(), inGroup.end(), "High"), 1);
        EXPECT_EQ(children(*tree, window.moduleItem(*tree, layout_->low->getId())),
                  (std::vector<std::string>{"Processing mode", "Cutoff", "Gain", "Mode"}));
        EXPECT_EQ(children(*tree, tree->GetRootItem()), (std::vector<std::string>{"Out", "Filters"}));
    }
    EXPECT_EQ(rows(), (std::vector<std::string>{"Low [Mode] -> High [Cutoff]"}));
}

}  // namespace
}  // namespace sarnox::test
