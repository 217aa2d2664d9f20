// MidiParticleArpegiator: the note generator played by particles falling on a floor.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/Gizmol.h"
#include "midi/ParticleSimulation.h"

namespace sarnox {

/// "com.sarnox.MidiParticleArpegiator": one MIDI output, no inputs, an
/// editor of its own (GUI kind Own) that shows the particles in 3-D.
///
/// The module owns the particle simulation and a 128-entry note table the
/// simulation writes (setNoteVelocity). Each block of MIDI processing first
/// runs one simulation step, but only while the module has an editor (shown
/// or hidden); then every note whose table entry changed since the previous
/// block becomes one event at offset 0, in ascending note order: 0x90 with
/// the velocity when above 0, else 0x80 with velocity 0, both on channel 1.
/// Without an editor nothing moves, and notes left on stay on until a later
/// editor's particles come to rest.
///
/// Threads: the step runs on the processing thread under the model lock,
/// which it only tries: when the editor is copying the particles the step is
/// skipped. The step touches no window: it sets a "repaint wanted" flag that
/// the editor takes at GUI idle. The editor only reads the model.
class MidiParticleArpegiator : public Gizmol, private ParticleSimulation::NoteTarget {
public:
    enum ParameterId {
        NumParticlesParameter = 0,
        FlowParameter = 1,
        GravityParameter = 2,
        ShowBallsParameter = 3,
        SpectrumColoursParameter = 4,
        FountainWaterfallParameter = 5,
        PointSizeParameter = 6,
    };
    /// The parameters' count (ids 0 to 6).
    static constexpr int parameterCount = 7;
    /// The highest particle count: particle i plays note i, so note 127 never sounds.
    static constexpr int maxParticles = 127;

    /// Type id, name prefix, one MIDI output, GUI kind Own, the seven
    /// parameters; the simulation takes its time from the program's clock and
    /// its random numbers from the program-wide generator. GUI thread; takes no lock.
    MidiParticleArpegiator();
    /// The same with the simulation's time and random numbers given (tests).
    /// GUI thread; takes no lock.
    MidiParticleArpegiator(TimerRectifier::TimeSource timeSource, ParticleSimulation::RandomSource random);
    /// Deletes the editor before the module's parts go. GUI thread; takes the engine lock.
    ~MidiParticleArpegiator() override;

    /// Allocates the channel, applies the parameters, clears both note tables.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// With an editor, one simulation step (skipped when drawing holds the
    /// model); then the note table's changes as events on MIDI output 0.
    /// Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;
    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}

    /// Note 0 to 127 wants this velocity (kept within 0 to 127; 0 = off); a
    /// note outside 0 to 127 is ignored. Called by the simulation's step.
    /// Processing thread only; does not allocate.
    void setNoteVelocity(int note, int velocity) override;

    /// The note table entry of a note (0 outside 0 to 127). Processing thread only; does not allocate.
    int noteVelocity(int note) const;

    /// The parameters as the simulation and the drawing read them, each kept
    /// within its range (Num Particles 0 to 127, Point Size 0 to 10; NaN gives
    /// the low end, Gravity's NaN gives its default). Any thread; lock-free.
    ParticleSimulation::Settings settings() const;

    /// Copies the particles for drawing, under the model lock (a step in
    /// progress finishes first; steps meanwhile are skipped).
    /// GUI thread; takes the model lock.
    void copyParticles(std::array<ParticleSimulation::Particle, ParticleSimulation::slotCount>& out) const;

    /// The obstacle sphere. Any thread; lock-free.
    const ParticleSimulation::Sphere& sphere() const { return simulation_.sphere(); }

    /// True once after each step that ran (the editor repaints). Any thread; lock-free.
    bool takeRepaintRequest() { return repaintWanted_.exchange(false, std::memory_order_acq_rel); }

    /// TEST ONLY: the simulation, for placing particles. The caller keeps blocks out.
    ParticleSimulation& simulationForTests() { return simulation_; }
    /// TEST ONLY: holds the model lock as drawing does. GUI thread; takes the model lock.
    std::unique_lock<std::mutex> holdModelForTests() const { return std::unique_lock<std::mutex>(modelMutex_); }

private:
    void addParameters();

    ParticleSimulation simulation_;
    mutable std::mutex modelMutex_;  // the simulation's state between steps and drawing
    std::atomic<bool> repaintWanted_{false};
    std::array<std::int8_t, 128> notes_{};  // processing thread (and init)
    std::array<std::int8_t, 128> sent_{};   // processing thread (and init)
    std::array<Parameter*, parameterCount> parameters_{};
};

}  // namespace sarnox
