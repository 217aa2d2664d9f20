// The patchbay's context menus and their actions: the catalog menu, the enabling rules, modes, MIDI learn,
// tempo sync, renaming, alignment, grouping, and saving a group as a file of the groups library.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <wx/choicdlg.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

#include "engine/EngineLock.h"
#include "engine/GizmolGUI.h"
#include "engine/GizmolGroup.h"
#include "engine/Parameter.h"
#include "engine/PolyphonicGizmol.h"
#include "engine/SyncSource.h"
#include "engine/SyncSourceManager.h"
#include "factory/Factory.h"
#include "factory/GroupFactory.h"
#include "factory/UsageHistory.h"
#include "midi/MIDICCToParams.h"
#include "patchbay/AlignCommand.h"
#include "patchbay/AddGizmolCommand.h"
#include "patchbay/Body.h"
#include "patchbay/Cable.h"
#include "patchbay/GroupPropertiesAsker.h"
#include "patchbay/ParameterDialogs.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PatchbayCommandProcessor.h"
#include "patchbay/PolyphonyAsker.h"
#include "patchbay/Scene.h"
#include "platform/FileDialogs.h"
#include "support/ProbeGizmol.h"
#include "support/StandInPatchbayShell.h"
#include "ShellFixture.h"

namespace sarnox::test {
namespace {

/// Offers a few types of its own under paths that test the menu's folders.
class MenuTestFactory : public GizmolFactory {
public:
    // Returns a copy of the records, which the Factory lists together with those of the other
    // registered factories.
    std::vector<CatalogRecord> catalog() override { return records; }
    // Ignores which type is asked for and always makes a 1-in, 1-out probe named after the type
    // plus a running count, e.g. "test.Lonely 1" for the first one made.
    std::unique_ptr<Gizmol> create(const std::string& typeId) override {
        auto made = std::make_unique<ProbeGizmol>(sampleCounts(1, 1));
        made->setName(typeId + " " + std::to_string(++made_));
        return made;
    }
    // The probes own nothing that has to be released.
    void release() override {}

    // "Lonely" has no TAB in its path; "Building Blocks" and "effects" differ only in case; and
    // "test.Twin" appears twice with the same name under two paths, which is how the menu's choice
    // of a single entry is tested.
    std::vector<CatalogRecord> records = {
        CatalogRecord("test.Lonely", "Lonely", "Lonely"),
        CatalogRecord("test.upper", "Filter", "Building Blocks\tFilter"),
        CatalogRecord("test.lower", "filter", "effects\tfilter"),
        CatalogRecord("test.Twin", "Twin", "Twins\tA\tTwin"),
        CatalogRecord("test.Twin", "Twin", "Twins\tB\tTwin"),
    };

private:
    int made_ = 0;
};

/// A module that is a tempo source and may follow one.
class TempoProbe : public ProbeGizmol, public SyncSource {
public:
    // Adds the TempoSource and FollowsTempo capabilities to the probe's flags, which is what makes
    // the patchbay offer its Sync menu for this module.
    TempoProbe() : ProbeGizmol(sampleCounts(0, 1)), SyncSource(nullptr) {
        capabilities_ |= GizmolCapability::TempoSource | GizmolCapability::FollowsTempo;
    }
    // SyncSource's id and name are routed to the Gizmol's, so the sync manager's list and the menu
    // labels show the module's own name and id.
    const std::string& getOwnerId() const override { return getId(); }
    const std::string& getName() const override { return Gizmol::getName(); }
    void setName(const std::string& name) override { Gizmol::setName(name); }
};

/// A probe without a processing mode.
class ModelessProbe : public ProbeGizmol {
public:
    // Removes the ProcessingMode capability, so Mute has to leave this module's mode at Process.
    ModelessProbe() : ProbeGizmol(sampleCounts(1, 1)) { capabilities_ &= ~GizmolCapability::ProcessingMode; }
};

/// An editor window that only records whether it is shown.
class ShownEditor : public GizmolGUI {
public:
    // A fixed 10 by 10 window at the origin; only show() has any effect, and it just records the
    // flag.
    int getWidth() override { return 10; }
    int getHeight() override { return 10; }
    int getX() override { return 0; }
    int getY() override { return 0; }
    void show(bool show) override { shown = show; }
    bool shown = true;
};

/// Records what the patchbay asks of the parameter dialogs.
class RecordingParameterDialogs : public ParameterDialogs {
public:
    // install() returns the dialogs installed before; the constructor puts itself in place and the
    // destructor puts the previous ones back, so nested instances must end in reverse order.
    RecordingParameterDialogs() : previous_(install(this)) {}
    ~RecordingParameterDialogs() override { install(previous_); }
    void learnParameter(wxWindow*, Parameter& target, MIDICCSource& module) override {
        learned.push_back(target.getName() + " from " + module.getName());
    }
    void editExportedParameters(wxWindow*, GizmolGroup& group) override { exported.push_back(group.getName()); }
    std::vector<std::string> learned;
    std::vector<std::string> exported;

private:
    ParameterDialogs* previous_;
};

class CannedAsker : public GroupPropertiesAsker {
public:
    CannedAsker() : previous_(install(this)) {}
    ~CannedAsker() override { install(previous_); }
    // Always confirms, and hands back the canned properties whatever the group was.
    bool ask(wxWindow*, GizmolGroup&, GroupProperties& answer) override {
        answer = properties;
        return true;
    }
    GroupProperties properties;

private:
    GroupPropertiesAsker* previous_;
};

class CannedPolyphonyAsker : public PolyphonyAsker {
public:
    CannedPolyphonyAsker() : previous_(install(this)) {}
    ~CannedPolyphonyAsker() override { install(previous_); }
    // Records the module's name and sets two voices whatever was asked. It returns the scripted
    // choice, which is Cancel until a test changes it.
    PolyphonyChoice ask(wxWindow*, Gizmol& module, PolyphonySettings& answer) override {
        askedFor.push_back(module.getName());
        answer.voices = 2;
        return choice;
    }
    PolyphonyChoice choice = PolyphonyChoice::Cancel;
    std::vector<std::string> askedFor;

private:
    PolyphonyAsker* previous_;
};

/// Answers file dialogs with the scripted path and records what was asked.
class ScriptedFileDialogs : public FileDialogs {
public:
    ScriptedFileDialogs() : previous_(install(this)) {}
    ~ScriptedFileDialogs() override { install(previous_); }
    bool chooseFolder(const std::string&, const std::string&, std::string&) override { return false; }
    // Forwards with an empty proposed name, so both kinds of request are recorded the same way.
    bool chooseFiles(FileDialogKind kind, const std::string& message, const std::string& folder,
                     const std::string& wildcard, std::vector<std::string>& paths) override {
        return chooseFilesNamed(kind, message, folder, std::string(), wildcard, paths);
    }
    bool chooseFilesNamed(FileDialogKind kind, const std::string& message, const std::string& folder,
                          const std::string& name, const std::string& wildcard,
                          std::vector<std::string>& paths) override {
        kinds.push_back(kind);
        // Joins message, folder, proposed name and wildcard with '|'. The wildcard "Gizmol groups
        // (*.ggrp)|*.ggrp" holds a '|' of its own, so the joined string has five parts.
        asked.push_back(message + "|" + folder + "|" + name + "|" + wildcard);
        // With no scripted answer the dialog counts as cancelled and paths is left untouched.
        if (!answer) return false;
        paths = {*answer};
        return true;
    }
    std::optional<std::string> answer;
    std::vector<FileDialogKind> kinds;
    std::vector<std::string> asked;

private:
    FileDialogs* previous_;
};

// Reads the file's bytes unchanged; a file that cannot be opened gives an empty string.
std::string readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

/// The labels of a menu's items, folders marked with a trailing "/".
std::vector<std::string> labels(const wxMenu& menu) {
    // Separators are recorded as "-", so a menu's layout can be compared as one vector of strings.
    std::vector<std::string> found;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) found.push_back("-");
        else found.push_back(item->GetItemLabelText().utf8_string() + (item->IsSubMenu() ? "/" : ""));
    }
    return found;
}

