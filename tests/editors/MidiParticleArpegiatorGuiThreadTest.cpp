// The particle arpeggiator's editor made and destroyed over and over while a processing thread steps the particles.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "EditorFixture.h"
#include "editors/MidiParticleArpegiatorGLCanvas.h"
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

TEST_F(MidiParticleArpegiatorStressTest, DestroyingTheEditorInALoopWhileBlocksStepAndViewsDraw) {
    registerParticleEditors(EditorFactory::instance());
    MidiParticleArpegiator module(&halfStepClock, &Random::next);
    ASSERT_TRUE(module.init());
    module.setParameterFloat(MidiParticleArpegiator::FlowParameter, 100.0f);
    module.setParameterFloat(MidiParticleArpegiator::NumParticlesParameter, 127.0f);
    module.setGuiRect(Geometry{1000.0f, 650.0f, -1.0f, -1.0f});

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

    // The GUI side: the editor comes and goes, shown or hidden, and draws in between.
    long framesSeen = 0;
    for (int round = 0; round < 60; ++round) {
        module.showGui(true);
        if (round % 3 == 0) module.showGui(false);
        auto* editor = dynamic_cast<MidiParticleArpegiatorGUI*>(module.getGuiWindow());
        ASSERT_NE(editor, nullptr);
        blocks.waitForBlocks(4);
        for (int k = 0; k < 3; ++k) {
            idle();
            if (MidiParticleArpegiatorGLCanvas* canvas = editor->canvas()) {
                canvas->render();
                if (canvas->framesDrawn() > 0) ++framesSeen;
            }
            wxTheApp->Yield(true);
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
    EXPECT_GT(framesSeen, 0);
}

}  // namespace
}  // namespace sarnox::test
