// The palette window and the patchbay's drop target: the catalog tree following the factory, the history list,
// drops with zoom and pan, refused drops, the main window's palette, and one real drag through the window system.
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include "app/GizmolApp.h"
#include "app/GizmolDocument.h"
#include "app/GizmolMainWindow.h"
#include "app/GizmolsTree.h"
#include "engine/GizmolGroup.h"
#include "engine/GuiIdleGenerator.h"
#include "factory/InstantiationException.h"
#include "factory/UsageHistory.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PatchbayCommandProcessor.h"
#include "patchbay/PatchbayDropTarget.h"
#include "patchbay/Scene.h"
#include "support/ProbeGizmol.h"
#include "support/StandInPatchbayShell.h"
#include "ShellFixture.h"

namespace sarnox::test {
namespace {

// One of the program's own types rather than the test factory's. Drops and history counts use it
// beside the test types.
const std::string kConstant = "com.sarnox.Constant";

/// Offers a few types of its own: a probe, a group record, two types of one
/// name, one the factory refuses, one it makes nothing of, and "GizmolGroup".
class PaletteTestFactory : public GizmolFactory {
public:
    // Each path is a tab-separated chain of folders ending in the leaf's text. The two Twin
    // records share label and path but not id, so the tree and the history must tell them apart by
    // id, not by text.
    std::vector<CatalogRecord> catalog() override {
        CatalogRecord group("test.Group", "Pad", "Groups\tPad");
        group.isGroup = true;
        return {CatalogRecord("test.Probe", "Probe", "Test\tProbe"),
                group,
                CatalogRecord("test/twin.1", "Twin", "Test\tTwin"),
                CatalogRecord("test/twin.2", "Twin", "Test\tTwin"),
                CatalogRecord("test.Refused", "Refused", "Test\tRefused"),
                CatalogRecord("test.Nothing", "Nothing", "Test\tNothing"),
                CatalogRecord("GizmolGroup", "Group", "Test\tGroup")};
    }
    // "test.Refused" throws with the message that the refused-drop test expects as the error box
    // text, and "test.Nothing" yields null. Any other id that reaches this factory gets a probe
    // named after the id and a running count: the third module made here, whatever its type, is
    // "<id> 3".
    std::unique_ptr<Gizmol> create(const std::string& typeId) override {
        if (typeId == "test.Refused") throw InstantiationException("Only one of these at the same time");
        if (typeId == "test.Nothing") return nullptr;
        auto made = std::make_unique<ProbeGizmol>(sampleCounts(1, 1));
        made->setName(typeId + " " + std::to_string(++made_));
        return made;
    }
    // The factory holds nothing that needs freeing.
    void release() override {}

private:
    // One counter shared by all types, so each module this factory instance makes has a distinct
    // name. Every SetUp registers a fresh instance, so the count starts at zero for each test.
    int made_ = 0;
};

/// The tree item reached by following the texts from the root, or an invalid id.
wxTreeItemId treeItemAt(wxTreeCtrl& tree, const std::vector<std::string>& texts) {
    // Walks one level per text and takes the first child whose text matches. With the twins it
    // therefore finds only the first one. An empty list gives the root itself.
    wxTreeItemId item = tree.GetRootItem();
    for (const std::string& text : texts) {
        wxTreeItemIdValue cookie;
        wxTreeItemId found;
        for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk(); c = tree.GetNextChild(item, cookie))
            if (tree.GetItemText(c).utf8_string() == text) {
                found = c;
                break;
            }
        // A missing level ends the walk at once with the invalid id, so deeper texts are never
        // looked at.
        if (!found.IsOk()) return found;
        item = found;
    }
    return item;
}

bool isItalic(wxTreeCtrl& tree, const wxTreeItemId& item) {
    // Folders and ordinary leaves therefore read as not italic, without any style check.
    const wxFont font = tree.GetItemFont(item);  // invalid for items in the control's own font
    return font.IsOk() && font.GetStyle() == wxFONTSTYLE_ITALIC;
}

std::vector<std::string> childTexts(wxTreeCtrl& tree, const wxTreeItemId& item) {
    std::vector<std::string> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk(); c = tree.GetNextChild(item, cookie))
        texts.push_back(tree.GetItemText(c).utf8_string());
    return texts;
}

