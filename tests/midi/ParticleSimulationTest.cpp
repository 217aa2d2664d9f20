// The particle simulation without a window: rate, emission, sphere, floor, rest, slot count, colours.
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/DspTables.h"
#include "engine/StaticDSP.h"
#include "midi/ParticleSimulation.h"

namespace sarnox {
namespace {

using Particle = ParticleSimulation::Particle;
using Settings = ParticleSimulation::Settings;

// Time in seconds returned by the fake clock the simulation is built with; each case moves it
// forward directly.
double fakeNow = 0.0;
double fakeClock() { return fakeNow; }

// The value every random draw returns. Fixtures start at 16384, and 32767 is the top of the range.
int randomValue = 0;
int fixedRandom() { return randomValue; }

/// Every request in order, and the table they leave.
struct RecordedNotes : ParticleSimulation::NoteTarget {
    // Records each request in order, and also keeps the last velocity asked for each note.
    void setNoteVelocity(int note, int velocity) override {
        calls.emplace_back(note, velocity);
        table[static_cast<std::size_t>(note)] = velocity;
    }
    /// The requests for one note, with repeats of the same value folded.
    std::vector<int> changesOf(int note) const {
        std::vector<int> changes;
        for (const auto& [n, v] : calls)
            if (n == note && (changes.empty() || changes.back() != v)) changes.push_back(v);
        return changes;
    }
    std::vector<std::pair<int, int>> calls;
    std::array<int, 128> table{};
};

class ParticleSimulationTest : public ::testing::Test {
protected:
    // Builds an active particle with its previous position equal to its current one, and only a
    // vertical velocity.
    static Particle falling(float x, float y, float z, float vy, float restitution = 0.4f) {
        Particle p;
        p.x = p.previousX = x;
        p.y = p.previousY = y;
        p.z = p.previousZ = z;
        p.vy = vy;
        p.restitution = restitution;
        p.active = 1;
        return p;
    }
    static int activeCount(const ParticleSimulation& simulation) {
        int n = 0;
        for (const Particle& p : simulation.particles()) n += p.active;
        return n;
    }
    // The clock and the generator start afresh before the simulation is made.
    bool sourcesReset_ = (fakeNow = 100.0, randomValue = 16384, true);
    ParticleSimulation simulation_{&fakeClock, &fixedRandom};
    RecordedNotes notes_;
};

// Each slot's note equals its index, and no slot is active until something is emitted into it.
TEST_F(ParticleSimulationTest, NewSlotsAreInactiveWithTheirNotes) {
    for (int i = 0; i < ParticleSimulation::slotCount; ++i) {
        EXPECT_EQ(simulation_.particles()[i].note, i);
        EXPECT_EQ(simulation_.particles()[i].active, 0);
    }
    EXPECT_EQ(simulation_.nextEmission(), 0);
    EXPECT_FLOAT_EQ(simulation_.sphere().x, -0.1f);
    EXPECT_FLOAT_EQ(simulation_.sphere().y, 0.6f);
    EXPECT_FLOAT_EQ(simulation_.sphere().radius, 0.4f);
}

// 10000 ticks of 1 ms make 10 s, so 24 steps a second allow at most 240. The lower bound of 230
// leaves room for periods falling on the millisecond grid.
TEST_F(ParticleSimulationTest, StepsAtMostTwentyFourTimesASecondAndAnEarlyCallChangesNothing) {
    Settings settings;
    int steps = 0;
    for (int ms = 0; ms < 10000; ++ms) {
        fakeNow += 0.001;
        if (simulation_.step(settings, notes_)) {
            ++steps;
            // A call that returns false must leave the particle array byte for byte as it was and
            // add no note requests.
            const auto before = simulation_.particles();
            const std::size_t callsBefore = notes_.calls.size();
            EXPECT_FALSE(simulation_.step(settings, notes_)) << "a second call at the same time";
            EXPECT_EQ(std::memcmp(before.data(), simulation_.particles().data(), sizeof(before)), 0);
            EXPECT_EQ(notes_.calls.size(), callsBefore);
        }
    }
    EXPECT_LE(steps, 240);
    EXPECT_GE(steps, 230);
}

// With the default flow, a step just over 1/24 s (1/24 + 0.0005 here) emits two particles, since
// 50 × 1/24 ≈ 2.08.
TEST_F(ParticleSimulationTest, AFlowOfFiftyWithAStepJustOverOneTwentyFourthEmitsTwoParticles) {
    Settings settings;
    fakeNow += 1.0 / 48.0;
    EXPECT_FALSE(simulation_.step(settings, notes_));
    fakeNow += 1.0 / 48.0 + 0.0005;
    ASSERT_TRUE(simulation_.step(settings, notes_));
    EXPECT_EQ(activeCount(simulation_), 2);
    EXPECT_EQ(simulation_.nextEmission(), 2);
    // A long pause counts as one period: the next step again emits two.
    fakeNow += 5.0;
    EXPECT_FALSE(simulation_.step(settings, notes_)) << "the capped pause alone is exactly one period";
    // The extra 0.0005 s pushes past the capped period, and the step emits two more, taking the
    // index to 4.
    fakeNow += 0.0005;
    ASSERT_TRUE(simulation_.step(settings, notes_));
    EXPECT_EQ(simulation_.nextEmission(), 4);
}

TEST_F(ParticleSimulationTest, EmissionPatternsFollowTheRandomNumbers) {
    randomValue = 32767;  // every u is 1
    Settings settings;
    settings.flow = 24.0f;
    settings.gravity = 0.0f;
    // advance runs a step of the given length without the clock. Flow 24 over 1/24 s emits exactly
    // one particle into slot 0.
    simulation_.advance(1.0f / 24.0f, settings, notes_);
    const Particle& fountain = simulation_.particles()[0];
    EXPECT_FLOAT_EQ(fountain.vx, -2.0f);
    EXPECT_FLOAT_EQ(fountain.vz, 0.5f);
    EXPECT_FLOAT_EQ(fountain.restitution, 0.45f);
    // Spread by 2/24 s at emission, then moved by the step's 1/24 s
    EXPECT_FLOAT_EQ(fountain.x, -2.0f * (3.0f / 24.0f));
    EXPECT_FLOAT_EQ(fountain.y, 2.0f);

    // The same draws under emission mode 1 give different velocities and restitution.
    settings.emissionMode = 1;
    simulation_.advance(1.0f / 24.0f, settings, notes_);
    const Particle& waterfall = simulation_.particles()[1];
    EXPECT_FLOAT_EQ(waterfall.vx, 1.0f);
    EXPECT_FLOAT_EQ(waterfall.vz, 1.0f);
    EXPECT_FLOAT_EQ(waterfall.restitution, 0.35f);
    EXPECT_EQ(waterfall.active, 1);
}

TEST_F(ParticleSimulationTest, AParticleEnteringTheSphereLeavesOnItsSurfaceAtSpeedOneAlongTheNormal) {
    const ParticleSimulation::Sphere& sphere = simulation_.sphere();
    // Starts about 0.23 from the centre, which is inside the 0.4 radius, and moving sideways and
    // down.
    Particle inside = falling(sphere.x + 0.1f, sphere.y + 0.2f, sphere.z - 0.05f, -3.0f);
    inside.vx = 4.0f;
    simulation_.placeParticle(5, inside);
    Settings settings;
    settings.flow = 0.0f;
    simulation_.advance(0.001f, settings, notes_);
    const Particle& p = simulation_.particles()[5];
    const float dx = p.x - sphere.x, dy = p.y - sphere.y, dz = p.z - sphere.z;
    // After one short step the particle sits on the surface, its velocity is the unit normal at
    // that point, and its previous height is reset to its current one.
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), sphere.radius, 1e-6f);
    EXPECT_NEAR(std::sqrt(p.vx * p.vx + p.vy * p.vy + p.vz * p.vz), 1.0f, 1e-6f);
    EXPECT_NEAR(p.vx, dx / sphere.radius, 1e-6f);
    EXPECT_NEAR(p.vy, dy / sphere.radius, 1e-6f);
    EXPECT_NEAR(p.vz, dz / sphere.radius, 1e-6f);
    EXPECT_EQ(p.previousY, p.y);