/// The item reached by following the labels from the menu, or null.
wxMenuItem* itemAt(const wxMenu& menu, const std::vector<std::string>& path) {
    // Follows the labels one level at a time: each label is looked up in the current menu, then
    // the search moves into that item's submenu. A label that remains after a leaf item has been
    // reached finds no menu and gives null. For example, {"Lonely", "Lonely"} reaches the entry,
    // while {"Lonely"} alone reaches its folder.
    const wxMenu* here = &menu;
    wxMenuItem* found = nullptr;
    for (const std::string& label : path) {
        found = nullptr;
        if (!here) return nullptr;
        for (wxMenuItem* item : here->GetMenuItems())
            if (item->GetItemLabelText().utf8_string() == label) {
                found = item;
                break;
            }
        if (!found) return nullptr;
        here = found->GetSubMenu();
    }
    return found;
}

// An id missing from the menu fails the test and counts as disabled.
bool enabled(wxMenu& menu, int id) {
    wxMenuItem* item = menu.FindItem(id);
    EXPECT_NE(item, nullptr) << id;
    return item && item->IsEnabled();
}

class PatchbayMenusTest : public ShellFixture {
protected:
    // The test factory is registered with the global Factory, and a raw pointer to it is kept so
    // tests can add entries later. The root is named "main", a name the Parameters test expects.
    // The patchbay is sized 600 by 500 on a frame that is never shown, so the default menu point
    // (300, 250) is its centre.
    void SetUp() override {
        ShellFixture::SetUp();
        auto factory = std::make_unique<MenuTestFactory>();
        testFactory_ = factory.get();
        Factory::instance().registerFactory(std::move(factory));
        root_ = std::make_unique<GizmolGroup>();
        root_->setName("main");
        shell_ = std::make_unique<StandInPatchbayShell>();
        frame_ = new wxFrame(nullptr, wxID_ANY, "patchbay", wxPoint(300, 40), wxDefaultSize);
        patchbay_ = new Patchbay(frame_, &commands_, wxDefaultPosition, wxSize(600, 500));
        frame_->SetClientSize(600, 500);
        patchbay_->SetSize(600, 500);
        patchbay_->setGroup(root_.get());
    }

    // The undo history is emptied first, while the patchbay and the root group its commands were
    // made against still exist; the frame, the shell and the root go after it.
    void TearDown() override {
        commands_.ClearCommands();
        frame_->Destroy();
        pumpEvents(20);
        shell_.reset();
        root_.reset();
        ShellFixture::TearDown();
    }

    /// A module in the group (the root by default) with a body in the scene when the group is shown.
    template <typename Module = ProbeGizmol, typename... Args>
    Module& add(const std::string& name, float x, float y, GizmolGroup* group = nullptr, Args&&... args) {
        // Forwards the extra arguments to the module's constructor, initializes it, places it in
        // view 0, adds it to the given group or else to the root, and rebuilds the scene so a body
        // exists for select(). Only modules of the group the patchbay shows get a body.
        auto made = std::make_unique<Module>(std::forward<Args>(args)...);
        EXPECT_TRUE(made->init());
        made->setName(name);
        made->setGeometry(Geometry(x, y, 0, 0), 0);
        auto& placed = static_cast<Module&>(*(group ? group : root_.get())->addChild(std::move(made)));
        patchbay_->rebuildScene();
        return placed;
    }

    ProbeGizmol& probe(const std::string& name, const ChannelCounts& counts, float x = 0, float y = 0) {
        return add<ProbeGizmol>(name, x, y, nullptr, counts);
    }

    // Deselects everything, then selects the first body of each module in the vector's order, as
    // successive clicks would; the order matters where the first selected body is used, as in
    // Rename.
    void select(const std::vector<Gizmol*>& modules) {
        patchbay_->getScene()->deselectAll();
        for (Gizmol* module : modules) {
            std::vector<GLObject*> bodies;
            patchbay_->getScene()->collectObjectsOf(module, bodies);
            ASSERT_FALSE(bodies.empty()) << module->getName();
            bodies.front()->setSelected(true);
        }
    }