/// The history list's rows as "label|count".
std::vector<std::string> historyRows(wxListCtrl& list) {
    // Rows come out in the list's own order, so comparing the vector checks the sort as well as
    // the contents.
    std::vector<std::string> rows;
    for (long i = 0; i < list.GetItemCount(); ++i)
        rows.push_back(list.GetItemText(i, 0).utf8_string() + "|" + list.GetItemText(i, 1).utf8_string());
    return rows;
}

// Registers the test factory after the shell's setup, so its catalog joins the program's own types
// in every palette these tests build.
class PaletteTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        Factory::instance().registerFactory(std::make_unique<PaletteTestFactory>());
    }

    // Destroy on a top-level window only schedules the deletion. The pumped events let it happen
    // before the shell is torn down.
    void TearDown() override {
        if (palette_) palette_->Destroy();
        palette_ = nullptr;
        pumpEvents(20);
        ShellFixture::TearDown();
    }

    GizmolsTree& makePalette() {
        // The window name "Palette" is what the main-window fixture looks for with
        // FindWindowByName.
        palette_ = new GizmolsTree(nullptr, "Palette", wxPoint(0, 70), wxSize(250, 425),
                                   wxDEFAULT_FRAME_STYLE | wxNO_FULL_REPAINT_ON_RESIZE, "Palette");
        return *palette_;
    }

    GizmolsTree* palette_ = nullptr;
};

TEST_F(PaletteTest, TheTreeShowsTheCatalogInFoldersWithGroupsInItalics) {
    GizmolsTree& palette = makePalette();
    EXPECT_EQ(palette.GetName(), "Palette");
    EXPECT_EQ(palette.GetTitle(), "Palette");
    // The tool-window flag is expected even though the style passed above does not include it.
    EXPECT_TRUE(palette.GetWindowStyleFlag() & wxFRAME_TOOL_WINDOW) << "the shell's frame style";
    wxTreeCtrl& tree = *palette.getTree();
    EXPECT_EQ(tree.GetId(), GizmolsTree::idTree);
    EXPECT_EQ(tree.GetName(), "wxTreeCtrl");
    EXPECT_EQ(tree.GetItemText(tree.GetRootItem()), "Available Gizmols");
    EXPECT_TRUE(tree.IsExpanded(tree.GetRootItem()));
    ASSERT_EQ(palette.getNotebook()->GetPageCount(), 2u);
    EXPECT_EQ(palette.getNotebook()->GetPageText(0), "Gizmols");
    EXPECT_EQ(palette.getNotebook()->GetPageText(1), "History");

    // Pad is the only record marked isGroup, so it alone should be italic; its folder Groups is
    // not.
    const wxTreeItemId groups = treeItemAt(tree, {"Groups"});
    const wxTreeItemId pad = treeItemAt(tree, {"Groups", "Pad"});
    ASSERT_TRUE(groups.IsOk());
    ASSERT_TRUE(pad.IsOk());
    EXPECT_FALSE(isItalic(tree, groups));
    EXPECT_TRUE(isItalic(tree, pad));
    EXPECT_FALSE(isItalic(tree, treeItemAt(tree, {"Test", "Probe"})));
    // The program's own catalog sits in the same tree, under Building Blocks.
    ASSERT_TRUE(treeItemAt(tree, {"Building Blocks", "Math", "Constant"}).IsOk()) << "the program's own types";

    // Drags: the root and folders carry nothing, a leaf its type id, twins their own ids
    EXPECT_EQ(palette.dragTextOf(tree.GetRootItem()), "");
    // Only leaves carry a drag text. Dropping a folder or the root therefore hands the patchbay an
    // empty string, which the refused-drop cases expect to be turned away without a box.
    EXPECT_EQ(palette.dragTextOf(groups), "");
    EXPECT_EQ(palette.dragTextOf(pad), "test.Group");
    std::set<std::string> twins;
    wxTreeItemIdValue cookie;
    const wxTreeItemId test = treeItemAt(tree, {"Test"});
    // Both twins are read by iterating the folder's children, because treeItemAt would return only
    // the first Twin.
    for (wxTreeItemId c = tree.GetFirstChild(test, cookie); c.IsOk(); c = tree.GetNextChild(test, cookie))
        if (tree.GetItemText(c) == "Twin") twins.insert(palette.dragTextOf(c));
    EXPECT_EQ(twins, (std::set<std::string>{"test/twin.1", "test/twin.2"}));
}

