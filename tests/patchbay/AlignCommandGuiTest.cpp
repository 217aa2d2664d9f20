// Lining up and spacing out selected bodies: the computed places, and Do, Undo and Redo on a shown group.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>

#include <gtest/gtest.h>

#include "engine/GizmolGroup.h"
#include "patchbay/AlignCommand.h"
#include "patchbay/Body.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PatchbayCommandProcessor.h"
#include "patchbay/PatchbayFixture.h"
#include "patchbay/PatchbayShell.h"
#include "patchbay/Scene.h"
#include "support/GuiTestApp.h"
#include "support/ProbeGizmol.h"

namespace sarnox::test {
namespace {

using Mode = AlignCommand::Mode;

// One box for `arrange`: an id with its place and the width and height that the edge, centre and
// spacing cases need.
struct Box {
    std::string id;
    float x, y, w, h;
};

/// The places `arrange` gives, by id: "id x y" per box in the order applied.
std::string arranged(const std::vector<Box>& boxes, Mode mode) {
    // Each entry is keyed by the box id and part 0, so a repeated id in `boxes` would overwrite
    // the earlier entry instead of adding one.
    std::map<AlignCommand::Key, AlignCommand::Entry> entries;
    for (const Box& box : boxes) {
        AlignCommand::Entry entry;
        entry.x = box.x;
        entry.y = box.y;
        entry.w = box.w;
        entry.h = box.h;
        entries[{box.id, 0}] = entry;
    }
    std::string text;
    // Iterating the result of `arrange`, not `entries`, keeps its order: in the distribute cases
    // the lines come out sorted by place, for example b, c, a when spacing vertically.
    for (const auto& [key, entry] : AlignCommand::arrange(entries, mode)) {
        char line[96];
        // %g prints whole numbers without a decimal point, so a truncated place reads as -20, not
        // -20.000000.
        std::snprintf(line, sizeof line, "%s %g %g\n", key.first.c_str(), entry.x, entry.y);
        text += line;
    }
    return text;
}

// Worked numbers behind the expected text: Left takes the smallest x, -20.9, truncated toward zero
// to -20, for every box; Right lines up the right edges at the largest, 100, so b of width 50 goes
// to x 50; Top takes the largest y, 10.5, and Bottom the smallest, -4.7, each truncated to 10 and
// -4.
TEST(AlignArrangeTest, WorkedNumbersOfEachKind) {
    struct Case {
        const char* what;
        Mode mode;
        std::vector<Box> boxes;
        std::string expected;
    };
    // Centring uses the middle of the span of all boxes: across, (0 + 250) / 2 = 125 puts a (width
    // 100) at 75 and b (width 50) at 100; down, (0 + 131) / 2 = 65.5 minus half of each height,
    // truncated, gives 55 and 50.
    const std::vector<Case> cases = {
        {"left truncates toward zero", Mode::Left,
         {{"a", 10.7f, 1, 100, 20}, {"b", 50.2f, 2, 100, 20}, {"c", -20.9f, 3, 100, 20}},
         "a -20 1\nb -20 2\nc -20 3\n"},
        {"right lines up the right edges", Mode::Right, {{"a", 0, 0, 100, 20}, {"b", 30, 0, 50, 20}},
         "a 0 0\nb 50 0\n"},
        {"centre vertically", Mode::CenterVertically, {{"a", 0, 0, 100, 20}, {"b", 200, 9, 50, 20}},
         "a 75 0\nb 100 9\n"},
        {"centre horizontally", Mode::CenterHorizontally, {{"a", 0, 0, 100, 20}, {"b", 0, 101, 100, 30}},
         "a 0 55\nb 0 50\n"},
        {"top takes the highest y", Mode::Top, {{"a", 1, 10.5f, 10, 20}, {"b", 2, -4, 10, 20}}, "a 1 10\nb 2 10\n"},
        {"bottom takes the lowest y", Mode::Bottom, {{"a", 1, 10.5f, 10, 20}, {"b", 2, -4.7f, 10, 20}},
         "a 1 -4\nb 2 -4\n"},
        {"distribute horizontally", Mode::DistributeHorizontally,
         {{"c", 300, 0, 100, 20}, {"a", 0, 0, 60, 20}, {"b", 150, 0, 80, 20}}, "a 0 0\nb 80 0\nc 180 0\n"},
        {"distribute vertically", Mode::DistributeVertically,
         {{"a", 0, 100, 50, 20}, {"b", 0, 5, 50, 20}, {"c", 0, 40, 50, 20}}, "b 0 5\nc 0 75\na 0 145\n"},
        {"equal places keep the id text order", Mode::DistributeHorizontally,
         {{"module9", 5.9f, 0, 40, 20}, {"module10", 5.2f, 0, 30, 20}}, "module10 5 0\nmodule9 55 0\n"},
        {"nothing recorded", Mode::Left, {}, ""},
    };
    // Distributing starts at the first box's truncated place and leaves 20 across and 50 down: a 0
    // + 60 + 20 gives b 80, then 80 + 80 + 20 gives c 180; down, b 5 + 20 + 50 gives c 75. Equal
    // truncated places (5.9 and 5.2 both become 5) fall back to id text, where module10 sorts
    // before module9.
    for (const Case& c : cases) EXPECT_EQ(arranged(c.boxes, c.mode), c.expected) << c.what;
}

/// Three modules and a duplex-like one with two bodies, shown in a hidden patchbay.
class AlignCommandTest : public PatchbayFixture {
protected:
    void SetUp() override {
        PatchbayFixture::SetUp();
        root_ = std::make_unique<GizmolGroup>();
        root_->setName("main");
        a_ = &module("A", Geometry(10.7f, 20, 7, 8));
        b_ = &module("B", Geometry(150, -40.5f, 0, 0));
        c_ = &module("C", Geometry(-30, 90, 3, 4));
        card_ = &module("Card", Geometry(0, -50, 100, 20));
        // Two geometries on the card make a body with part 1 possible; the fractional x and y of A
        // and B make truncation show after each mode.
        card_->setGeometries({Geometry(0, -50, 100, 20), Geometry(400, 300, 100, 20)});
        // Switched on before the patchbay is made and off again in TearDown, so the setting does
        // not carry over into other tests.
        PatchbayShell::setDrawingWithoutShell(true);
        frame_ = new wxFrame(nullptr, wxID_ANY, "align");
        patchbay_ = new Patchbay(frame_, &commands_, wxDefaultPosition, wxSize(400, 300));
        patchbay_->setGroup(root_.get());
        patchbay_->rebuildScene();
        // The card's second body; the scene made its first.
        second_ = new Body(patchbay_->getScene(), card_, 100, 20, GLVector(), GLColor(), 1);
    }