    /// Prepares the menu a right click at the point opens.
    wxMenu& open(wxPoint at = wxPoint(300, 250)) {
        // Only picks and fills the background or object menu for that point; nothing pops up, so
        // the returned menu can be inspected.
        wxMenu* menu = patchbay_->prepareContextMenu(at);
        EXPECT_NE(menu, nullptr);
        return *menu;
    }

    /// Sends the menu command as the toolkit does.
    void choose(int id) {
        // Sends the menu command straight through the patchbay's handlers, so it works without any
        // menu being open.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(patchbay_);
        patchbay_->ProcessWindowEvent(event);
    }

    std::vector<std::string> childNames(GizmolGroup& group) const {
        std::vector<std::string> names;
        for (const std::string& id : group.getChildIds()) names.push_back(group.getChild(id)->getName());
        return names;
    }

    MenuTestFactory* testFactory_ = nullptr;
    std::unique_ptr<GizmolGroup> root_;
    PatchbayCommandProcessor commands_;
    std::unique_ptr<StandInPatchbayShell> shell_;
    wxFrame* frame_ = nullptr;
    Patchbay* patchbay_ = nullptr;
};

// ---- Background menu ----

TEST_F(PatchbayMenusTest, TheBackgroundMenuFilesEveryTypeByItsLoweredPathWithTheRecordsPositionAsId) {
    // A palette entry's id is 12000 plus the record's index in the Factory's full list, e.g. index
    // 3 gives 12003; -1 means no such record.
    const std::vector<CatalogRecord> records = Factory::instance().allRecords();
    auto idOf = [&](const std::string& typeId, const std::string& path) {
        for (std::size_t k = 0; k < records.size(); ++k)
            if (records[k].typeId == typeId && records[k].displayPath == path) return 12000 + static_cast<int>(k);
        return -1;
    };
    wxMenu& menu = open();
    ASSERT_EQ(&menu, patchbay_->getBackgroundMenu());

    // Folders in the order the sorted entries first need them: "building blocks" before "effects"
    std::vector<std::string> top = labels(menu);
    // A label that is not found gives top.size(), which makes any ordering check against it fail.
    auto position = [&](const std::string& label) { return std::find(top.begin(), top.end(), label) - top.begin(); };
    EXPECT_LT(position("Building Blocks/"), position("effects/"));
    EXPECT_LT(position("effects/"), position("Lonely/"));
    // A path without a TAB is a top-level folder holding the entry itself
    wxMenuItem* lonely = itemAt(menu, {"Lonely", "Lonely"});
    ASSERT_NE(lonely, nullptr);
    EXPECT_EQ(lonely->GetId(), idOf("test.Lonely", "Lonely"));
    EXPECT_EQ(itemAt(menu, {"Lonely"})->GetId(), Patchbay::idCategoryFolder);
    // Nested folders from the TAB path, the program's own types among them
    wxMenuItem* constant = itemAt(menu, {"Building Blocks", "Math", "Constant"});
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(itemAt(menu, {"Building Blocks", "Math"})->GetId(), Patchbay::idNestedFolder);
    EXPECT_EQ(itemAt(menu, {"Building Blocks", "Filter"})->GetId(), idOf("test.upper", "Building Blocks\tFilter"));
    EXPECT_EQ(itemAt(menu, {"effects", "filter"})->GetId(), idOf("test.lower", "effects\tfilter"));
    // One entry for one name and type, the first in the factory's list
    EXPECT_NE(itemAt(menu, {"Twins", "A", "Twin"}), nullptr);
    EXPECT_EQ(itemAt(menu, {"Twins", "B"}), nullptr);

    // The fixed part
    const std::vector<std::string> tail(top.end() - 7, top.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"-", "Cut", "Copy", "Paste", "-", "Hide all windows", "Grouping/"}))
        << "the labels without their mnemonics";
    EXPECT_EQ(labels(*itemAt(menu, {"Grouping"})->GetSubMenu()),
              (std::vector<std::string>{"New", "Save current group", "Properties", "Parameters", "-", "Parent group",
                                        "Expand"}));
}

TEST_F(PatchbayMenusTest, EntriesPastTheLastPaletteIdAreLeftOut) {
    // 7100 extra records are more than the 7001 ids from 12000 to 19000, so the entries past the
    // last id must be left out.
    auto bulk = std::make_unique<MenuTestFactory>();
    for (int i = 0; i < 7100; ++i)
        bulk->records.emplace_back("bulk." + std::to_string(i), "Bulk " + std::to_string(i),
                                   "Bulk\tBulk " + std::to_string(i));
    Factory::instance().registerFactory(std::move(bulk));
    patchbay_->rebuildPaletteMenu();
    wxMenu& menu = open();
    int highest = 0;
    std::size_t entries = 0;
    // Walks every submenu and counts each leaf whose id lies in the palette range from 12000 up
    // to, but not including, 20000.
    std::function<void(const wxMenu&)> walk = [&](const wxMenu& here) {
        for (const wxMenuItem* item : here.GetMenuItems()) {
            if (item->IsSubMenu()) walk(*item->GetSubMenu());
            else if (item->GetId() >= 12000 && item->GetId() < 20000) {
                highest = std::max(highest, item->GetId());
                ++entries;
            }
        }
    };
    walk(menu);
    EXPECT_EQ(highest, 19000) << "no palette id runs into the MIDI-learn ids from 20000";
    EXPECT_LE(entries, 7001u);
}

TEST_F(PatchbayMenusTest, ABurstOfCatalogChangesRebuildsTheMenuOnceAtTheNextIdle) {
    // The build counter before the burst; three addEntry calls only mark the menu stale, and the
    // two idle calls after them must add exactly one build.
    const int builds = patchbay_->paletteMenuBuilds();
    GizmolFactory* owner = testFactory_;
    for (const char* name : {"One", "Two", "Three"})
        Factory::instance().addEntry(owner, CatalogRecord(std::string("late.") + name, name, std::string("Late\t") + name));
    EXPECT_TRUE(patchbay_->isPaletteMenuStale());
    EXPECT_EQ(patchbay_->paletteMenuBuilds(), builds) << "nothing is built per record";
    patchbay_->onGuiIdle();
    patchbay_->onGuiIdle();
    EXPECT_EQ(patchbay_->paletteMenuBuilds(), builds + 1);
    EXPECT_NE(itemAt(*patchbay_->getBackgroundMenu(), {"Late", "Three"}), nullptr);
}