    // Without "Show Balls" the sphere is not there.
    simulation_.placeParticle(5, inside);
    settings.showBalls = false;
    simulation_.advance(0.001f, settings, notes_);
    // vx is still 4, so without the sphere no push was applied.
    EXPECT_FLOAT_EQ(simulation_.particles()[5].vx, 4.0f);
}

TEST_F(ParticleSimulationTest, ACountOfTenWrapsTheEmissionIndexAndLeavesHigherSlotsUntouched) {
    const auto initial = simulation_.particles();
    Settings settings;
    settings.count = 10;
    settings.flow = 96.0f;  // four a step of 1/24 s
    for (int step = 1; step <= 12; ++step) {
        simulation_.advance(1.0f / 24.0f, settings, notes_);
        // Four emissions a step wrap at the count of 10: after step 3 the index is 12 % 10 = 2.
        EXPECT_EQ(simulation_.nextEmission(), (4 * step) % 10);
    }
    // Slots 10 and up stay byte for byte as they were built.
    for (int i = 10; i < ParticleSimulation::slotCount; ++i)
        EXPECT_EQ(std::memcmp(&initial[i], &simulation_.particles()[i], sizeof(Particle)), 0) << i;
    // Every note request comes from a slot below the count.
    for (const auto& [note, velocity] : notes_.calls) EXPECT_LT(note, 10);
}