    // Commands are cleared while the patchbay they were given still exists; `Destroy` only
    // schedules the frame's deletion, so events are pumped to let it run before the group the
    // patchbay shows is freed.
    void TearDown() override {
        commands_.ClearCommands();
        frame_->Destroy();
        pumpEvents(20);
        root_.reset();
        PatchbayShell::setDrawingWithoutShell(false);
        PatchbayFixture::TearDown();
    }

    // Each module gets one input and one output and its place as geometry 0; the returned
    // reference points at the object the group now owns.
    ProbeGizmol& module(const std::string& name, const Geometry& place) {
        auto made = std::make_unique<ProbeGizmol>(sampleCounts(1, 1));
        EXPECT_TRUE(made->init());
        made->setName(name);
        made->setGeometry(place, 0);
        return static_cast<ProbeGizmol&>(*root_->addChild(std::move(made)));
    }

    // Only scene children that are Body objects count, in scene order, which also fixes the order
    // of the body lines in `places`.
    std::vector<Body*> bodies() {
        std::vector<Body*> found;
        for (GLObject* child : patchbay_->getScene()->children())
            if (auto* body = dynamic_cast<Body*>(child)) found.push_back(body);
        return found;
    }

    /// Every geometry and every body's place.
    std::string places() {
        std::string text;
        // Each geometry of each module gives one line, so the card's two give two, followed by
        // each body's module, part and position; comparing this text checks every place at once.
        for (Gizmol* m : std::vector<Gizmol*>{a_, b_, c_, card_})
            for (const Geometry& g : m->getGeometries()) {
                char line[128];
                std::snprintf(line, sizeof line, "%s %g %g %g %g\n", m->getName().c_str(), g.x, g.y, g.w, g.h);
                text += line;
            }
        for (Body* body : bodies()) {
            char line[128];
            std::snprintf(line, sizeof line, "body %s/%d %g %g\n", body->getGizmol()->getName().c_str(),
                          body->getPart(), body->getPosition().x, body->getPosition().y);
            text += line;
        }
        return text;
    }