// Four catalog changes in a row must mark the tree stale without rebuilding it. The rebuild waits
// for the idle generator.
TEST_F(PaletteTest, ABurstOfFactoryChangesRebuildsTheTreeOnceAtTheNextIdle) {
    GizmolsTree& palette = makePalette();
    wxTreeCtrl& tree = *palette.getTree();
    tree.Expand(treeItemAt(tree, {"Test"}));
    Factory& factory = Factory::instance();
    // The last registered factory is the test factory from SetUp, so the new entries are owned by
    // it.
    GizmolFactory* owner = factory.factoryAt(factory.factoryCount() - 1);
    const int builds = palette.treeBuilds();

    CatalogRecord loose("test.Loose", "Loose", "Loose");
    loose.isGroup = true;
    factory.addEntry(owner, loose);
    factory.addEntry(owner, CatalogRecord("test.Deep", "Deep", "New\tDeeper\tDeep"));
    factory.removeEntry(CatalogRecord("test.Probe", "Probe", "Test\tProbe"));
    factory.removeEntry(CatalogRecord("test.Group", "Pad", "Groups\tPad"));
    EXPECT_TRUE(palette.isTreeStale());
    EXPECT_EQ(palette.treeBuilds(), builds) << "nothing is built in the middle of the burst";
    EXPECT_FALSE(treeItemAt(tree, {"Loose"}).IsOk());

    // Two idles but only one build is expected: the second idle finds the tree no longer stale.
    GuiIdleGenerator::instance().idle();
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(palette.treeBuilds(), builds + 1);
    EXPECT_FALSE(palette.isTreeStale());
    const wxTreeItemId looseItem = treeItemAt(tree, {"Loose"});
    ASSERT_TRUE(looseItem.IsOk());
    EXPECT_FALSE(isItalic(tree, looseItem)) << "nothing under the root is italic";
    EXPECT_TRUE(treeItemAt(tree, {"New", "Deeper", "Deep"}).IsOk());
    EXPECT_FALSE(treeItemAt(tree, {"Test", "Probe"}).IsOk());
    // Pad was the only entry under Groups, so removing it removes the folder too.
    EXPECT_FALSE(treeItemAt(tree, {"Groups"}).IsOk()) << "the emptied folder went with its last type";
    // Expansion state survives a rebuild; the Test folder was expanded before the burst.
    EXPECT_TRUE(tree.IsExpanded(treeItemAt(tree, {"Test"}))) << "an opened folder stays open";

    // Deep was the only entry under New and Deeper, so both folders are expected to vanish in one
    // rebuild.
    factory.removeEntry(CatalogRecord("test.Deep", "Deep", "New\tDeeper\tDeep"));
    GuiIdleGenerator::instance().idle();
    EXPECT_FALSE(treeItemAt(tree, {"New"}).IsOk()) << "emptied folders go up the path";
    EXPECT_EQ(palette.treeBuilds(), builds + 2);
}