TEST_F(ParticleSimulationTest, AParticleFarOutsideTheDrawnFloorStillBounces) {
    // Placed far from the origin at x 5, z -7, just above the floor and falling.
    simulation_.placeParticle(7, falling(5.0f, 0.05f, -7.0f, -2.0f, 0.4f));
    Settings settings;
    settings.flow = 0.0f;
    simulation_.advance(1.0f / 24.0f, settings, notes_);
    const Particle& p = simulation_.particles()[7];
    // The impact asks once for velocity 127 for note 7, and the particle rebounds upward and stays
    // active.
    EXPECT_EQ(notes_.changesOf(7), std::vector<int>{127});
    EXPECT_GE(p.y, 0.0f);
    EXPECT_GT(p.vy, 0.0f);
    EXPECT_EQ(p.active, 1);
}

TEST_F(ParticleSimulationTest, AFountainParticleFallsBouncesAndComesToRest) {
    Settings settings;
    settings.flow = 24.0f;  // one particle in the first step
    simulation_.advance(1.0f / 24.0f, settings, notes_);
    ASSERT_EQ(simulation_.particles()[0].active, 1);
    // Restitution is at most 0.45, the value a top draw gives a fountain particle.
    EXPECT_LE(simulation_.particles()[0].restitution, 0.45f);
    settings.flow = 0.0f;
    notes_.calls.clear();
    int steps = 0;
    // The loop is capped at 20 seconds of steps, so a particle that never rests ends the loop.
    while (simulation_.particles()[0].active && steps < 24 * 20) {
        simulation_.advance(1.0f / 24.0f, settings, notes_);
        ++steps;
    }
    const Particle& rested = simulation_.particles()[0];
    EXPECT_EQ(rested.active, 0);
    EXPECT_LT(rested.y, 0.1f);
    EXPECT_LT(std::fabs(rested.vy), 0.1f);
    // The note sounds at 127 on the first bounce and is set to 0 once the particle rests.
    EXPECT_EQ(notes_.changesOf(0), (std::vector<int>{127, 0}));
    EXPECT_EQ(notes_.table[0], 0);
}

