// Operation choices arriving on a processing thread rename their module on the GUI thread only.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "engine/GuiIdleGenerator.h"
#include "modules/BinaryOperator.h"
#include "modules/BinaryOperatorKernel.h"
#include "modules/ModuleTestHelpers.h"
#include "support/BlockThread.h"
#include "support/RealtimeCheck.h"

namespace sarnox {
namespace {

// The block thread picks a new operator for every 64-sample block while this loop renames the
// module by hand every 50 rounds. After the last idle, the name must be the rename text of the
// operator the final block chose, so the hand renames must not outlast it.
TEST(MathModulesThreads, ChoicesFromBlocksRenameAtGuiIdleWhileTheGuiThreadRenamesToo) {
    test::TestGraph graph(64);
    auto& binary = graph.add<BinaryOperator>();
    binary.setName("Start");
    std::atomic<int> lastFromBlocks{-1};
    test::RealtimeWatch watch;
    {
        test::BlockThread thread(64, [&](std::int64_t timeSamples) {
            // A parameter link moving the operator, then the pull of the block.
            const int op = static_cast<int>((timeSamples / 64) % BinaryOperatorKernel::operatorCount);
            binary.setParameterFloat(BinaryOperator::OperatorParameter, static_cast<float>(op));
            binary.notifyParameterChanged(BinaryOperator::OperatorParameter);
            // The choice is stored after the notify, so the last stored value is the choice of the
            // last block that ran.
            lastFromBlocks.store(op);
            float* out = nullptr;
            binary.getOutputBuffer(0, timeSamples, &out, nullptr, nullptr, nullptr);
        });
        for (int round = 0; round < 300; ++round) {
            // This thread stands in for the GUI thread, so the renames the blocks asked for are
            // applied here.
            GuiIdleGenerator::instance().idle();
            const std::string name = binary.getName();
            EXPECT_FALSE(name.empty());
            if (round % 50 == 0) binary.setName("Renamed by hand");
            // Every tenth round waits for one more block, so choices keep arriving while the loop
            // is renaming.
            if (round % 10 == 0) thread.waitForBlocks(1);
        }
        thread.stop();
    }
    // This is read only after the block thread's scope has closed, so it covers every block that
    // thread ran.
    EXPECT_TRUE(watch.clean());
    // One more idle applies any rename the last block left pending; the next two checks rely on
    // it.
    GuiIdleGenerator::instance().idle();
    EXPECT_FALSE(binary.renamer().isPending());
    EXPECT_EQ(binary.getName(), BinaryOperatorKernel::renameText(lastFromBlocks.load()));
}

}  // namespace
}  // namespace sarnox