// Counts are written straight into UsageHistory before the palette exists, so the list is filled
// from stored counts when it is built.
TEST_F(PaletteTest, TheHistoryListsPlacedTypesMostPlacedFirst) {
    UsageHistory::countUse("test.Probe");
    for (int i = 0; i < 3; ++i) UsageHistory::countUse(kConstant);
    // A stored count for a type with no catalog record is expected to stay out of the list but
    // still be readable afterwards.
    AppConfig::instance().writeLong(UsageHistory::key("gone.type"), 9);  // no record: not shown, kept
    GizmolsTree& palette = makePalette();
    wxListCtrl& list = *palette.getHistoryList();
    EXPECT_EQ(list.GetId(), GizmolsTree::idList);
    ASSERT_EQ(list.GetColumnCount(), 2);
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
    ASSERT_TRUE(list.GetColumn(0, column));
    EXPECT_EQ(column.GetText(), "Gizmol");
    EXPECT_EQ(column.GetWidth(), 190);
    ASSERT_TRUE(list.GetColumn(1, column));
    EXPECT_EQ(column.GetText(), "#");
    EXPECT_EQ(column.GetWidth(), 40);
    // Sorted by count, highest first: Constant with 3 comes above Probe with 1.
    EXPECT_EQ(historyRows(list), (std::vector<std::string>{"Constant|3", "Probe|1"}));
    EXPECT_EQ(UsageHistory::count("gone.type"), 9);

    // The count is raised in UsageHistory first, then addToHistory refreshes the list. After four
    // more uses Probe reaches 5 and moves above Constant's 3.
    for (int i = 0; i < 4; ++i) {
        UsageHistory::countUse("test.Probe");
        palette.addToHistory("test.Probe");
    }
    EXPECT_EQ(historyRows(list), (std::vector<std::string>{"Probe|5", "Constant|3"}));

    // Two types of one name are two rows, each dragging its own type
    UsageHistory::countUse("test/twin.2");
    // Each twin is counted under its own id. twin.1 ends with 2 and twin.2 with 1, so twin.1 sorts
    // above twin.2 although it was added later.
    palette.addToHistory("test/twin.2");
    UsageHistory::countUse("test/twin.1");
    UsageHistory::countUse("test/twin.1");
    palette.addToHistory("test/twin.1");
    EXPECT_EQ(historyRows(list), (std::vector<std::string>{"Probe|5", "Constant|3", "Twin|2", "Twin|1"}));
    // Rows are zero-based, so row 2 is the first Twin. Row 4 lies past the last row and gives an
    // empty drag text.
    EXPECT_EQ(palette.dragTextOfRow(2), "test/twin.1");
    EXPECT_EQ(palette.dragTextOfRow(3), "test/twin.2");
    EXPECT_EQ(palette.dragTextOfRow(4), "");

    // Reset (what the reset-history command does), then the next placement
    UsageHistory::reset();
    // After a reset, addToHistory with an empty id is expected to leave the list empty.
    palette.addToHistory("");
    EXPECT_EQ(list.GetItemCount(), 0);
    UsageHistory::countUse(kConstant);
    palette.addToHistory(kConstant);
    EXPECT_EQ(historyRows(list), std::vector<std::string>{"Constant|1"});
}

// The second palette is created at the same fixed point (0, 70) as the first, yet it must come up
// at the rect the first one was moved to. The stored place wins over the constructor's position.
TEST_F(PaletteTest, ClosingHidesAndThePlaceIsKeptForTheNextPalette) {
    GizmolsTree& palette = makePalette();
    palette.Show();
    pumpEvents(100);
    palette.SetSize(wxRect(40, 90, 300, 520));
    pumpEvents(100);
    const wxRect placed = palette.GetRect();
    // Close(false) is vetoed, so it returns false and only hides the window. The window must then
    // be destroyed by hand before the next palette is made.
    EXPECT_FALSE(palette.Close(false)) << "a close is refused";
    EXPECT_FALSE(palette.IsShown());
    palette_->Destroy();
    palette_ = nullptr;
    pumpEvents(50);
    GizmolsTree& again = makePalette();
    EXPECT_EQ(again.GetRect(), placed);
}

// ---- Drops ----

/// A 600×500 patchbay in a frame of its own, showing a root group, with a
/// stand-in shell that records the placed types.
class PaletteDropTest : public PaletteTest {
protected:
    // With 600×500 the centre pixel is (300, 250), which maps to the scene origin at zoom 1 with
    // no pan.
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 500;

