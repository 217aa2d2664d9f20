// The particle arpeggiator module: steps only with an editor, the note table's changes as events, parameter ranges.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/GizmolGUI.h"
#include "engine/Parameter.h"
#include "midi/MidiParticleArpegiator.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

using Particle = ParticleSimulation::Particle;

// Clock and random source handed to the module, so tests choose the time and every random draw is
// 16384.
double arpeggiatorNow = 0.0;
double arpeggiatorClock() { return arpeggiatorNow; }
int middleRandom() { return 16384; }

/// The smallest editor a module can hold: no window at all.
class StandInEditor : public GizmolGUI {
public:
    // Zero size and position, enough for the module to count as having an editor.
    int getWidth() override { return 0; }
    int getHeight() override { return 0; }
    int getX() override { return 0; }
    int getY() override { return 0; }
};

// One MIDI event reduced to comparable numbers; the printer shows the status in hex when an
// expectation fails.
struct Event {
    int status, data1, data2;
    std::uint32_t offset;
    bool operator==(const Event& o) const {
        return status == o.status && data1 == o.data1 && data2 == o.data2 && offset == o.offset;
    }
};

std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << "{" << std::hex << e.status << std::dec << " " << e.data1 << " " << e.data2 << " @" << e.offset
               << "}";
}

class MidiParticleArpegiatorTest : public ::testing::Test {
protected:
    // Members start in declaration order, so the comma expression resets the clock to 50 before
    // the module is built with it.
    MidiParticleArpegiatorTest()
        : clockReset_((arpeggiatorNow = 50.0, true)), module_(graph_.add<MidiParticleArpegiator>(&arpeggiatorClock, &middleRandom)) {
        // Flow is 0 instead of its default of 50; the test that needs flow raises it.
        module_.setParameterFloat(MidiParticleArpegiator::FlowParameter, 0.0f);
    }

    /// Two blocks half a step apart: the second one is the first whose step is
    /// due (the rate limiter counts at most one period per call). The events
    /// of the second block; the first must send nothing.
    std::vector<Event> stepBlock() {
        // 1/48 s is half of a 1/24 s step period, so the first block must send nothing.
        EXPECT_TRUE(block(1.0 / 48.0).empty());
        // 0.001 s more puts the second block past a full period, so its step is due.
        return block(1.0 / 48.0 + 0.001);
    }

    /// One block after time moves on by `seconds`; the events of MIDI output 0.
    std::vector<Event> block(double seconds) {
        arpeggiatorNow += seconds;
        MidiEventList events;
        // Room for the largest list a block may fill, reserved before the pull.
        events.reserve(Gizmol::kMidiListCapacity);  // a block appends only within the room there is
        EXPECT_GE(graph_.pull(module_, 0, graph_.time(), nullptr, &events), 0);
        // The graph time is advanced by one block by hand after each pull.
        graph_.setTime(graph_.time() + graph_.blockSize());
        std::vector<Event> out;
        for (const MidiEvent& e : events) out.push_back(Event{e.status, e.data1, e.data2, e.sampleOffset});
        return out;
    }

    // A particle 0.02 above the floor and falling at -1, with a chosen restitution.
    void placeAtFloor(int i, float restitution = 0.45f) {
        Particle p;
        p.y = p.previousY = 0.02f;
        p.vy = -1.0f;
        p.restitution = restitution;
        p.active = 1;
        module_.simulationForTests().placeParticle(i, p);
    }

    void attachEditor() { module_.setGui(std::make_unique<StandInEditor>()); }

    test::TestGraph graph_;
    bool clockReset_;
    MidiParticleArpegiator& module_;
};

TEST_F(MidiParticleArpegiatorTest, ParametersAndIdentity) {
    EXPECT_EQ(module_.getType(), "com.sarnox.MidiParticleArpegiator");
    EXPECT_EQ(module_.getNamePrefix(), "MIDI Particle Arpegiator");
    EXPECT_EQ(module_.getGuiKind(), GuiKind::Own);
    EXPECT_EQ(module_.getChannelCounts().midiOut, 1u);
    EXPECT_EQ(module_.getChannelCounts().midiIn, 0u);
    EXPECT_EQ(module_.getChannelCounts().sampleIn, 0u);
    const char* names[] = {"Num Particles",        "Flow",               "Gravity",   "Show Balls",
                           "Spectrum Colors/Blue", "Fountain/Waterfall", "Point Size"};
    for (int id = 0; id < MidiParticleArpegiator::parameterCount; ++id) {
        Parameter* parameter = module_.getParameter(id);
        ASSERT_NE(parameter, nullptr) << id;
        EXPECT_EQ(parameter->getName(), names[id]);
        EXPECT_TRUE(parameter->isLinkable()) << id;
    }
    MidiParticleArpegiator fresh;
    // A module built without the fixture's settings, so its defaults include the flow of 50.
    const ParticleSimulation::Settings defaults = fresh.settings();
    EXPECT_EQ(defaults.count, 64);
    EXPECT_EQ(defaults.flow, 50.0f);
    EXPECT_EQ(defaults.gravity, -5.0f);
    EXPECT_TRUE(defaults.showBalls);
    EXPECT_EQ(defaults.colourMode, 1.0f);
    EXPECT_EQ(defaults.emissionMode, 0);
    EXPECT_EQ(defaults.pointSize, 5);
}