TEST_F(ParticleSimulationTest, AParticleAtTheFloorThatIsNotFallingIsClampedNotDividedByItsSpeed) {
    struct Case {
        const char* what;
        float y, vy, gravity;
    };
    // Each case puts a particle at or below the floor without it falling down through it.
    const Case cases[] = {
        {"resting exactly on the floor", 0.0f, 0.0f, 0.0f},
        {"below the floor moving up", -0.05f, 0.5f, 0.0f},
        {"below the floor moving up fast", -0.05f, 3.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ParticleSimulation simulation(&fakeClock, &fixedRandom);
        RecordedNotes notes;
        simulation.placeParticle(9, falling(0.3f, c.y, 0.2f, c.vy));
        Settings settings;
        settings.flow = 0.0f;
        settings.gravity = c.gravity;
        // Two seconds of steps. Every field must stay finite and the height must not be below the
        // floor.
        for (int step = 0; step < 48; ++step) simulation.advance(1.0f / 24.0f, settings, notes);
        const Particle& p = simulation.particles()[9];
        for (float field : {p.x, p.y, p.z, p.vx, p.vy, p.vz, p.previousX, p.previousY, p.previousZ})
            EXPECT_TRUE(std::isfinite(field)) << c.what;
        EXPECT_GE(p.y, 0.0f) << c.what;
        EXPECT_EQ(notes.table[9], 0) << c.what;
    }
}

TEST_F(ParticleSimulationTest, ADroppedCountEndsTheNotesOfTheSlotsGivenUpAndEmitsBelowIt) {
    Settings settings;
    settings.flow = 24.0f;  // one a step of 1/24 s
    // Thirty steps of one emission each fill slots 0 to 29, leaving the index at 30.
    for (int i = 0; i < 30; ++i) simulation_.advance(1.0f / 24.0f, settings, notes_);
    ASSERT_EQ(simulation_.nextEmission(), 30);
    settings.flow = 0.0f;
    // Slot 40 is above the count that comes next; it is placed just over the floor and falling, so
    // it sounds.
    simulation_.placeParticle(40, falling(0.0f, 0.02f, 0.0f, -1.0f, 0.45f));
    simulation_.advance(1.0f / 24.0f, settings, notes_);
    ASSERT_EQ(notes_.table[40], 127) << "particle 40 hit the floor and sounds";

    // Dropping the count to 10 deactivates slot 40 and ends its note. The index of 30 is past the
    // count, so emission restarts at slot 0 and one particle leaves the index at 1.
    settings.count = 10;
    settings.flow = 24.0f;
    simulation_.advance(1.0f / 24.0f, settings, notes_);
    EXPECT_EQ(simulation_.particles()[40].active, 0);
    EXPECT_EQ(notes_.table[40], 0);
    for (int i = 10; i < 64; ++i) EXPECT_EQ(simulation_.particles()[i].active, 0) << i;
    EXPECT_EQ(simulation_.nextEmission(), 1) << "the index past the count went back to slot 0";

    // No slots at all: nothing is emitted or moved.
    settings.count = 0;
    // A count of 0 leaves no slot to emit into or move, so no particle is active.
    simulation_.advance(1.0f / 24.0f, settings, notes_);
    EXPECT_EQ(activeCount(simulation_), 0);
}

TEST(ParticleColours, BothColourModesFollowTheirFormulasInSinglePrecision) {
    StaticDSP::reinitializeForTests(44100, 256, 512, 2);
    // Turns each colour component into a byte by scaling by 255 and rounding.
    auto bytes = [](const ParticleSimulation::Colour& c) {
        return std::vector<long>{std::lround(c.red * 255.0f), std::lround(c.green * 255.0f),
                                 std::lround(c.blue * 255.0f)};
    };
    struct Case {
        float y;
        std::vector<long> expected;
    };
    // Mode 0 colours by height alone: blue always 255, red and green growing with height, values
    // past 255 kept at 255, and NaN giving 0, 0, 255. Note 40 has no effect here.
    const Case byHeight[] = {
        {1.0f, {121, 189, 255}},  // 121.43 and 188.71
        {0.0f, {0, 128, 255}},
        {2.0f, {243, 249, 255}},  // 242.86 and 249.43
        {0.5f, {61, 158, 255}},   // 60.71 and 158.36
        {3.0f, {255, 255, 255}},  // beyond a byte: kept at 255
        {-1.0f, {0, 67, 255}},
        {NAN, {0, 0, 255}},
    };
    for (const Case& c : byHeight)
        EXPECT_EQ(bytes(ParticleSimulation::particleColour(0.0f, 40, c.y)), c.expected) << c.y;
    // Mode 1 copies the note's entry from midiNoteColours exactly, whatever the height.
    for (int note : {0, 61, 69, 127}) {
        const ParticleSimulation::Colour c = ParticleSimulation::particleColour(1.0f, note, 0.7f);
        EXPECT_EQ(c.red, midiNoteColours[note].r) << note;
        EXPECT_EQ(c.green, midiNoteColours[note].g) << note;
        EXPECT_EQ(c.blue, midiNoteColours[note].b) << note;
    }
    // 73 is 61 an octave up, and the same red is expected at heights 0 and 2.
    const ParticleSimulation::Colour sameClass = ParticleSimulation::particleColour(1.0f, 61 + 12, 0.0f);
    EXPECT_EQ(sameClass.red, ParticleSimulation::particleColour(1.0f, 61, 2.0f).red);
}

}  // namespace
}  // namespace sarnox