TEST_F(PatchbayMenusTest, APaletteEntryPlacesItsTypeAtTheMenuPointAndCountsItLikeADrop) {
    // The menu point (0, 0) is the top-left corner. With the view centred on the scene's origin,
    // it maps to x = 0 - 300 = -300 and y = 250 - 0 = 250, so the scene's y axis points up.
    wxMenu& menu = open(wxPoint(0, 0));
    wxMenuItem* lonely = itemAt(menu, {"Lonely", "Lonely"});
    ASSERT_NE(lonely, nullptr);
    choose(lonely->GetId());
    ASSERT_EQ(root_->getChildCount(), 1u);
    Gizmol& placed = *root_->getChild(root_->getChildIds().front());
    EXPECT_FLOAT_EQ(placed.getGeometry(0).x, -300.0f);
    EXPECT_FLOAT_EQ(placed.getGeometry(0).y, 250.0f);
    // A type placed from the menu is counted in the usage history and reported to the shell as a
    // drop would be, and it is one undo step.
    EXPECT_EQ(UsageHistory::count("test.Lonely"), 1);
    EXPECT_EQ(shell_->placedTypes, std::vector<std::string>{"test.Lonely"});
    EXPECT_EQ(commands_.GetCommands().GetCount(), 1u);
}

TEST_F(PatchbayMenusTest, NewMakesAnEmptyGroupAtTheMenuPoint) {
    CannedAsker asker;
    asker.properties.name = "Fresh";
    // By the same mapping as above, (400, 150) becomes scene x = 400 - 300 = 100 and y = 250 - 150
    // = 100.
    open(wxPoint(400, 150));
    choose(Patchbay::idGroupSelection);
    ASSERT_EQ(root_->getChildCount(), 1u);
    auto* group = dynamic_cast<GizmolGroup*>(root_->getChild(root_->getChildIds().front()));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getChildCount(), 0u);
    EXPECT_FLOAT_EQ(group->getGeometry(0).x, 100.0f);
    EXPECT_FLOAT_EQ(group->getGeometry(0).y, 100.0f);
}

// ---- Enabling rules ----

TEST_F(PatchbayMenusTest, TheEnablingRulesFollowTheSelectionAndTheGroupShown) {
    ProbeGizmol& a = probe("A", sampleCounts(1, 1), 0, 0);
    ProbeGizmol& b = probe("B", sampleCounts(1, 1), 200, 0);
    ASSERT_TRUE(root_->addLink(LinkDescription(a.getId(), 0, b.getId(), 0)));
    // Both modules have one MIDI input; the adapter entry is expected on only for the one with two
    // sample outputs, as the table below shows.
    ChannelCounts oneOut;
    oneOut.midiIn = 1;
    oneOut.sampleOut = 1;
    ChannelCounts twoOuts = oneOut;
    twoOuts.sampleOut = 2;
    ProbeGizmol& one = probe("OneOut", oneOut, 0, 100);
    ProbeGizmol& two = probe("TwoOuts", twoOuts, 0, 200);

    // Root level, nothing selected: the background menu
    wxMenu& background = open();
    EXPECT_FALSE(enabled(background, Patchbay::idParentGroup));
    EXPECT_FALSE(enabled(background, Patchbay::idSaveCurrentGroup));
    EXPECT_FALSE(enabled(background, Patchbay::idParameters));
    EXPECT_FALSE(enabled(background, Patchbay::idExpand));
    EXPECT_FALSE(enabled(background, wxID_CUT));
    EXPECT_FALSE(enabled(background, wxID_COPY));

    struct Case {
        const char* what;
        std::vector<Gizmol*> selected;
        bool alignment, polyphonic;
    };
    // Each row names the selection, then whether Align and the Polyphonic Adapter entry should be
    // on for it.
    for (const Case& c : {Case{"two bodies", {&a, &b}, true, false},
                          Case{"a MIDI input and one sample output", {&one}, false, false},
                          Case{"a MIDI input and two sample outputs", {&two}, false, true}}) {
        select(c.selected);
        wxMenu& menu = open();
        ASSERT_EQ(&menu, patchbay_->getObjectMenu()) << c.what;
        EXPECT_EQ(enabled(menu, Patchbay::idAlignmentMenu), c.alignment) << c.what;
        EXPECT_EQ(enabled(menu, Patchbay::idPolyphonicAdapter), c.polyphonic) << c.what;
        EXPECT_TRUE(enabled(menu, wxID_CUT)) << c.what;
        EXPECT_TRUE(enabled(menu, wxID_COPY)) << c.what;
        EXPECT_TRUE(enabled(menu, Patchbay::idDelete)) << c.what;
        EXPECT_FALSE(enabled(menu, Patchbay::idParentGroup)) << c.what << ": at the root level";
        EXPECT_FALSE(enabled(menu, Patchbay::idExpand)) << c.what << ": no group";
    }

    // A cable alone leaves the module entries as the last opening made them
    wxMenu& before = open();
    const std::vector<std::string> entries = labels(before);
    patchbay_->getScene()->deselectAll();
    Cable* cable = patchbay_->getScene()->findCable(LinkDescription(a.getId(), 0, b.getId(), 0));
    ASSERT_NE(cable, nullptr);
    cable->setSelected(true);
    wxMenu& cableMenu = open();
    EXPECT_EQ(&cableMenu, patchbay_->getObjectMenu());
    EXPECT_EQ(labels(cableMenu), entries);
    EXPECT_FALSE(enabled(cableMenu, Patchbay::idPolyphonicAdapter));
}