// Without an editor, neither 500 half-second blocks nor flow 100 make a note, move a particle,
// emit one or ask for a repaint.
TEST_F(MidiParticleArpegiatorTest, WithoutAnEditorNoEventsHoweverLongProcessingRuns) {
    module_.setParameterFloat(MidiParticleArpegiator::FlowParameter, 100.0f);
    placeAtFloor(3);
    const Particle before = module_.simulationForTests().particles()[3];
    for (int i = 0; i < 500; ++i) ASSERT_TRUE(block(0.5).empty()) << i;
    EXPECT_EQ(module_.noteVelocity(3), 0);
    EXPECT_EQ(module_.simulationForTests().particles()[3].y, before.y);
    EXPECT_EQ(module_.simulationForTests().nextEmission(), 0);
    EXPECT_FALSE(module_.takeRepaintRequest());
}

TEST_F(MidiParticleArpegiatorTest, AParticleAtTheFloorPlaysItsNoteUntilItComesToRest) {
    attachEditor();
    block(0.0);
    placeAtFloor(3);
    // The note number is the particle's index, 3, sent as a note-on with velocity 127 at offset 0.
    EXPECT_EQ(stepBlock(), (std::vector<Event>{{0x90, 3, 127, 0}}));
    EXPECT_TRUE(module_.takeRepaintRequest());
    EXPECT_FALSE(module_.takeRepaintRequest()) << "one request per step";
    std::vector<Event> rest;
    int blocks = 0;
    // At most 240 stepping pairs, ten seconds at 24 steps per second, for the particle to come to
    // rest.
    while (rest.empty() && blocks < 24 * 10) {
        rest = stepBlock();
        ++blocks;
    }
    // Rest ends the note with a note-off of velocity 0.
    EXPECT_EQ(rest, (std::vector<Event>{{0x80, 3, 0, 0}}));
    EXPECT_EQ(module_.simulationForTests().particles()[3].active, 0);
    EXPECT_GT(blocks, 1) << "the blocks between, with unchanged entries, sent nothing";
    EXPECT_TRUE(stepBlock().empty());
}

TEST_F(MidiParticleArpegiatorTest, TwoFloorHitsInOneStepGiveTwoNoteOnsInNoteOrder) {
    attachEditor();
    block(0.0);
    placeAtFloor(9);
    placeAtFloor(2);
    // Placed 9 then 2, the note-ons come out in ascending note order.
    EXPECT_EQ(stepBlock(), (std::vector<Event>{{0x90, 2, 127, 0}, {0x90, 9, 127, 0}}));
}

TEST_F(MidiParticleArpegiatorTest, ABounceAndRestWithinOneStepAndABlockWithoutAStepSendNothing) {
    attachEditor();
    block(0.0);
    // With no restitution the on and off fall in the same step and cancel out.
    placeAtFloor(4, 0.0f);  // no restitution: it stops dead where it lands
    EXPECT_TRUE(stepBlock().empty());
    EXPECT_EQ(module_.simulationForTests().particles()[4].active, 0);

    placeAtFloor(6);
    // 0.001 s is less than a step period, so no step runs and the particle keeps its height.
    EXPECT_TRUE(block(0.001).empty()) << "no step is due yet";
    EXPECT_EQ(module_.simulationForTests().particles()[6].y, 0.02f);
}

TEST_F(MidiParticleArpegiatorTest, AStepIsSkippedWhileDrawingHoldsTheModel) {
    attachEditor();
    block(0.0);
    placeAtFloor(5);
    {
        // While the model is held, the due step is skipped with no events and no repaint request.
        auto drawing = module_.holdModelForTests();
        EXPECT_TRUE(stepBlock().empty());
        EXPECT_FALSE(module_.takeRepaintRequest());
    }
    // The skipped step's time counts as one period at the next poll, which
    // is therefore not due yet; the one after it is.
    EXPECT_TRUE(block(0.001).empty());
    EXPECT_EQ(block(0.001), (std::vector<Event>{{0x90, 5, 127, 0}}));
}

