// Stress test of the polyphony commands: wrapping, unwrapping and their undos while another thread runs blocks.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include <wx/cmdproc.h>

#include <gtest/gtest.h>

#include "engine/GizmolGroup.h"
#include "engine/PolyphonicGizmol.h"
#include "factory/LayoutTestModules.h"
#include "factory/LayoutVoiceCloneSupport.h"
#include "patchbay/EditPolyphonyCommand.h"
#include "patchbay/PolyphonizeCommand.h"
#include "patchbay/UnpolyphonizeCommand.h"
#include "support/GuiTestApp.h"
#include "support/StandInPatchbayShell.h"
#include "support/TestGraph.h"

namespace sarnox::test {
namespace {

// Four rounds on this thread wrap the voice group, undo and redo that, change its voice count and
// unwrap it, then undo the last three steps. Meanwhile a second thread keeps pulling blocks from
// C. At the end the original group, its links and its id must be back, some blocks must have run,
// and no error message may have been recorded.
TEST(PolyphonyCommandsGuiThreadTest, WrappingUnwrappingAndTheirUndosWhileBlocksRun) {
    LayoutEnvironment environment;
    installPolyphonySupport();
    StandInPatchbayShell shell;
    TestGraph graph;

    // Tone A feeds the voice group V (a filter inside), whose sound feeds filter C, pulled by the blocks.
    GizmolGroup root;
    // Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
    // that return void, and this lambda returns the added child.
    auto add = [](GizmolGroup& group, std::unique_ptr<Gizmol> module) {
        EXPECT_TRUE(module->init());
        return group.addChild(std::move(module));
    };
    Gizmol* a = add(root, std::make_unique<LayoutTone>());
    auto made = std::make_unique<GizmolGroup>(&root);
    // One sample input, one MIDI input and two sample outputs. The group's inputs 0 and 1 feed the
    // filter's inputs 0 and 1, and the filter's output 0 drives both group outputs.
    ChannelCounts counts;
    counts.sampleIn = 1;
    counts.midiIn = 1;
    counts.sampleOut = 2;
    ASSERT_TRUE(made->setChannelCounts(counts));
    GizmolGroup& voice = static_cast<GizmolGroup&>(*root.addChild(std::move(made)));
    Gizmol* f = add(voice, std::make_unique<LayoutFilter>());
    // The id is kept so the final check can find the same group object under it after all the
    // undos.
    const std::string v = voice.getId();
    for (const LinkDescription& link : {LinkDescription(v, 0, f->getId(), 0), LinkDescription(v, 1, f->getId(), 1),
                                        LinkDescription(f->getId(), 0, v, 0), LinkDescription(f->getId(), 0, v, 1)})
        ASSERT_TRUE(voice.addLink(link));
    Gizmol* c = add(root, std::make_unique<LayoutFilter>());
    ASSERT_TRUE(root.addLink(LinkDescription(a->getId(), 0, v, 0)));
    ASSERT_TRUE(root.addLink(LinkDescription(v, 0, c->getId(), 0)));

    std::atomic<bool> stop{false};
    // Only read after the join, so relaxed increments are enough.
    std::atomic<long> blocks{0};
    std::thread processing([&] {
        // Time moves on by one block size on every pass, whether or not the pull succeeded.
        for (std::int64_t time = 0; !stop.load(std::memory_order_acquire); time += graph.blockSize()) {
            // Only non-negative results count as produced blocks.
            if (graph.pull(*c, 0, time) >= 0) blocks.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::yield();  // between blocks, as a device callback leaves the lock free
        }
    });

    wxCommandProcessor commands;
    PolyphonySettings settings;
    settings.voices = 3;
    // Submit followed by Undo and Redo leaves the group wrapped with 3 voices. The edit then sets
    // 5 voices, and the three undos reverse the unwrap, the edit and the wrap. ClearCommands
    // deletes the stored commands, so each round starts from an empty history.
    for (int round = 0; round < 4; ++round) {
        auto* polyphonize = new PolyphonizeCommand(nullptr, v, settings);
        ASSERT_TRUE(commands.Submit(polyphonize, true));
        ASSERT_TRUE(commands.Undo());
        ASSERT_TRUE(commands.Redo());
        PolyphonySettings more = settings;
        more.voices = 5;
        ASSERT_TRUE(commands.Submit(new EditPolyphonyCommand(nullptr, polyphonize->getAdapterId(), more), true));
        ASSERT_TRUE(commands.Submit(new UnpolyphonizeCommand(nullptr, polyphonize->getAdapterId()), true));
        ASSERT_TRUE(commands.Undo());
        ASSERT_TRUE(commands.Undo());
        ASSERT_TRUE(commands.Undo());
        commands.ClearCommands();
    }
    // The release store pairs with the acquire load in the loop, and the join ends all concurrent
    // access before the checks.
    stop.store(true, std::memory_order_release);
    processing.join();

    EXPECT_EQ(root.getChild(v), &voice);
    EXPECT_EQ(root.getLinks().size(), 2u);
    EXPECT_GT(blocks.load(), 0);
    for (const RecordingNotifier::Message& message : environment.notifier.messages)
        EXPECT_NE(message.kind, MessageKind::Error) << message.text;
}

}  // namespace
}  // namespace sarnox::test