    // The command processor exists before the patchbay, because the patchbay is built with a
    // pointer to it. The group is set last, once the size is fixed.
    void SetUp() override {
        PaletteTest::SetUp();
        root_ = std::make_unique<GizmolGroup>();
        root_->setName("main");
        commands_ = std::make_unique<PatchbayCommandProcessor>();
        shell_ = std::make_unique<StandInPatchbayShell>();
        frame_ = new wxFrame(nullptr, wxID_ANY, "patchbay", wxPoint(300, 40), wxDefaultSize);
        patchbay_ = new Patchbay(frame_, commands_.get(), wxDefaultPosition, wxSize(kWidth, kHeight));
        // Both the frame's client size and the patchbay's size are set, so the drop arithmetic
        // sees exactly 600×500; the first drop test asserts this.
        frame_->SetClientSize(kWidth, kHeight);
        patchbay_->SetSize(kWidth, kHeight);
        patchbay_->setGroup(root_.get());
    }

    // Teardown runs in reverse of setup. The undo history is cleared while the patchbay and root
    // it was built against still exist, and the frame's deferred destruction is pumped through
    // before the shell, commands and root are freed.
    void TearDown() override {
        commands_->ClearCommands();
        frame_->Destroy();
        pumpEvents(20);
        shell_.reset();
        commands_.reset();
        root_.reset();
        PaletteTest::TearDown();
    }

    // The patchbay's own drop target. The dynamic_cast checks that it is the Patchbay's target
    // type and not some other wxDropTarget.
    PatchbayDropTarget& target() {
        auto* target = dynamic_cast<PatchbayDropTarget*>(patchbay_->GetDropTarget());
        EXPECT_NE(target, nullptr);
        return *target;
    }

    // Calls the text-drop handler directly, the handler a real drag ends in, without going through
    // the window system.
    bool drop(int x, int y, const std::string& text) { return target().OnDropText(x, y, wxString::FromUTF8(text)); }

    /// The modules of the root group.
    std::vector<Gizmol*> modules() const {
        std::vector<Gizmol*> found;
        for (const std::string& id : root_->getChildIds()) found.push_back(root_->getChild(id));
        return found;
    }

    std::unique_ptr<GizmolGroup> root_;
    std::unique_ptr<PatchbayCommandProcessor> commands_;
    std::unique_ptr<StandInPatchbayShell> shell_;
    wxFrame* frame_ = nullptr;
    Patchbay* patchbay_ = nullptr;
};

// Trace of the first drop: pixel (0, 0) is 300 left of and 250 above the centre. At zoom 1 with no
// pan that gives x = -300 and y = 250, with y growing upwards.
TEST_F(PaletteDropTest, ADropPlacesTheTypeUnderThePointerAsOneUndoableStep) {
    ASSERT_EQ(patchbay_->GetClientSize(), wxSize(kWidth, kHeight));
    root_->setModified(false);
    EXPECT_TRUE(drop(0, 0, kConstant));
    ASSERT_EQ(modules().size(), 1u);
    Gizmol& first = *modules()[0];
    EXPECT_EQ(first.getType(), kConstant);
    EXPECT_FLOAT_EQ(first.getGeometry(0).x, -300.0f);
    EXPECT_FLOAT_EQ(first.getGeometry(0).y, 250.0f);
    // Each drop is one command in the history, so two undos remove both modules.
    EXPECT_EQ(commands_->GetCommands().GetCount(), 1u);
    EXPECT_EQ(UsageHistory::count(kConstant), 1);
    EXPECT_EQ(shell_->placedTypes, std::vector<std::string>{kConstant});
    EXPECT_TRUE(root_->isModified());

    EXPECT_TRUE(drop(300, 250, kConstant));
    ASSERT_EQ(modules().size(), 2u);
    // Two drops of one type must give two distinct names.
    EXPECT_NE(modules()[0]->getName(), modules()[1]->getName());
    EXPECT_EQ(UsageHistory::count(kConstant), 2);
    EXPECT_EQ(shell_->placedTypes.size(), 2u);

    ASSERT_TRUE(commands_->Undo());
    EXPECT_EQ(modules().size(), 1u);
    ASSERT_TRUE(commands_->Undo());
    EXPECT_TRUE(modules().empty());
}

