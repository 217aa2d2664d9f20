// The exported-parameters working list: rows, offers, and what Ok and Cancel do to the group and its links.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "editors/ExportedParametersModel.h"
#include "editors/ExportsTestModules.h"
#include "engine/ParameterPool.h"
#include "support/RecordingNotifier.h"
#include "support/StandInEditorShell.h"

namespace sarnox {
namespace {

using test::ExportsLayout;
using Row = ExportedParametersModel::Row;

// Each test starts from a released pool and a fresh ExportsLayout. TearDown destroys the layout
// while the pool it registered with still exists, then releases the pool.
class ExportedParametersModelTest : public ::testing::Test {
protected:
    void SetUp() override { ParameterPool::release(); }
    void TearDown() override {
        layout.reset();
        ParameterPool::release();
    }

    // True when the pool holds a link from source to target. Whole ParameterLink values are
    // compared, so the direction of the link matters.
    bool linked(Parameter* source, Parameter* target) const {
        const auto& links = ParameterPool::instance().getLinks();
        return std::find(links.begin(), links.end(), ParameterLink{source, target}) != links.end();
    }

    // Tests read these to check whether Ok sent the user any message and how many times the layout
    // was marked modified.
    test::RecordingNotifier notifier;
    test::StandInEditorShell shell;
    // Built in place with the fixture. It is optional only so that TearDown can destroy it at a
    // chosen point.
    std::optional<ExportsLayout> layout{std::in_place};
};

TEST_F(ExportedParametersModelTest, RowsAreNumberedByPositionAfterRemovingAndTheNextAddTakesTheNextPosition) {
    ExportedParametersModel model(*layout->group);
    // add returns the position of the new row: 0, 1 and 2 here.
    EXPECT_EQ(model.add(layout->low->cutoff()), 0);
    EXPECT_EQ(model.add(layout->low->gain()), 1);
    EXPECT_EQ(model.add(layout->high->cutoff()), 2);
    // Removing row 0 shifts the other rows up: low gain becomes row 0 and high cutoff row 1. The
    // next add then gets position 2, not 3.
    model.remove(0);
    ASSERT_EQ(model.rows().size(), 2u);
    EXPECT_EQ(model.rows()[0].target, layout->low->gain());
    EXPECT_EQ(model.rows()[1].target, layout->high->cutoff());
    EXPECT_EQ(model.add(layout->high->gain()), 2);

    // apply, which is Ok, gives the group one export per row, in row order, with the row's
    // position as its id.
    model.apply();
    const std::vector<VirtualParameter*> exports = layout->group->getVirtualParameters();
    ASSERT_EQ(exports.size(), 3u);
    for (int id = 0; id < 3; ++id) {
        EXPECT_EQ(exports[id]->getId(), id);
        EXPECT_EQ(exports[id]->getTarget(), model.rows()[id].target);
    }
    EXPECT_EQ(shell.marks, 1) << "Ok marks the layout modified";
}

TEST_F(ExportedParametersModelTest, OffersEveryModulesExportableParametersThatNoRowHolds) {
    // Low's gain is already exported, so the model starts with a row for it, and gain must be
    // missing from Low's offer.
    layout->exportOf(0, layout->low->gain(), "Gain", ParameterWidget::NoGui);
    ExportedParametersModel model(*layout->group);
    auto names = [&model] {
        std::vector<std::string> out;
        for (const auto& offer : model.offers()) {
            out.push_back(offer.module->getName() + ":");
            for (Parameter* parameter : offer.parameters) out.back() += " " + parameter->getName();
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    // Only modules inside the group are offered, not Out. Besides its three own parameters each
    // module offers "Processing mode". The names are sorted so the check does not depend on the
    // order of the offers.
    EXPECT_EQ(names(), (std::vector<std::string>{"High: Processing mode Cutoff Gain Mode", "Low: Processing mode Cutoff Mode"}));
    // Removing the row makes Low's gain available to offer again.
    model.remove(0);
    EXPECT_EQ(names(), (std::vector<std::string>{"High: Processing mode Cutoff Gain Mode", "Low: Processing mode Cutoff Gain Mode"}));
    // A new row takes its target out of the offers at once, without any apply.
    model.add(layout->high->mode());
    EXPECT_EQ(names(), (std::vector<std::string>{"High: Processing mode Cutoff Gain", "Low: Processing mode Cutoff Gain Mode"}));

    // A group with no children has nothing to offer.
    auto* empty = static_cast<GizmolGroup*>(layout->root->addChild(std::make_unique<GizmolGroup>(layout->root.get())));
    EXPECT_TRUE(ExportedParametersModel(*empty).offers().empty());
}

TEST_F(ExportedParametersModelTest, UpAndDownSwapTargetNameAndControlKindOfTwoRows) {
    ExportedParametersModel model(*layout->group);
    model.add(layout->low->cutoff());
    model.add(layout->high->gain());
    model.rename(1, "Level");
    model.setWidget(1, ParameterWidget::Checkbox);
    // Moving the first row up, the last row down, or a row that does not exist returns false and
    // leaves the order as it was.
    EXPECT_FALSE(model.moveUp(0));
    EXPECT_FALSE(model.moveDown(1));
    EXPECT_FALSE(model.moveUp(7));

    // A move swaps whole rows: target, name and control kind travel together, and sourceName
    // follows the module of the target.
    ASSERT_TRUE(model.moveUp(1));
    EXPECT_EQ(model.rows()[0].target, layout->high->gain());
    EXPECT_EQ(model.rows()[0].name, "Level");
    EXPECT_EQ(model.rows()[0].widget, ParameterWidget::Checkbox);
    EXPECT_EQ(model.sourceName(0), "High");
    EXPECT_EQ(model.rows()[1].target, layout->low->cutoff());
    // The row that was never renamed keeps its target's own name and its target's own control
    // kind, which is Slider for cutoff.
    EXPECT_EQ(model.rows()[1].name, "Cutoff");
    EXPECT_EQ(model.rows()[1].widget, ParameterWidget::Slider);
    EXPECT_EQ(model.sourceName(1), "Low");
    ASSERT_TRUE(model.moveDown(0));
    EXPECT_EQ(model.rows()[1].name, "Level");
}

TEST_F(ExportedParametersModelTest, ControlKindIsChosenOnlyForTargetsWithoutAControlAndNamedByTheTable) {
    ExportedParametersModel model(*layout->group);
    model.add(layout->low->cutoff());  // a slider of its own
    model.add(layout->low->gain());    // no control
    // Cutoff has a slider of its own, so its row's control kind is fixed. Gain has no control, so
    // a kind can be chosen for it.
    EXPECT_FALSE(model.canChooseGuiControl(0));
    EXPECT_TRUE(model.canChooseGuiControl(1));
    model.setWidget(1, ParameterWidget::Slider);
    EXPECT_TRUE(model.canChooseGuiControl(1)) << "the target's own control decides, not the row's";
    // A position past the last row gives false.
    EXPECT_FALSE(model.canChooseGuiControl(2));

    const std::vector<std::string> names = {"No GUI", "Slider",        "Checkbox",           "Choice",
                                            "Text Box", "Text Area",   "Button",             "File Selector",
                                            "Media Pool Shortcut",     "Toggle Button"};
    // The ten kinds 0 to 9 map to these names. Any value outside that range, negative values
    // included, maps to "Unknown".
    for (int kind = 0; kind < 10; ++kind) EXPECT_EQ(ExportedParametersModel::guiControlKindName(kind), names[kind]);
    EXPECT_EQ(ExportedParametersModel::guiControlKindName(10), "Unknown");
    EXPECT_EQ(ExportedParametersModel::guiControlKindName(-1), "Unknown");
}

TEST_F(ExportedParametersModelTest, RenamingChangesTheExportsNameOnlyAlsoToEmpty) {
    ExportedParametersModel model(*layout->group);
    model.add(layout->low->cutoff());
    model.add(layout->low->gain());
    model.rename(0, "Brightness");
    // An empty name is kept as given and is not replaced by the target's name.
    model.rename(1, "");
    model.apply();
    const auto exports = layout->group->getVirtualParameters();
    ASSERT_EQ(exports.size(), 2u);
    EXPECT_EQ(exports[0]->getName(), "Brightness");
    EXPECT_EQ(exports[1]->getName(), "");
    // Renaming changes only the export. The targets keep their own names.
    EXPECT_EQ(layout->low->cutoff()->getName(), "Cutoff");
    EXPECT_EQ(layout->low->gain()->getName(), "Gain");
}

TEST_F(ExportedParametersModelTest, CancelLeavesTheExportsAndTheirForwardsExactlyAsTheyWere) {
    VirtualParameter* first = layout->exportOf(0, layout->low->cutoff(), "Bright", ParameterWidget::Slider);
    VirtualParameter* second = layout->exportOf(1, layout->high->gain(), "Level", ParameterWidget::Choice);
    {
        ExportedParametersModel model(*layout->group);
        ASSERT_EQ(model.rows().size(), 2u);
        EXPECT_EQ(model.rows()[1].name, "Level");
        EXPECT_EQ(model.rows()[1].widget, ParameterWidget::Choice);
        // Every kind of edit is made here, and then the model goes out of scope without apply,
        // which is how Cancel is taken.
        model.rename(0, "Other");
        model.setWidget(1, ParameterWidget::NoGui);
        model.moveDown(0);
        model.remove(0);
        model.add(layout->high->mode());
    }  // dropped: Cancel
    const auto exports = layout->group->getVirtualParameters();
    ASSERT_EQ(exports.size(), 2u);
    // The very same export objects remain, not replacements. Each keeps its name and control kind
    // and has a single forward from its target.
    EXPECT_EQ(exports[0], first);
    EXPECT_EQ(exports[1], second);
    EXPECT_EQ(first->getName(), "Bright");
    EXPECT_EQ(second->getName(), "Level");
    EXPECT_EQ(first->getWidget(), ParameterWidget::Slider);
    EXPECT_EQ(second->getWidget(), ParameterWidget::Choice);
    EXPECT_EQ(ExportsLayout::forwardsTo(layout->low->cutoff(), first), 1);
    EXPECT_EQ(ExportsLayout::forwardsTo(layout->high->gain(), second), 1);
    // Cancel does not mark the layout modified.
    EXPECT_EQ(shell.marks, 0);
}

TEST_F(ExportedParametersModelTest, OkCarriesEveryLinkOfAKeptExportToItsRowAndDropsThoseOfARemovedOne) {
    ExportsLayout& l = *layout;
    VirtualParameter* kept = l.exportOf(0, l.low->cutoff(), "Bright", ParameterWidget::Slider);
    VirtualParameter* removed = l.exportOf(1, l.low->gain(), "Level", ParameterWidget::NoGui);
    VirtualParameter* moved = l.exportOf(2, l.high->cutoff(), "Top", ParameterWidget::Slider);
    ParameterPool& pool = ParameterPool::instance();
    // Links made here: two outgoing links and one incoming link on the kept export, one on the
    // export that will be removed, one between two exports, one from an inner module, and one to
    // the group's own parameter.
    ASSERT_TRUE(pool.link(kept, l.out->cutoff()));
    ASSERT_TRUE(pool.link(kept, l.out->gain())) << "two outgoing links of one export";
    ASSERT_TRUE(pool.link(l.out->mode(), kept));
    ASSERT_TRUE(pool.link(removed, l.out->mode()));
    ASSERT_TRUE(pool.link(moved, removed)) << "a link between two exports of the group";
    ASSERT_TRUE(pool.link(l.low->mode(), moved)) << "from inside the group";
    // The group's own parameters (its processing mode) keep their links.
    std::vector<Parameter*> own;
    l.group->getLinkableParameters(own);
    // The exports are VirtualParameters. Filtering them out leaves only the group's own linkable
    // parameters.
    own.erase(std::remove_if(own.begin(), own.end(), [](Parameter* p) { return dynamic_cast<VirtualParameter*>(p); }),
              own.end());
    ASSERT_FALSE(own.empty());
    ASSERT_TRUE(pool.link(l.out->gain(), own.front()));

    ExportedParametersModel model(*l.group);
    model.remove(1);  // "Level" goes; "Top" moves to row 1
    model.add(l.high->gain());
    model.apply();

    const auto exports = l.group->getVirtualParameters();
    ASSERT_EQ(exports.size(), 3u);
    EXPECT_EQ(exports[0]->getName(), "Bright");
    EXPECT_EQ(exports[1]->getName(), "Top");
    EXPECT_EQ(exports[2]->getName(), "Gain");
    // Links follow their rows: Bright stays at row 0 with all three of its links, and Top, now at
    // row 1, keeps the link from Low's mode.
    EXPECT_TRUE(linked(exports[0], l.out->cutoff()));
    EXPECT_TRUE(linked(exports[0], l.out->gain()));
    EXPECT_TRUE(linked(l.out->mode(), exports[0]));
    EXPECT_TRUE(linked(l.low->mode(), exports[1]));
    EXPECT_TRUE(linked(l.out->gain(), own.front()));
    // Five links remain: three on Bright, one on Top, and the one to the group's own parameter.
    // The link from Top to the removed export went with that export.
    EXPECT_EQ(pool.getLinks().size(), 5u) << "the removed export's links are gone, nothing else came";
    // Every export, whether new or kept, has exactly one forward from its target, held by the
    // target's module.
    for (VirtualParameter* exported : exports)
        EXPECT_EQ(ExportsLayout::forwardsTo(exported->getTarget(), exported), 1) << exported->getName();
    std::vector<ParameterLink> lowLinks;
    l.low->getLinks(lowLinks);
    // Low holds forwards only for cutoff and mode. The new export of High's gain is forwarded by
    // High, not Low.
    EXPECT_EQ(lowLinks, (std::vector<ParameterLink>{{l.low->cutoff(), exports[0]}, {l.low->mode(), exports[1]}}))
        << "the removed export's forward is gone from the inner module";
    for (VirtualParameter* exported : exports) EXPECT_TRUE(pool.contains(exported));
    // Ok produced no message for the user.
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(shell.marks, 1);

    // Out's cutoff is zeroed first. Setting Low's cutoff and notifying must then carry 40 through
    // export 0 and its kept link to Out.
    l.out->cutoff()->setFloat(0.0f);
    l.low->cutoff()->setFloat(40.0f);
    l.low->notifyParameterChanged(0);
    float value = -1.0f;
    l.out->cutoff()->getFloat(value);
    EXPECT_FLOAT_EQ(value, 40.0f) << "changes of the target still travel through the new export";
}

TEST_F(ExportedParametersModelTest, OkKeepsTheGroupsActiveState) {
    // An inactive group stays inactive after apply, and an active group stays active even when
    // apply has nothing to change.
    layout->group->setActive(false);
    ExportedParametersModel model(*layout->group);
    model.add(layout->low->cutoff());
    model.apply();
    EXPECT_FALSE(layout->group->isActive());
    layout->group->setActive(true);
    ExportedParametersModel again(*layout->group);
    again.apply();
    EXPECT_TRUE(layout->group->isActive());
}

}  // namespace
}  // namespace sarnox