TEST_F(PatchbayMenusTest, ProcessingModesAreCheckItemsAndLearnIdsStartAt20000) {
    ProbeGizmol& a = probe("A", sampleCounts(1, 1), 0, 0);
    ProbeGizmol& b = probe("B", sampleCounts(1, 1), 200, 0);
    // B is selected last and is in Passthrough, so the check marks show B's mode and not A's.
    b.setProcessingMode(ProcessingMode::Passthrough);
    select({&a, &b});
    wxMenu& menu = open();
    wxMenuItem* modes = menu.FindItem(Patchbay::idProcessingMenu);
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(labels(*modes->GetSubMenu()), (std::vector<std::string>{"Processing", "Mute", "Passthrough"}));
    EXPECT_TRUE(menu.FindItem(Patchbay::idPassthrough)->IsCheckable());
    EXPECT_TRUE(menu.IsChecked(Patchbay::idPassthrough)) << "the last selected body's mode";
    EXPECT_FALSE(menu.IsChecked(Patchbay::idProcess));

    std::vector<Parameter*> parameters;
    b.getLinkableParameters(parameters);
    wxMenuItem* learn = menu.FindItem(Patchbay::idLearnMenu);
    ASSERT_NE(learn, nullptr);
    // One learn item per linkable parameter, in the same order, with ids 20000, 20001 and so on.
    ASSERT_EQ(learn->GetSubMenu()->GetMenuItemCount(), parameters.size());
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        const wxMenuItem* item = learn->GetSubMenu()->FindItemByPosition(k);
        EXPECT_EQ(item->GetId(), 20000 + static_cast<int>(k));
        EXPECT_EQ(item->GetItemLabelText().utf8_string(), parameters[k]->getName());
    }
    // The module submenus stand after the polyphonic adapter, rebuilt at each opening
    std::vector<std::string> top = labels(menu);
    EXPECT_EQ(std::vector<std::string>(top.end() - 3, top.end()),
              (std::vector<std::string>{"Polyphonic Adapter", "Processing Mode/", "Control from MIDI/"}));
}

// ---- Actions ----

TEST_F(PatchbayMenusTest, MuteSkipsTheModulesWithoutAProcessingModeAndMarksTheLayout) {
    ProbeGizmol& a = probe("A", sampleCounts(1, 1), 0, 0);
    // The modeless probe sits between the two muted ones to show that Mute skips it rather than
    // stopping there.
    ModelessProbe& b = add<ModelessProbe>("B", 100, 0);
    ProbeGizmol& c = probe("C", sampleCounts(1, 1), 200, 0);
    select({&a, &b, &c});
    open();
    choose(Patchbay::idMute);
    EXPECT_EQ(a.getProcessingMode(), ProcessingMode::Mute);
    EXPECT_EQ(b.getProcessingMode(), ProcessingMode::Process);
    EXPECT_EQ(c.getProcessingMode(), ProcessingMode::Mute);
    // Mute marks the layout as changed through the shell, but it is no undo step.
    EXPECT_GE(shell_->marks, 1);
    EXPECT_EQ(commands_.GetCommands().GetCount(), 0u) << "no undo step";
}

TEST_F(PatchbayMenusTest, RenameAsksWithTheNameSelectedAndACancelChangesNothing) {
    ProbeGizmol& a = probe("Alpha", sampleCounts(1, 1), 0, 0);
    ProbeGizmol& b = probe("Beta", sampleCounts(1, 1), 100, 0);
    select({&a, &b});
    ModalAnswers boxes;
    std::string offered;
    long selectedFrom = -1, selectedTo = -1;
    // Runs when each dialog opens: records the value offered and its selected range, then types
    // "Gamma", which only an OK keeps.
    boxes.onEnter = [&](wxDialog& dialog) {
        auto* entry = dynamic_cast<wxTextEntryDialog*>(&dialog);
        ASSERT_NE(entry, nullptr);
        offered = entry->GetValue().utf8_string();
        for (wxWindow* child : dialog.GetChildren())
            if (auto* text = dynamic_cast<wxTextCtrl*>(child)) text->GetSelection(&selectedFrom, &selectedTo);
        entry->SetValue("Gamma");
    };
    // The answers are used in order, one per dialog: Cancel for the first rename and OK for the
    // second.
    boxes.answers = {wxID_CANCEL, wxID_OK};
    choose(Patchbay::idRename);  // F2's command, without the menu open
    EXPECT_EQ(boxes.titles, std::vector<std::string>{"Rename"});
    EXPECT_EQ(offered, "Alpha") << "the first selected body";
    EXPECT_EQ(selectedFrom, 0);
    // Selecting 0 to 5 covers the whole of "Alpha", so typing replaces the old name.
    EXPECT_EQ(selectedTo, 5);
    EXPECT_EQ(a.getName(), "Alpha") << "cancelled";
    choose(Patchbay::idRename);
    EXPECT_EQ(a.getName(), "Gamma");
    EXPECT_EQ(b.getName(), "Beta");
}

TEST_F(PatchbayMenusTest, TheAlignEntriesSubmitTheirModes) {
    ProbeGizmol& a = probe("A", sampleCounts(1, 1), 0, 0);
    ProbeGizmol& b = probe("B", sampleCounts(1, 1), 200, 80);
    select({&a, &b});
    open();
    choose(Patchbay::idAlignLeft);
    // Align left moves every x to the lowest one, here A's 0, and leaves y alone.
    EXPECT_FLOAT_EQ(b.getGeometry(0).x, 0.0f) << "left: every x the lowest";
    EXPECT_FLOAT_EQ(b.getGeometry(0).y, 80.0f);
    choose(Patchbay::idAlignTop);
    // Since the scene's y axis points up, top means the highest y, here B's 80.
    EXPECT_FLOAT_EQ(a.getGeometry(0).y, 80.0f) << "top: every y the highest";
    EXPECT_EQ(commands_.GetCommands().GetCount(), 2u);
    EXPECT_EQ(commands_.GetCurrentCommand()->GetName(), "Align Selection");
}