// The expected point is x = (px − width/2)/zoom − panX and y = (height/2 − py)/zoom − panY. For
// example, zoom 2 with pan (10, 20) at pixel (100, 400) gives (−200/2 − 10, −150/2 − 20) = (−110,
// −95).
TEST_F(PaletteDropTest, PanAndZoomAreTakenIntoTheDropPoint) {
    struct Case {
        float zoom, panX, panY;
        int px, py;
        float x, y;
    };
    const std::vector<Case> cases = {
        {1.0f, 40.0f, -25.0f, 300, 250, -40.0f, 25.0f},   // the centre gives minus the pan
        {2.0f, 0.0f, 0.0f, 450, 125, 75.0f, 62.5f},       // zoom 2: half the distance from the centre
        {2.0f, 10.0f, 20.0f, 100, 400, -110.0f, -95.0f},  // both
        {0.5f, 0.0f, 0.0f, 0, 500, -600.0f, -500.0f},
    };
    for (const Case& c : cases) {
        root_->setZoom(c.zoom);
        patchbay_->getScene()->setPan(c.panX, c.panY);
        // Zoom and pan change between cases but modules stay, so the new one is found by count.
        const std::size_t before = modules().size();
        ASSERT_TRUE(drop(c.px, c.py, "test.Probe"));
        ASSERT_EQ(modules().size(), before + 1);
        Gizmol* placed = nullptr;
        for (Gizmol* m : modules())
            if (m->getName() == "test.Probe " + std::to_string(before + 1)) placed = m;
        ASSERT_NE(placed, nullptr);
        EXPECT_FLOAT_EQ(placed->getGeometry(0).x, c.x) << c.zoom << " " << c.px;
        EXPECT_FLOAT_EQ(placed->getGeometry(0).y, c.y) << c.zoom << " " << c.py;
    }
}

// Text that is not exactly a known type id fails without a box: unknown ids, empty text, a
// trailing newline, very long text and a file URL. Only factory failures report an error. No case
// may leave a module, a count, an undo step or a modified root.
TEST_F(PaletteDropTest, RefusedDropsLeaveNoModuleNoCountAndNoUndoStep) {
    struct Case {
        std::string text;
        std::string title;  // empty: no box
        std::string message;
    };
    const std::vector<Case> cases = {
        {"test.Refused", "Cannot create gizmol", "Only one of these at the same time"},
        {"test.Nothing", "Error", "Cannot create gizmol"},
        {"no.such.type", "", ""},
        {"", "", ""},
        {"com.sarnox.Constant\n", "", ""},
        {std::string(5000, 'a'), "", ""},
        {"file:///home/user/some.wav", "", ""},
    };
    root_->setModified(false);
    for (const Case& c : cases) {
        notifier().messages.clear();
        // Printing is cut to 40 characters so the 5000-character case stays readable.
        EXPECT_FALSE(drop(10, 10, c.text)) << c.text.substr(0, 40);
        if (c.title.empty()) {
            EXPECT_TRUE(notifier().messages.empty()) << c.text.substr(0, 40);
        } else {
            ASSERT_EQ(notifier().messages.size(), 1u);
            EXPECT_EQ(notifier().messages[0].kind, MessageKind::Error);
            EXPECT_EQ(notifier().messages[0].title, c.title);
            EXPECT_EQ(notifier().messages[0].text, c.message);
        }
        // UsageHistory::all() is expected to stay empty: a refused drop takes no count at all, not
        // even a zero.
        EXPECT_TRUE(UsageHistory::all().empty()) << c.text.substr(0, 40);
    }
    EXPECT_TRUE(modules().empty());
    EXPECT_EQ(commands_->GetCommands().GetCount(), 0u);
    EXPECT_TRUE(shell_->placedTypes.empty());
    EXPECT_FALSE(root_->isModified());
}

// A group module is counted in the history, but the shell's placedTypes stays empty, so the
// palette never hears of it.
TEST_F(PaletteDropTest, AGroupModuleIsCountedButNotReportedToThePalette) {
    EXPECT_TRUE(drop(300, 250, "GizmolGroup"));
    EXPECT_EQ(modules().size(), 1u);
    EXPECT_EQ(UsageHistory::count("GizmolGroup"), 1);
    EXPECT_TRUE(shell_->placedTypes.empty());
}

// ---- In the main window ----