    std::unique_ptr<GizmolGroup> root_;
    PatchbayCommandProcessor commands_;
    wxFrame* frame_ = nullptr;
    Patchbay* patchbay_ = nullptr;
    ProbeGizmol* a_ = nullptr;
    ProbeGizmol* b_ = nullptr;
    ProbeGizmol* c_ = nullptr;
    ProbeGizmol* card_ = nullptr;
    Body* second_ = nullptr;
};

TEST_F(AlignCommandTest, EveryModeMovesBodiesAndGeometriesAndUndoPutsEveryPlaceBack) {
    // A, B, C and only the card's second body.
    std::vector<GLObject*> selected;
    // Leaving out the card's part 0 body keeps its first geometry as a place no mode may move.
    for (Body* body : bodies())
        if (body->getGizmol() != card_ || body->getPart() == 1) selected.push_back(body);
    ASSERT_EQ(selected.size(), 4u);
    const std::string before = places();
    // Taken once: no mode may change a width or height, and the checks after each Submit compare
    // against these.
    const std::vector<Geometry> sizes = {a_->getGeometry(0), b_->getGeometry(0), c_->getGeometry(0)};

    for (int m = 0; m < 8; ++m) {
        SCOPED_TRACE(m);
        // Modes are made by casting each of the values 0 to 7.
        auto* command = new AlignCommand(selected, patchbay_, static_cast<Mode>(m));
        // The expected places come from the entries the command recorded from the selection, taken
        // before Submit changes anything.
        const auto expected = AlignCommand::arrange(command->getEntries(), static_cast<Mode>(m));
        ASSERT_TRUE(commands_.Submit(command, true));
        EXPECT_EQ(commands_.GetCurrentCommand()->GetName(), "Align Selection");
        // Each key is a module id and a part, so both that part's geometry and the body showing it
        // are checked.
        for (const auto& [key, entry] : expected) {
            Gizmol* module = findGizmolById(key.first);
            ASSERT_NE(module, nullptr);
            EXPECT_FLOAT_EQ(module->getGeometry(key.second).x, entry.x);
            EXPECT_FLOAT_EQ(module->getGeometry(key.second).y, entry.y);
            for (Body* body : bodies())
                if (body->getGizmol() == module && body->getPart() == key.second)
                    EXPECT_EQ(body->getPosition(), GLVector(entry.x, entry.y, 0));
        }
        // The geometries keep their own width and height; the card's first body stays.
        EXPECT_EQ(a_->getGeometry(0).w, sizes[0].w);
        EXPECT_EQ(a_->getGeometry(0).h, sizes[0].h);
        EXPECT_EQ(c_->getGeometry(0).w, sizes[2].w);
        EXPECT_EQ(card_->getGeometry(0), Geometry(0, -50, 100, 20));
        EXPECT_EQ(card_->getGeometry(1).w, 100);

        // Undo must give back `before` and Redo the aligned places; the last Undo resets the
        // layout, so every mode starts from the same places and the final check holds.
        const std::string done = places();
        ASSERT_TRUE(commands_.Undo());
        EXPECT_EQ(places(), before);
        ASSERT_TRUE(commands_.Redo());
        EXPECT_EQ(places(), done);
        ASSERT_TRUE(commands_.Undo());
    }
    EXPECT_EQ(places(), before);
}

TEST_F(AlignCommandTest, ASelectionWithoutBodiesChangesNothingButTheMark) {
    const std::string before = places();
    // The mark is cleared first, so the checks show that even an empty selection marks the group
    // and that Undo takes the mark off again.
    root_->setModified(false);
    ASSERT_TRUE(commands_.Submit(new AlignCommand({}, patchbay_, Mode::Left), true));
    EXPECT_EQ(places(), before);
    EXPECT_TRUE(root_->isModified());
    ASSERT_TRUE(commands_.Undo());
    EXPECT_FALSE(root_->isModified());
}

}  // namespace
}  // namespace sarnox::test
