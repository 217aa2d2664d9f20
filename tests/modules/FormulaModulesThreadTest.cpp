// Formulas recompiled on the GUI thread while another thread runs blocks through the formula modules.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/GuiIdleGenerator.h"
#include "modules/GizmolFunction.h"
#include "modules/GizmolRecursiveFunction.h"
#include "modules/ModuleTestHelpers.h"
#include "support/BlockThread.h"
#include "support/RealtimeCheck.h"
#include "support/RecordingNotifier.h"

namespace sarnox {
namespace {

using test::block;
using test::ScriptedSource;

// One thread runs blocks through both modules while this thread keeps changing their formulas and
// running the idle. Every function-module block must hold a single value from one whole formula,
// and the recursive module must stay finite.
TEST(FormulaModulesThreads, RecompilingWhileBlocksRunGivesEachBlockOneWholeFormula) {
    test::RecordingNotifier notifier;
    test::TestGraph graph(block);
    auto& source = graph.add<ScriptedSource>(3);
    source.hold(0, 1.0f);
    auto& function = graph.add<GizmolFunction>();
    auto& recursive = graph.add<GizmolRecursiveFunction>();
    for (std::uint16_t k = 0; k < 3; ++k) {
        graph.link(source, k, function, k);
        graph.link(source, k, recursive, k);
    }
    // With x = 1 and y = z = 0 the function module gives 1, 2, 0 (no formula) or 3.
    const char* formulas[] = {"x+y+z", "x*2", "(", "x+prevR(1)*0.5", "x, y", "3*x+prevX(1)*0+prevR(2)*0"};

    // These counters are atomic because the block thread updates them and this thread reads them
    // after stopping it.
    std::atomic<long> mixedBlocks{0}, unexpectedValues{0}, nonFinite{0};
    test::RealtimeWatch watch;
    {
        // For each block the callback pulls both modules' outputs. Every function sample must
        // equal the first one, and the first must be 0, 1, 2 or 3.
        test::BlockThread thread(block, [&](std::int64_t timeSamples) {
            float* out = nullptr;
            function.getOutputBuffer(0, timeSamples, &out, nullptr, nullptr, nullptr);
            for (int i = 0; i < block; ++i) {
                if (out[i] != out[0]) mixedBlocks.fetch_add(1);
            }
            if (out[0] != 0.0f && out[0] != 1.0f && out[0] != 2.0f && out[0] != 3.0f) unexpectedValues.fetch_add(1);
            recursive.getOutputBuffer(0, timeSamples, &out, nullptr, nullptr, nullptr);
            for (int i = 0; i < block; ++i) {
                if (!std::isfinite(out[i])) nonFinite.fetch_add(1);
            }
            // A change arriving from a block: compiled at the next GUI idle.
            if ((timeSamples / block) % 5 == 0) recursive.notifyParameterChanged(FormulaModule::FormulaParameter);
        });
        // 300 rounds cycle the six formulas into both modules, each round followed by an idle.
        // Every tenth round waits for one block so that the two threads interleave.
        for (int round = 0; round < 300; ++round) {
            const std::string formula = formulas[round % (sizeof formulas / sizeof formulas[0])];
            for (FormulaModule* module : {static_cast<FormulaModule*>(&function),
                                          static_cast<FormulaModule*>(&recursive)}) {
                module->setParameterString(FormulaModule::FormulaParameter, formula);
                module->notifyParameterChanged(FormulaModule::FormulaParameter);
            }
            GuiIdleGenerator::instance().idle();
            if (round % 10 == 0) thread.waitForBlocks(1);
        }
        // Blocks are stopped before the counters are read.
        thread.stop();
    }
    EXPECT_TRUE(watch.clean());
    EXPECT_EQ(mixedBlocks.load(), 0);
    EXPECT_EQ(unexpectedValues.load(), 0);
    EXPECT_EQ(nonFinite.load(), 0);
    // "(" and "x, y" fail, so at least one message must arrive, and every message must be a parse
    // error.
    EXPECT_FALSE(notifier.messages.empty());
    for (const auto& message : notifier.messages) EXPECT_EQ(message.title, "Gizmol Function Parsing Error!");

    // A last idle compiles whatever the block thread left pending. Round 299 set formulas[5] (299
    // mod 6 = 5), so both names end on that formula.
    GuiIdleGenerator::instance().idle();
    EXPECT_FALSE(recursive.isCompilePending());
    EXPECT_EQ(function.getName(), "3*x+prevX(1)*0+prevR(2)*0");
    EXPECT_EQ(recursive.getName(), "3*x+prevX(1)*0+prevR(2)*0");
}

}  // namespace
}  // namespace sarnox