class PaletteInMainWindowTest : public PaletteTest {
protected:
    void SetUp() override {
        PaletteTest::SetUp();
        // A real main window, which builds its own palette as a child.
        window_ = new GizmolMainWindow(nullptr, wxID_ANY, "Sarnox Gizmol", wxPoint(300, 0), wxSize(800, 700),
                                       GizmolApp::mainWindowStyle());
        guiApp().setMainWindow(window_);
        window_->initialize();
        window_->Show();
        pumpEvents();
        patchbay_ = dynamic_cast<Patchbay*>(window_->getPatchbay());
        ASSERT_NE(patchbay_, nullptr);
        // The palette is found by the name makePalette also gives, searched only under this main
        // window.
        palette_in_ = dynamic_cast<GizmolsTree*>(wxWindow::FindWindowByName("Palette", window_));
        ASSERT_NE(palette_in_, nullptr) << "the palette, not a stand-in";
    }

    void TearDown() override {
        // The main window is closed before the base teardown, which then finds palette_ null,
        // since this fixture never sets it.
        closeMainWindow(window_);
        guiApp().setMainWindow(nullptr);
        PaletteTest::TearDown();
    }

    // The document's root group, not the fixture's root_ from the drop tests.
    GizmolGroup& root() { return *window_->getDocument()->getRootGroup(); }

    GizmolMainWindow* window_ = nullptr;
    Patchbay* patchbay_ = nullptr;
    GizmolsTree* palette_in_ = nullptr;
};

TEST_F(PaletteInMainWindowTest, ThePaletteStandsInTheMainWindowAndHearsOfDrops) {
    EXPECT_TRUE(palette_in_->IsShown());
    EXPECT_EQ(palette_in_->GetParent(), window_);
    const std::size_t before = root().getChildCount();
    auto* target = dynamic_cast<PatchbayDropTarget*>(patchbay_->GetDropTarget());
    ASSERT_NE(target, nullptr);
    // A drop through the main window's patchbay must reach the window's palette history and mark
    // the title changed with a trailing '*'.
    ASSERT_TRUE(target->OnDropText(20, 20, kConstant));
    EXPECT_EQ(root().getChildCount(), before + 1);
    EXPECT_EQ(historyRows(*palette_in_->getHistoryList()), std::vector<std::string>{"Constant|1"});
    EXPECT_EQ(window_->GetTitle().Last(), '*');

    // Tools > Palette toggles it
    wxCommandEvent toggle(wxEVT_MENU, idPalette);
    // The same menu event sent twice hides and then shows the palette again.
    window_->ProcessWindowEvent(toggle);
    EXPECT_FALSE(palette_in_->IsShown());
    window_->ProcessWindowEvent(toggle);
    EXPECT_TRUE(palette_in_->IsShown());
}

/// Runs pointer steps one after another from a timer, so that they go on
/// while the drag-and-drop loop runs inside the palette's drag handler.
class PointerScript : public wxTimer {
public:
    // Runs one queued step on each timer tick and stops itself when none are left.
    void Notify() override {
        if (steps.empty()) {
            Stop();
            return;
        }
        // The step is popped before it runs. A step that enters the drag loop spins events, the
        // timer fires again inside it, and the next step runs rather than the same one twice.
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
    }
    std::deque<std::function<void()>> steps;
};