TEST_F(PatchbayMenusTest, LearningAsksWhichMidiSourceAndSaysWhenThereIsNone) {
    ProbeGizmol& target = probe("Target", sampleCounts(1, 1), 0, 0);
    std::vector<Parameter*> parameters;
    target.getLinkableParameters(parameters);
    ASSERT_FALSE(parameters.empty());
    parameters[0]->setName("Cutoff");
    RecordingParameterDialogs dialogs;
    select({&target});
    open();

    // A source the undo history holds is no source of the layout
    auto held = std::make_unique<MIDICCToParams>();
    // The source is added and then undone, so it exists only inside the undo history; the search
    // for sources must look at the layout only and so find none.
    ASSERT_TRUE(commands_.Submit(new AddGizmolCommand(*root_, std::move(held), patchbay_), true));
    ASSERT_TRUE(commands_.Undo());
    select({&target});
    choose(Patchbay::idLearnFirst);
    ASSERT_EQ(notifier().messages.size(), 1u);
    EXPECT_EQ(notifier().messages[0].title, "Error");
    EXPECT_EQ(notifier().messages[0].text,
              "You need at least a MIDI input in the patchbay \n to control a parameter from a MIDI controller");

    // One source: straight to the learn dialog
    auto& nested = *static_cast<GizmolGroup*>(root_->addChild(std::make_unique<GizmolGroup>(root_.get())));
    nested.setName("inner");
    add<MIDICCToParams>("Keys", 0, 300, &nested);
    select({&target});
    choose(Patchbay::idLearnFirst);
    EXPECT_EQ(dialogs.learned, std::vector<std::string>{"Cutoff from Keys"}) << "found inside a nested group";

    // Two: the choice, with the prompt; a cancel learns nothing
    add<MIDICCToParams>("Pads", 0, 400);
    select({&target});
    ModalAnswers boxes;
    std::string prompt;
    boxes.onEnter = [&](wxDialog& dialog) {
        for (wxWindow* child : dialog.GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child)) prompt += text->GetLabel().utf8_string();
        // Picks the second source, the one at index 1, before the dialog is answered.
        if (auto* choice = dynamic_cast<wxSingleChoiceDialog*>(&dialog)) choice->SetSelection(1);
    };
    boxes.answers = {wxID_CANCEL, wxID_OK};
    choose(Patchbay::idLearnFirst);
    EXPECT_EQ(boxes.titles, std::vector<std::string>{"Select MIDI device"});
    EXPECT_EQ(prompt, "Learn parameter Cutoff from which MIDI device?");
    EXPECT_EQ(dialogs.learned.size(), 1u);
    choose(Patchbay::idLearnFirst);
    ASSERT_EQ(dialogs.learned.size(), 2u);
    EXPECT_EQ(dialogs.learned[1].substr(0, 11), "Cutoff from");
    // A stale parameter index does nothing
    choose(Patchbay::idLearnFirst + static_cast<int>(parameters.size()));
    EXPECT_EQ(dialogs.learned.size(), 2u);
}

TEST_F(PatchbayMenusTest, TheSyncListSkipsTheOwnSourceOffersSameAsGroupAndRefusesACircle) {
    auto& inner = *static_cast<GizmolGroup*>(root_->addChild(std::make_unique<GizmolGroup>(root_.get())));
    inner.setName("inner");
    patchbay_->setGroup(&inner);
    TempoProbe& a = add<TempoProbe>("SeqA", 0, 0, &inner);
    TempoProbe& b = add<TempoProbe>("SeqB", 200, 0, &inner);
    auto& foreign = *static_cast<GizmolGroup*>(root_->addChild(std::make_unique<GizmolGroup>(root_.get())));
    foreign.setName("other");
    // Exactly these sources, in this order, are offered during the test
    SyncSourceManager& manager = SyncSourceManager::instance();
    std::vector<SyncSource*> others;
    {
        // The list is read under the engine lock, as the engine may use it at the same time.
        EngineLockGuard guard;
        others = manager.getSelectableSources();
    }
    for (SyncSource* source : others) manager.removeSelectableSource(source);
    const std::vector<SyncSource*> offered = {&a, &foreign, &b, &inner};
    for (SyncSource* source : offered) manager.addSelectableSource(source);

    select({&a});
    wxMenu& menu = open();
    wxMenuItem* sync = menu.FindItem(Patchbay::idSyncMenu);
    ASSERT_NE(sync, nullptr);
    EXPECT_TRUE(sync->IsEnabled());
    EXPECT_EQ(labels(*sync->GetSubMenu()), (std::vector<std::string>{"SeqB", "Same as group", "-", "UnSync"}));
    // Ids are handed out from 21000 in the list's order, skipping A itself. The foreign group
    // takes 21000 but has no item, B gets 21001, and the shown group gets 21002 under the label
    // "Same as group".
    EXPECT_EQ(patchbay_->syncMenuSources(),
              (std::map<int, std::string>{{21000, foreign.getId()}, {21001, b.getId()}, {21002, inner.getId()}}))
        << "the own source uses no id; the foreign group's uses one without an item";
    EXPECT_EQ(sync->GetSubMenu()->FindItem(21001)->GetItemLabelText(), "SeqB");
    EXPECT_FALSE(enabled(menu, Patchbay::idUnSync));

    // B follows A; A following B would close a circle
    select({&b});
    open();
    // With B selected, A is no longer skipped and takes the first id, 21000.
    EXPECT_EQ(patchbay_->syncMenuSources().at(21000), a.getId());
    choose(21000);
    EXPECT_EQ(b.getSyncSource(), static_cast<SyncSource*>(&a));
    select({&a});
    open();
    const int marks = shell_->marks;
    // For A, 21001 is B again; since B already follows A, the choice is refused with an error and
    // the layout is not marked.
    choose(21001);
    EXPECT_EQ(a.getSyncSource(), nullptr);
    ASSERT_EQ(notifier().messages.size(), 1u);
    EXPECT_EQ(notifier().messages[0].text, "Circular link detected.\nNot Syncing gizmols");
    EXPECT_EQ(shell_->marks, marks);

    // UnSync is offered once B follows a source, and lets it go
    select({&b});
    wxMenu& again = open();
    EXPECT_TRUE(again.IsChecked(21000));
    EXPECT_TRUE(enabled(again, Patchbay::idUnSync));
    choose(Patchbay::idUnSync);
    EXPECT_EQ(b.getSyncSource(), nullptr);
    EXPECT_GT(shell_->marks, marks);
    // The test sources are removed before the original ones return, and the patchbay goes back to
    // showing the root.
    for (SyncSource* source : offered) manager.removeSelectableSource(source);
    for (SyncSource* source : others) manager.addSelectableSource(source);
    patchbay_->setGroup(root_.get());
}

