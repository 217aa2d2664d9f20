// Micro-benchmarks of the particle arpeggiator: one simulation step over every slot, and its block of MIDI processing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/GizmolGUI.h"
#include "engine/StaticDSP.h"
#include "midi/MidiParticleArpegiator.h"
#include "platform/Random.h"

namespace {

using namespace sarnox;

/// Ignores every note request.
struct DiscardedNotes : ParticleSimulation::NoteTarget {
    void setNoteVelocity(int note, int velocity) override { benchmark::DoNotOptimize(note + velocity); }
};

/// An editor without a window: the module steps while it has one.
class WindowlessEditor : public GizmolGUI {
public:
    int getWidth() override { return 0; }
    int getHeight() override { return 0; }
    int getX() override { return 0; }
    int getY() override { return 0; }
};

/// Half a step further on at every reading: every second block runs a step.
double halfStepClock() {
    static double now = 0.0;
    return now += 0.6 / ParticleSimulation::stepsPerSecond;
}

ParticleSimulation::Settings busySettings() {
    ParticleSimulation::Settings settings;
    settings.count = MidiParticleArpegiator::maxParticles;
    settings.flow = 100.0f;
    settings.emissionMode = 1;
    return settings;
}

void BM_ParticleSimulationStep(benchmark::State& state) {
    ParticleSimulation simulation(&halfStepClock, &Random::next);
    const ParticleSimulation::Settings settings = busySettings();
    DiscardedNotes notes;
    for (int i = 0; i < 240; ++i) simulation.advance(1.0f / 24.0f, settings, notes);  // fill the slots
    for (auto _ : state) {
        simulation.advance(1.0f / 24.0f, settings, notes);
        benchmark::DoNotOptimize(simulation.particles().data());
    }
}
BENCHMARK(BM_ParticleSimulationStep);

void BM_ParticleArpegiatorBlock(benchmark::State& state) {
    if (!StaticDSP::isInitialised()) StaticDSP::init(44100, 256, 0, 512, 2, 0);
    MidiParticleArpegiator module(&halfStepClock, &Random::next);
    module.init();
    module.setParameterFloat(MidiParticleArpegiator::NumParticlesParameter, 127.0f);
    module.setParameterFloat(MidiParticleArpegiator::FlowParameter, 100.0f);
    module.setParameterBool(MidiParticleArpegiator::FountainWaterfallParameter, true);
    module.setGui(std::make_unique<WindowlessEditor>());
    std::vector<MidiEventList> inputs;
    std::vector<MidiEventList> outputs(1);
    outputs[0].reserve(Gizmol::kMidiListCapacity);
    for (auto _ : state) {
        outputs[0].clear();
        module.processMidi(inputs, outputs);
        benchmark::DoNotOptimize(outputs[0].data());
    }
    module.destroyGui();
}
BENCHMARK(BM_ParticleArpegiatorBlock);

}  // namespace