TEST_F(PaletteInMainWindowTest, ARealMouseDragFromThePalettePlacesTheTypeUnderThePointer) {
    // The toolkit's drag loop sometimes never sees the simulated button release
    // on Xvfb and waits for ever; until the gesture is made from outside the
    // test program, the drop is tested through OnDropText above.
    GTEST_SKIP() << "the simulated drag can hang inside the toolkit's drag loop under Xvfb";
    // Nothing from here on runs while the skip above stands.
    wxTreeCtrl& tree = *palette_in_->getTree();
    const wxTreeItemId folder = treeItemAt(tree, {"Test"});
    ASSERT_TRUE(folder.IsOk());
    tree.Expand(folder);
    const wxTreeItemId leaf = treeItemAt(tree, {"Test", "Probe"});
    ASSERT_TRUE(leaf.IsOk());
    const std::size_t before = root().getChildCount();

    // Up to three attempts, stopping as soon as a module appears. Each attempt waits longer for
    // the windows to settle: 200, 500, then 800 ms.
    for (int attempt = 0; attempt < 3 && root().getChildCount() == before; ++attempt) {
        // The palette is raised last so it lies above the main window where the press lands.
        palette_in_->Raise();
        window_->Raise();
        palette_in_->Raise();
        pumpEvents(200 + 300 * attempt);
        tree.EnsureVisible(leaf);
        pumpEvents(100);
        wxRect rect;
        ASSERT_TRUE(tree.GetBoundingRect(leaf, rect, true));
        // Centre of the leaf's label, in screen coordinates, as the simulator needs.
        const wxPoint from = tree.ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
        const wxPoint to = patchbay_->ClientToScreen(wxPoint(200, 150));

        wxUIActionSimulator sim;
        PointerScript script;
        script.steps.push_back([&] { sim.MouseMove(from); });
        script.steps.push_back([&] { sim.MouseDown(); });
        // Eight small moves, 4 px right and 2 down each, are meant to pass the tree's drag
        // threshold before the long glide.
        for (int i = 1; i <= 8; ++i)
            script.steps.push_back([&, i] { sim.MouseMove(from + wxPoint(4 * i, 2 * i)); });
        // Ten equal steps along the line from the leaf to patchbay point (200, 150).
        for (int i = 1; i <= 10; ++i)
            script.steps.push_back([&, i] { sim.MouseMove(from + (to - from) * i / 10); });
        // A one-pixel nudge and a return, so the target gets a move at the final point.
        script.steps.push_back([&] { sim.MouseMove(to + wxPoint(1, 1)); });
        script.steps.push_back([&] { sim.MouseMove(to); });
        script.steps.push_back([&] { sim.MouseUp(); });
        // A drag the loaded machine began only after the release would wait for
        // one forever: a late release and Escape end it (the attempt is made again).
        for (int i = 0; i < 10; ++i) script.steps.push_back([] {});
        // The second release, ten ticks later, and the Escape after it end a drag that began only
        // after the first release.
        script.steps.push_back([&] { sim.MouseUp(); });
        for (int i = 0; i < 5; ++i) script.steps.push_back([] {});
        script.steps.push_back([&] { sim.Char(WXK_ESCAPE); });
        // One step per 80 ms. The 40 steps take about 3.2 s, well inside the 15 s cap below.
        script.Start(80);
        wxStopWatch watch;
        while (watch.Time() < 15000 && (script.IsRunning() || !script.steps.empty())) pumpEvents(50);
        script.Stop();
        // The drop may land after the script ends, so this waits up to 40 × 50 ms = 2 s for the
        // module.
        for (int i = 0; i < 40 && root().getChildCount() == before; ++i) pumpEvents(50);
    }
    ASSERT_EQ(root().getChildCount(), before + 1);
    Gizmol* placed = nullptr;
    for (const std::string& id : root().getChildIds())
        if (root().getChild(id)->getName().rfind("test.Probe", 0) == 0) placed = root().getChild(id);
    ASSERT_NE(placed, nullptr);
    double px = 0, py = 0;
    const wxSize size = patchbay_->GetClientSize();
    const float zoom = patchbay_->getScene()->getZoom();
    const GLVector pan = patchbay_->getScene()->getPan();
    // Maps the placed position back to a pixel, inverting the drop formula: pixel x = (x +
    // panX)·zoom + width/2, and y is flipped about the centre. Both must land within 3 pixels of
    // (200, 150).
    px = (placed->getGeometry(0).x + pan.x) * zoom + size.GetWidth() / 2.0;
    py = size.GetHeight() / 2.0 - (placed->getGeometry(0).y + pan.y) * zoom;
    EXPECT_NEAR(px, 200, 3);
    EXPECT_NEAR(py, 150, 3);
    EXPECT_EQ(UsageHistory::count("test.Probe"), 1);
    EXPECT_EQ(historyRows(*palette_in_->getHistoryList()), std::vector<std::string>{"Probe|1"});
}

}  // namespace
}  // namespace sarnox::test
