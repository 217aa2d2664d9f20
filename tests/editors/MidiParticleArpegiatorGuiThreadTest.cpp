// The particle arpeggiator's editor made and destroyed over and over while a processing thread steps the particles.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "EditorFixture.h"
#include "editors/MidiParticleArpegiatorGUI.h"
#include "editors/ParticleEditors.h"
#include "midi/MidiParticleArpegiator.h"
#include "platform/Random.h"
#include "support/BlockThread.h"

namespace sarnox::test {
namespace {

/// Half a step further on at every reading (read on the processing thread only).
double halfStepClock() {
    static std::atomic<std::int64_t> readings{0};
    return static_cast<double>(readings.fetch_add(1)) * (0.6 / ParticleSimulation::stepsPerSecond);
}

class MidiParticleArpegiatorStressTest : public EditorFixture {};

TEST_F(MidiParticleArpegiatorStressTest, DestroyingTheEditorInALoopWhileBlocksStepAndTheEditorReadsTheParticles) {
    registerParticleEditors(EditorFactory::instance());
    MidiParticleArpegiator module(&halfStepClock, &Random::next);
    ASSERT_TRUE(module.init());
    module.setParameterFloat(MidiParticleArpegiator::FlowParameter, 100.0f);
    module.setParameterFloat(MidiParticleArpegiator::NumParticlesParameter, 127.0f);

    // The processing side: the module's MIDI processing, block after block.
    std::atomic<long> events{0};
    std::vector<MidiEventList> inputs;
    std::vector<MidiEventList> outputs(1);
    outputs[0].reserve(Gizmol::kMidiListCapacity);
    BlockThread blocks(64, [&](std::int64_t) {
        outputs[0].clear();
        module.processMidi(inputs, outputs);
        events.fetch_add(static_cast<long>(outputs[0].size()), std::memory_order_relaxed);
    });

    // The GUI side: an editor is made and handed to the module, takes its
    // idle time, reads the particles as a paint does, and is destroyed again,
    // round after round. (Its frame stays hidden: the OpenGL of the test
    // display runs compiled code ThreadSanitizer cannot follow; the drawing
    // itself is covered by the editor's screenshot test.)
    std::array<ParticleSimulation::Particle, ParticleSimulation::slotCount> copy{};
    long activeSeen = 0;
    for (int round = 0; round < 200; ++round) {
        module.setGui(EditorFactory::instance().createEditor(module));
        auto* editor = dynamic_cast<MidiParticleArpegiatorGUI*>(module.getGuiWindow());
        ASSERT_NE(editor, nullptr);
        blocks.waitForBlocks(3);
        for (int k = 0; k < 3; ++k) {
            editor->onGuiIdle();
            module.copyParticles(copy);
            for (const ParticleSimulation::Particle& p : copy) activeSeen += p.active;
            if (round % 20 == 0) wxTheApp->Yield(true);
        }
        module.setParameterFloat(MidiParticleArpegiator::NumParticlesParameter, static_cast<float>(round % 128));
        module.destroyGui();
        ASSERT_EQ(module.getGuiWindow(), nullptr);
        blocks.waitForBlocks(2);
    }
    blocks.stop();
    pumpEvents(20);
    EXPECT_GT(blocks.blocks(), 0);
    EXPECT_GT(events.load(), 0) << "the particles played notes while editors existed";
    EXPECT_GT(activeSeen, 0) << "the editor saw moving particles";
}

}  // namespace
}  // namespace sarnox::test