TEST_F(MidiParticleArpegiatorTest, NotesLeftOnByADestroyedEditorEndWhenALaterEditorsParticlesRest) {
    attachEditor();
    block(0.0);
    placeAtFloor(3);
    ASSERT_EQ(stepBlock().size(), 1u);
    // Destroying the editor stops the stepping, so note 3 keeps sounding.
    module_.destroyGui();
    EXPECT_EQ(module_.getGuiWindow(), nullptr);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(stepBlock().empty());
    EXPECT_EQ(module_.noteVelocity(3), 127) << "the note stays on without an editor";

    attachEditor();
    std::vector<Event> events;
    // A new editor resumes the stepping, and the particle's rest sends the pending note-off.
    for (int i = 0; i < 24 * 10 && events.empty(); ++i) events = stepBlock();
    EXPECT_EQ(events, (std::vector<Event>{{0x80, 3, 0, 0}}));
}

TEST_F(MidiParticleArpegiatorTest, ParametersFromALinkOrAFileAreKeptInRange) {
    struct Case {
        int id;
        float value;
        float expected;
    };
    // Count is clamped to 0 to 127 and rounded (9.6 gives 10), NaN giving 0; flow to 0 to 100, NaN
    // giving 0; gravity to -10 to 0, NaN giving the default -5; point size at most 10 and rounded
    // (2.4 gives 2).
    const Case cases[] = {
        {MidiParticleArpegiator::NumParticlesParameter, 500.0f, 127.0f},
        {MidiParticleArpegiator::NumParticlesParameter, -3.0f, 0.0f},
        {MidiParticleArpegiator::NumParticlesParameter, NAN, 0.0f},
        {MidiParticleArpegiator::NumParticlesParameter, 9.6f, 10.0f},
        {MidiParticleArpegiator::FlowParameter, 1e9f, 100.0f},
        {MidiParticleArpegiator::FlowParameter, NAN, 0.0f},
        {MidiParticleArpegiator::GravityParameter, 3.0f, 0.0f},
        {MidiParticleArpegiator::GravityParameter, -1e9f, -10.0f},
        {MidiParticleArpegiator::GravityParameter, NAN, -5.0f},
        {MidiParticleArpegiator::PointSizeParameter, 99.0f, 10.0f},
        {MidiParticleArpegiator::PointSizeParameter, 2.4f, 2.0f},
    };
    for (const Case& c : cases) {
        MidiParticleArpegiator module;
        module.setParameterFloat(c.id, c.value);
        const ParticleSimulation::Settings s = module.settings();
        // Picks the setting that belongs to the parameter under test.
        const float got = c.id == MidiParticleArpegiator::NumParticlesParameter ? static_cast<float>(s.count)
                          : c.id == MidiParticleArpegiator::FlowParameter      ? s.flow
                          : c.id == MidiParticleArpegiator::GravityParameter   ? s.gravity
                                                                                : static_cast<float>(s.pointSize);
        EXPECT_EQ(got, c.expected) << "parameter " << c.id << " set to " << c.value;
    }
}

TEST_F(MidiParticleArpegiatorTest, EveryDataByteStaysWithinZeroTo127) {
    // Notes 200 and -1 send nothing, velocity 300 becomes 127, and -4 becomes 0, which leaves note
    // 6 silent.
    module_.setNoteVelocity(200, 127);
    module_.setNoteVelocity(-1, 127);
    module_.setNoteVelocity(5, 300);
    module_.setNoteVelocity(6, -4);
    EXPECT_EQ(block(0.0), (std::vector<Event>{{0x90, 5, 127, 0}}));
    module_.setNoteVelocity(5, 0);
    module_.setNoteVelocity(127, 64);
    // Velocity 0 becomes a note-off with data2 0, and the events come out in note order.
    EXPECT_EQ(block(0.0), (std::vector<Event>{{0x80, 5, 0, 0}, {0x90, 127, 64, 0}}));
}

TEST_F(MidiParticleArpegiatorTest, InitClearsBothTables) {
    module_.setNoteVelocity(8, 127);
    ASSERT_EQ(block(0.0).size(), 1u);
    ASSERT_TRUE(module_.init());
    EXPECT_EQ(module_.noteVelocity(8), 0);
    // With the sent table also cleared, no note-off is sent for note 8.
    EXPECT_TRUE(block(0.0).empty()) << "the sent table was cleared too";
}

}  // namespace
}  // namespace sarnox