TEST_F(PatchbayMenusTest, ParametersOpensTheExportsOfTheActiveGroupOrOfTheSelectedGroupOnly) {
    RecordingParameterDialogs dialogs;
    ProbeGizmol& a = probe("A", sampleCounts(1, 1), 0, 0);
    ProbeGizmol& b = probe("B", sampleCounts(1, 1), 200, 0);
    ASSERT_TRUE(root_->addLink(LinkDescription(a.getId(), 0, b.getId(), 0)));
    patchbay_->rebuildScene();
    // With nothing selected, the exports of the group shown, "main", are opened.
    choose(Patchbay::idParameters);
    EXPECT_EQ(dialogs.exported, std::vector<std::string>{"main"});
    patchbay_->getScene()->findCable(LinkDescription(a.getId(), 0, b.getId(), 0))->setSelected(true);
    // Only a cable is selected, so no group is picked and no dialog opens.
    choose(Patchbay::idParameters);
    EXPECT_EQ(dialogs.exported.size(), 1u) << "a cable alone";
}

TEST_F(PatchbayMenusTest, TheGroupingEntriesEnterLeaveAndEditGroupsAndDeleteIsOneUndoStep) {
    CannedAsker asker;
    asker.properties.name = "renamed";
    auto& inner = *static_cast<GizmolGroup*>(root_->addChild(std::make_unique<GizmolGroup>(root_.get())));
    inner.setName("inner");
    inner.setGeometry(Geometry(0, 0, 0, 0), 0);
    ProbeGizmol& loose = probe("Loose", sampleCounts(1, 1), 200, 0);

    select({&loose});
    // Expand on a module that is not a group leaves the patchbay on the root.
    choose(Patchbay::idExpand);
    EXPECT_EQ(patchbay_->getGroup(), root_.get()) << "not a group";
    select({&inner});
    choose(Patchbay::idSelectedGroupProperties);
    EXPECT_EQ(inner.getName(), "renamed");
    patchbay_->rebuildScene();  // the hidden patchbay builds its scene only when asked
    select({&inner});
    choose(Patchbay::idExpand);
    EXPECT_EQ(patchbay_->getGroup(), &inner);
    choose(Patchbay::idParentGroup);
    EXPECT_EQ(patchbay_->getGroup(), root_.get());
    // A second Parent group at the root keeps the root, since it has no parent.
    choose(Patchbay::idParentGroup);
    EXPECT_EQ(patchbay_->getGroup(), root_.get()) << "the root has no parent";

    const std::size_t steps = commands_.GetCommands().GetCount();
    patchbay_->rebuildScene();
    select({&loose});
    // However much the delete removes, it must be a single undo step named "Delete Selection".
    choose(Patchbay::idDelete);
    EXPECT_EQ(childNames(*root_), std::vector<std::string>{"renamed"});
    EXPECT_EQ(commands_.GetCommands().GetCount(), steps + 1);
    EXPECT_EQ(commands_.GetCurrentCommand()->GetName(), "Delete Selection");
    ASSERT_TRUE(commands_.Undo());
    EXPECT_EQ(root_->getChildCount(), 2u);
}

TEST_F(PatchbayMenusTest, ThePolyphonicAdapterEntryWrapsTheFirstSelectedModuleAsTheDialogAnswers) {
    auto& voice = *static_cast<GizmolGroup*>(root_->addChild(std::make_unique<GizmolGroup>(root_.get())));
    voice.setName("Voice");
    ChannelCounts counts;
    counts.midiIn = 1;
    counts.sampleOut = 2;
    ASSERT_TRUE(voice.setChannelCounts(counts));
    voice.setGeometry(Geometry(0, 0, 0, 0), 0);
    ProbeGizmol& other = probe("Other", sampleCounts(1, 1), 200, 0);
    select({&voice, &other});
    CannedPolyphonyAsker asker;
    // Only the first selected module, the voice, is asked about. The canned Cancel means nothing
    // is submitted to the history.
    choose(Patchbay::idPolyphonicAdapter);
    EXPECT_EQ(asker.askedFor, std::vector<std::string>{"Voice"});
    EXPECT_EQ(commands_.GetCommands().GetCount(), 0u) << "cancelled";

    asker.choice = PolyphonyChoice::Apply;
    patchbay_->rebuildScene();
    select({&voice});
    // With Apply, the two voices set by the canned asker are used, the voice becomes the adapter's
    // voice zero, and undo puts the voice back in the root.
    choose(Patchbay::idPolyphonicAdapter);
    PolyphonicGizmol* adapter = nullptr;
    for (const std::string& id : root_->getChildIds())
        if (auto* found = dynamic_cast<PolyphonicGizmol*>(root_->getChild(id))) adapter = found;
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->getVoiceZero(), &voice);
    EXPECT_EQ(adapter->getVoiceCount(), 2u);
    EXPECT_EQ(commands_.GetCommands().GetCount(), 1u);
    ASSERT_TRUE(commands_.Undo());
    EXPECT_EQ(voice.getParentGroup(), root_.get());
}

TEST_F(PatchbayMenusTest, HideAllWindowsHidesTheEditorsOfTheGroupShownAndOfItsNestedGroups) {
    auto& inner = *static_cast<GizmolGroup*>(root_->addChild(std::make_unique<GizmolGroup>(root_.get())));
    ProbeGizmol& top = probe("Top", sampleCounts(1, 1));
    ProbeGizmol& deep = add<ProbeGizmol>("Deep", 0, 0, &inner, sampleCounts(1, 1));
    auto topEditor = std::make_unique<ShownEditor>();
    auto deepEditor = std::make_unique<ShownEditor>();
    ShownEditor* topShown = topEditor.get();
    ShownEditor* deepShown = deepEditor.get();
    top.setGui(std::move(topEditor));
    deep.setGui(std::move(deepEditor));
    open();
    // Hides the editors of the group shown and of every group nested in it, here the inner one;
    // the editor objects are not destroyed.
    choose(Patchbay::idHideAllWindows);
    EXPECT_FALSE(topShown->shown);
    EXPECT_FALSE(deepShown->shown);
    EXPECT_EQ(top.getGuiWindow(), topShown) << "the windows stay alive";
}

