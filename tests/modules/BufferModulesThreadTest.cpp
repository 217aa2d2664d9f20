// Buffers and granulators changed on the GUI thread while blocks run: recording toggled and drained, fades
// rebuilt, sizes grown.
#include <gtest/gtest.h>

#include <string>

#include "io/mediapool/MediaPool.h"
#include "modules/AudioBuffer.h"
#include "modules/BasicAudioBuffer.h"
#include "modules/BufferGranulator.h"
#include "modules/ModuleTestHelpers.h"
#include "support/BlockThread.h"
#include "support/TempDir.h"

namespace sarnox {
namespace {

using test::block;
using test::BlockThread;
using test::setAndNotify;
using test::TestGraph;

TEST(BufferModulesThreadTest, RecordingsToggledAndDrainedWhileBlocksRunEndInThePool) {
    MediaPool::instance().unloadAll();
    test::TempDir folder;
    {
        TestGraph graph(block);
        auto& buffer = graph.add<AudioBuffer>();
        auto& source = graph.add<test::ScriptedSource>(2);
        // Non-zero inputs on both channels give each pass something to write.
        source.hold(0, 0.25f);
        source.hold(1, -0.25f);
        graph.link(source, 0, buffer, 0);
        graph.link(source, 1, buffer, 1);
        setAndNotify(buffer, AudioBuffer::BufferSizeParameter, 0.01f);
        const std::string path = folder.file("threaded.wav");
        buffer.setParameterString(AudioBuffer::FileParameter, path);
        buffer.notifyParameterChanged(AudioBuffer::FileParameter);
        // Blocks are pulled on their own thread while this thread changes parameters and idles.
        BlockThread blocks(block, [&](std::int64_t time) {
            float* out = nullptr;
            graph.pull(buffer, 0, time, &out);
        });
        testing::internal::CaptureStdout();
        for (int round = 0; round < 40; ++round) {
            // The mode alternates between capture (round 0) and playback (round 1).
            setAndNotify(buffer, AudioBuffer::ModeParameter, static_cast<float>(1 + round % 2));
            setAndNotify(buffer, AudioBuffer::RecordingParameter, 1.0f);
            blocks.waitForBlocks(3);
            // Idling between block waits lets the GUI thread drain the recording while blocks keep
            // running.
            buffer.onGuiIdle();
            blocks.waitForBlocks(4);
            buffer.onGuiIdle();
            setAndNotify(buffer, AudioBuffer::RecordingParameter, 0.0f);
        }
        // The block thread is stopped before any check, so no block runs during the assertions.
        blocks.stop();
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(buffer.recordFileOpen());
        EXPECT_TRUE(MediaPool::instance().contains(path));
    }
    // The pool is emptied after the graph is gone, so no pooled take outlives this case.
    MediaPool::instance().unloadAll();
}

TEST(BufferModulesThreadTest, FadesAndSizesChangedWhileBlocksRun) {
    TestGraph graph(block);
    auto& granulator = graph.add<BufferGranulator>();
    auto& memory = graph.add<BasicAudioBuffer>();
    auto& source = graph.add<test::ScriptedSource>(4);
    source.hold(0, 0.5f);
    source.hold(1, 3.0f);
    source.hold(2, 1.0f);
    // With gate inputs 2 and 3 held at exactly 1, the memory reads and writes on every sample.
    source.hold(3, 1.0f);
    for (std::uint16_t k = 0; k < 2; ++k) graph.link(source, k, granulator, k);
    for (std::uint16_t k = 0; k < 4; ++k) graph.link(source, k, memory, k);
    BlockThread blocks(block, [&](std::int64_t time) {
        float* out = nullptr;
        graph.pull(granulator, 0, time, &out);
        graph.pull(memory, 0, time, &out);
    });
    for (int round = 0; round < 30; ++round) {
        // The fades run 1, 38, 75, … up to 1 + 29 × 37 = 1074 over the 30 rounds.
        setAndNotify(granulator, BufferGranulator::FadeParameter, static_cast<float>(1 + round * 37 % 6400));
        // The sizes grow by 500 ms per round, from 1000 ms to 1000 + 29 × 500 = 15500 ms in the
        // last round.
        setAndNotify(memory, BasicAudioBuffer::SizeParameter, static_cast<float>(1000 + round * 500));
        blocks.waitForBlocks(1);
    }
    blocks.stop();
    // The last size set, 15500 ms, is the largest, so it is the allocation left behind.
    EXPECT_EQ(memory.allocatedMs(), 15500);
}

}  // namespace
}  // namespace sarnox