// ---- Saving a group ----

class SaveGroupTest : public PatchbayMenusTest {
protected:
    // A group named "Drums" with one sample output and a "Kick" inside it is selected before each
    // test. GroupFactory's existing instance provides the groups folder and the catalog the saved
    // type joins.
    void SetUp() override {
        PatchbayMenusTest::SetUp();
        drums_ = static_cast<GizmolGroup*>(root_->addChild(std::make_unique<GizmolGroup>(root_.get())));
        drums_->setName("Drums");
        ASSERT_TRUE(drums_->setChannelCounts(sampleCounts(0, 1)));
        drums_->setGeometry(Geometry(0, 0, 0, 0), 0);
        add<ProbeGizmol>("Kick", 0, 0, drums_, sampleCounts(1, 1));
        patchbay_->rebuildScene();
        select({drums_});
        library_ = GroupFactory::existingInstance();
        ASSERT_NE(library_, nullptr);
    }

    std::string groupsFolder() const { return library_->groupsFolder(); }

    ScriptedFileDialogs files_;
    GizmolGroup* drums_ = nullptr;
    GroupFactory* library_ = nullptr;
};

TEST_F(SaveGroupTest, SavingProposesTheGroupsNameInTheGroupsFolderAndOffersTheNewType) {
    const std::string path = groupsFolder() + "/Drums.ggrp";
    files_.answer = path;
    const std::size_t records = Factory::instance().allRecords().size();
    open();
    choose(Patchbay::idSaveSelectedGroup);
    ASSERT_EQ(files_.asked.size(), 1u);
    EXPECT_EQ(files_.kinds[0], FileDialogKind::Save);
    EXPECT_EQ(files_.asked[0], "Select a file|" + groupsFolder() + "|Drums.ggrp|Gizmol groups (*.ggrp)|*.ggrp");
    // No question is asked, since no file exists at the path and the media pool is empty.
    EXPECT_TRUE(notifier().questions.empty()) << "no file there and an empty media pool";
    const std::string text = readWholeFile(path);
    EXPECT_NE(text.find("<BoardLayout>"), std::string::npos);
    // The saved file must hold the board layout and no media pool section.
    EXPECT_EQ(text.find("<MediaPool"), std::string::npos);
    EXPECT_NE(text.find("Kick"), std::string::npos);

    // The groups library, the palette's catalog and the menu have the type
    EXPECT_EQ(Factory::instance().allRecords().size(), records + 1);
    ASSERT_FALSE(library_->catalogEntries().empty());
    // The saved type grew the catalog; the next idle rebuilds the background menu, which should
    // then list "Drums".
    patchbay_->onGuiIdle();
    bool inMenu = false;
    std::function<void(const wxMenu&)> walk = [&](const wxMenu& here) {
        for (const wxMenuItem* item : here.GetMenuItems()) {
            if (item->IsSubMenu()) walk(*item->GetSubMenu());
            else if (item->GetItemLabelText() == "Drums") inMenu = true;
        }
    };
    walk(*patchbay_->getBackgroundMenu());
    EXPECT_TRUE(inMenu);
    // Nothing changed in the layout or its history
    EXPECT_EQ(drums_->getParentGroup(), root_.get());
    EXPECT_EQ(root_->getChild(drums_->getId()), drums_);
    EXPECT_EQ(commands_.GetCommands().GetCount(), 0u);
}

TEST_F(SaveGroupTest, OverwritingAsksFirstAndNoLeavesTheFileAndRegistersNothing) {
    const std::string path = groupsFolder() + "/Taken.ggrp";
    // The file exists with known contents, and the scripted answer to "Overwrite?" is No.
    std::ofstream(path) << "keep me";
    files_.answer = path;
    const std::size_t records = Factory::instance().allRecords().size();
    notifier().answerQuestionsWith(false);
    choose(Patchbay::idSaveSelectedGroup);
    ASSERT_EQ(notifier().questions.size(), 1u);
    EXPECT_EQ(notifier().questions[0].title, "Save as...");
    EXPECT_EQ(notifier().questions[0].text, "File exists. Overwrite?");
    EXPECT_EQ(readWholeFile(path), "keep me");
    EXPECT_EQ(Factory::instance().allRecords().size(), records);
}

TEST_F(SaveGroupTest, AFailingWriteLeavesTheShownGroupIntact) {
    // The folder in the path does not exist, so writing fails, and an error is shown while the
    // group that is shown stays as it was.
    files_.answer = groupsFolder() + "/no such folder/Drums.ggrp";
    patchbay_->setGroup(drums_);
    choose(Patchbay::idSaveCurrentGroup);
    ASSERT_EQ(notifier().messages.size(), 1u);
    EXPECT_EQ(notifier().messages[0].title, "Error");
    EXPECT_EQ(patchbay_->getGroup(), drums_);
    EXPECT_EQ(root_->getChild(drums_->getId()), drums_);
    EXPECT_EQ(childNames(*drums_), std::vector<std::string>{"Kick"});
    patchbay_->setGroup(root_.get());
}

TEST_F(SaveGroupTest, TheProposedNameCannotPointTheDialogElsewhere) {
    // Each '.', '/' and '\' in the name becomes '_', and ".ggrp" is appended: "../../" gives six
    // underscores. An empty name becomes "Group".
    EXPECT_EQ(Patchbay::groupFileName("../../etc/passwd"), "______etc_passwd.ggrp");
    EXPECT_EQ(Patchbay::groupFileName("a\\b"), "a_b.ggrp");
    EXPECT_EQ(Patchbay::groupFileName("Drums"), "Drums.ggrp");
    EXPECT_EQ(Patchbay::groupFileName(""), "Group.ggrp");
    drums_->setName("../x");
    // No answer is scripted, so the save dialog is cancelled and only the proposed name,
    // "___x.ggrp", is checked.
    choose(Patchbay::idSaveSelectedGroup);  // cancelled: no answer scripted
    ASSERT_EQ(files_.asked.size(), 1u);
    EXPECT_NE(files_.asked[0].find("|___x.ggrp|"), std::string::npos) << files_.asked[0];
}

}  // namespace
}  // namespace sarnox::test
