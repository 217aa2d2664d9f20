// Tests of the function and recursive function modules through small graphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "modules/GizmolFunction.h"
#include "modules/GizmolRecursiveFunction.h"
#include "modules/ModuleTestHelpers.h"
#include "modules/TestSignals.h"
#include "support/RecordingNotifier.h"

namespace sarnox {
namespace {

using test::impulse;
using test::ScriptedSource;
using test::TestGraph;

constexpr int smallestBlock = 32;  // the smallest block the DSP settings allow

/// A formula module fed by a scripted source on the chosen inputs.
template <typename Module>
struct FormulaRig {
    // Every render here uses 32-sample blocks, so one block holds exactly one blockRamp.
    TestGraph graph{smallestBlock};
    Module& module = graph.add<Module>();
    ScriptedSource& source = graph.add<ScriptedSource>(3);

    // Links each listed source channel to the module input with the same number; passing {0}
    // leaves y and z unlinked.
    explicit FormulaRig(std::vector<int> linkedInputs = {0, 1, 2}) {
        for (int k : linkedInputs) {
            const auto channel = static_cast<std::uint16_t>(k);
            graph.link(source, channel, module, channel);
        }
    }
    /// Sets the formula as the editor does (outside a block).
    void type(const std::string& formula) {
        module.setParameterString(FormulaModule::FormulaParameter, formula);
        module.notifyParameterChanged(FormulaModule::FormulaParameter);
    }
    // Returns output channel 0 over the requested number of blocks.
    std::vector<float> render(int blocks = 1) { return test::render(graph, module, blocks)[0]; }
};

/// 1, 2, 3, ... over one block.
std::vector<float> blockRamp() {
    std::vector<float> samples(smallestBlock);
    for (int i = 0; i < smallestBlock; ++i) samples[i] = static_cast<float>(i + 1);
    return samples;
}

/// The samples of one block made from their index.
template <typename Rule>
std::vector<float> blockOf(Rule rule) {
    std::vector<float> samples(smallestBlock);
    for (int i = 0; i < smallestBlock; ++i) samples[i] = rule(i);
    return samples;
}

// Checks type, name prefix, the generic GUI, the x, y and z inputs and single output, and a string
// formula parameter that cannot be linked. It then runs the default formula: with x = i + 1, y =
// 10 and z = 0.25, sample i is i + 11.25, which is exact in float.
template <typename Module>
void expectIdentity(const char* type, const char* prefix) {
    FormulaRig<Module> rig;
    Gizmol& module = rig.module;
    EXPECT_EQ(module.getType(), type);
    EXPECT_EQ(module.getNamePrefix(), prefix);
    EXPECT_EQ(module.getGuiKind(), GuiKind::Generic);
    ASSERT_EQ(module.getInputChannels().size(), 3u);
    ASSERT_EQ(module.getOutputChannels().size(), 1u);
    EXPECT_EQ(module.getInputChannels()[0].longName, "Variable x input");
    EXPECT_EQ(module.getInputChannels()[1].longName, "Variable y input");
    EXPECT_EQ(module.getInputChannels()[2].longName, "Variable z input");
    EXPECT_EQ(module.getOutputChannels()[0].longName, "Function Output");
    Parameter* formula = module.getParameter(FormulaModule::FormulaParameter);
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(formula->getName(), "f(x,y,z)=");
    EXPECT_EQ(formula->getType(), ParameterType::String);
    EXPECT_FALSE(formula->isLinkable());

    // The default formula adds the three inputs and names the module.
    EXPECT_EQ(module.getName(), "x+y+z");
    rig.source.play(0, blockRamp());
    rig.source.hold(1, 10.0f);
    rig.source.hold(2, 0.25f);
    EXPECT_EQ(rig.render(), blockOf([](int i) { return i + 11.25f; })) << type;
}

TEST(FormulaModules, EachAddsItsInputsByDefaultAndTakesTheFormulasName) {
    expectIdentity<GizmolFunction>("com.sarnox.Function", "Function");
    expectIdentity<GizmolRecursiveFunction>("com.sarnox.RecursiveFunction", "Function (Recursive)");
}

template <typename Module>
void expectUnlinkedInputsReadZero() {
    // Only x is linked, so x*100+y*10+z+1 gives (i + 1)·100 + 1, for example 101 at sample 0,
    // which holds only if y and z read 0.
    FormulaRig<Module> rig({0});
    rig.type("x*100+y*10+z+1");
    rig.source.play(0, blockRamp());
    EXPECT_EQ(rig.render(), blockOf([](int i) { return (i + 1) * 100.0f + 1; }));
    EXPECT_EQ(rig.module.getName(), "x*100+y*10+z+1");
}

TEST(FormulaModules, UnlinkedInputsReadZero) {
    expectUnlinkedInputsReadZero<GizmolFunction>();
    expectUnlinkedInputsReadZero<GizmolRecursiveFunction>();
}

// prevR(1) is the previous result, so an impulse gives 1, 0.5, 0.25 and so on: sample i is exactly
// 2^-i over 64 samples across two blocks.
TEST(FormulaModules, RecursiveResultHalvesAfterAnImpulse) {
    FormulaRig<GizmolRecursiveFunction> rig;
    rig.type("x+prevR(1)*0.5");
    rig.source.play(0, impulse(2 * smallestBlock));
    const std::vector<float> out = rig.render(2);
    for (int i = 0; i < 2 * smallestBlock; ++i) EXPECT_EQ(out[i], std::ldexp(1.0f, -i)) << i;  // across the block edge too
}

TEST(FormulaModules, HistoriesReachFourSamplesBackForEachVariable) {
    FormulaRig<GizmolRecursiveFunction> rig;
    // Each history read lands in its own decimal places.
    rig.type("prevX(1) + prevX(2.5)*100 + prevX(4)*10000");
    // With x = i + 1, prevX(2.5) reads two samples back, as the readHistory cases show; at sample
    // 5 the result is 5 + 4·100 + 2·10000 = 20405.
    rig.source.play(0, blockRamp());
    // x k samples back is i + 1 - k (0 before the first sample).
    EXPECT_EQ(rig.render(), blockOf([](int i) {
                  return std::max(i, 0) + std::max(i - 1, 0) * 100.0f + std::max(i - 3, 0) * 10000.0f;
              }));

    // The y and z impulses come out at samples 2 and 4, scaled by 10 and 100.
    FormulaRig<GizmolRecursiveFunction> yz;
    yz.type("prevY(2)*10 + prevZ(4)*100");
    yz.source.play(1, impulse(smallestBlock));
    yz.source.play(2, impulse(smallestBlock));
    EXPECT_EQ(yz.render(), blockOf([](int i) { return i == 2 ? 10.0f : i == 4 ? 100.0f : 0.0f; }));
}

TEST(FormulaModules, HistoryIndicesOutsideOneToFourReadZero) {
    // An argument that rounds to k in 1..4 reads history[k - 1], and halves go to the even
    // neighbour. So 0.5 gives 0 (out of range), 2.5 gives 2, and 3.5 and 4.5 give 4. 0.51 gives 1,
    // and 4.51 gives 5, which is out of range. NaN, infinities and 1e300 all read 0.
    const double history[4] = {1, 2, 3, 4};
    struct Case {
        double argument, expected;
    };
    const Case cases[] = {{0, 0},   {5, 0},   {-1, 0}, {0.5, 0}, {0.51, 1}, {1, 1},         {2.5, 2},
                          {3.5, 4}, {4.5, 4}, {4.51, 0}, {NAN, 0}, {INFINITY, 0}, {-INFINITY, 0}, {1e300, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GizmolRecursiveFunction::readHistory(history, c.argument), c.expected) << c.argument;
    }
}

// The plain function module accepts the history functions. Its output equals the impulse input,
// which shows that prevR(1) and prevX(1) both contribute 0.
TEST(FormulaModules, TheFunctionModuleCompilesTheHistoryFunctionsAsZero) {
    FormulaRig<GizmolFunction> rig;
    rig.type("x+prevR(1)*0.5+prevX(1)");
    EXPECT_TRUE(rig.module.isValid());
    rig.source.play(0, impulse(smallestBlock));
    EXPECT_EQ(rig.render(), impulse(smallestBlock));
}

// Runs a valid formula, then two broken ones, then a valid one again, checking output, name and
// messages at each step.
template <typename Module>
void expectSyntaxErrorReportedAndSilent() {
    test::RecordingNotifier notifier;
    FormulaRig<Module> rig;
    rig.source.hold(0, 1.0f);
    rig.type("x*2");
    EXPECT_EQ(rig.render(), std::vector<float>(smallestBlock, 2.0f));

    // The formula ends early: the module becomes invalid, outputs zeros and keeps the last valid
    // formula's name, and no message is sent yet.
    rig.type("x*(2+");
    EXPECT_FALSE(rig.module.isValid());
    EXPECT_EQ(rig.render(), std::vector<float>(smallestBlock, 0.0f));
    EXPECT_EQ(rig.module.getName(), "x*2");
    EXPECT_TRUE(notifier.messages.empty());  // never in the middle of whatever set the formula

    rig.type("x*(3+");  // a second failure before the idle: one box, the latest text
    GuiIdleGenerator::instance().idle();
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(notifier.messages[0].title, "Gizmol Function Parsing Error!");
    // The formula stops right after "+", and the message text must contain "end of".
    EXPECT_NE(notifier.messages[0].text.find("end of"), std::string::npos) << notifier.messages[0].text;
    // A second idle with no new failure sends nothing more.
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(rig.render(2), std::vector<float>(2 * smallestBlock, 0.0f));

    // A valid formula brings back the output (4 with x = 1) and the name, and its success adds no
    // message at the next idle.
    rig.type("x*4");
    EXPECT_TRUE(rig.module.isValid());
    EXPECT_EQ(rig.render(), std::vector<float>(smallestBlock, 4.0f));
    EXPECT_EQ(rig.module.getName(), "x*4");
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(notifier.messages.size(), 1u);
}

TEST(FormulaModules, SyntaxErrorsAreReportedAtTheNextIdleAndSilenceTheOutputMeanwhile) {
    expectSyntaxErrorReportedAndSilent<GizmolFunction>();
    expectSyntaxErrorReportedAndSilent<GizmolRecursiveFunction>();
}

// "x, y" gives two results and is refused. The name stays the default x+y+z because no valid
// formula has replaced it.
TEST(FormulaModules, AFormulaWithSeveralResultsIsRefused) {
    test::RecordingNotifier notifier;
    FormulaRig<GizmolFunction> rig;
    rig.type("x, y");
    EXPECT_FALSE(rig.module.isValid());
    EXPECT_EQ(rig.module.getName(), "x+y+z");
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(notifier.messages.size(), 1u);
}

// After the impulse block the last result is 2^-31. clearOutputs under the engine lock must drop
// it, so with x = 0 the next block is all zeros instead of 2^-32, 2^-33 and so on.
TEST(FormulaModules, StoppingEmptiesTheHistories) {
    FormulaRig<GizmolRecursiveFunction> rig;
    rig.type("x+prevR(1)*0.5");
    rig.source.play(0, impulse(smallestBlock));
    rig.render();
    {
        EngineLockGuard lock;
        rig.module.clearOutputs();
    }
    rig.source.hold(0, 0.0f);
    EXPECT_EQ(rig.render(), std::vector<float>(smallestBlock, 0.0f));
}

// last is 2^-31. A failing formula and then a new valid one leave the history alone, so prevR(1)*2
// starts the next block at 2^-30.
TEST(FormulaModules, HistoriesOutliveAFormulaChangeAndAFailedOne) {
    test::RecordingNotifier notifier;
    FormulaRig<GizmolRecursiveFunction> rig;
    rig.type("x+prevR(1)*0.5");
    rig.source.play(0, impulse(smallestBlock));
    const float last = rig.render().back();
    rig.type("(");
    rig.type("prevR(1)*2");
    rig.source.hold(0, 0.0f);
    EXPECT_EQ(rig.render()[0], last * 2);
}

// The NaN at sample 0 reaches the output, yet samples 1 to 3 are 0, so prevR(1) does not return
// it. From the impulse at sample 4 on, sample i is 2^(4 - i).
TEST(FormulaModules, ANonFiniteResultDoesNotFeedBackForEver) {
    FormulaRig<GizmolRecursiveFunction> rig;
    rig.type("x+prevR(1)*0.5");
    std::vector<float> x(smallestBlock, 0.0f);
    x[0] = NAN;
    x[4] = 1.0f;
    rig.source.play(0, x);
    const std::vector<float> out = rig.render();
    EXPECT_TRUE(std::isnan(out[0]));
    for (int i = 1; i < smallestBlock; ++i) EXPECT_EQ(out[i], i < 4 ? 0.0f : std::ldexp(1.0f, 4 - i)) << i;
}

// With the block lock held, a formula change only marks a compile as pending. The name and the
// output stay with x+y+z until the idle compiles x*5; the output is 1 because x = 1 and y and z
// are unscripted.
TEST(FormulaModules, AFormulaChangedDuringABlockCompilesAtTheNextIdle) {
    FormulaRig<GizmolFunction> rig;
    rig.source.hold(0, 1.0f);
    {
        BlockLockGuard blockLock;  // this thread runs a block, as a parameter link from one would
        ASSERT_TRUE(blockLock.ownsLock());
        rig.module.setParameterString(FormulaModule::FormulaParameter, "x*5");
        rig.module.notifyParameterChanged(FormulaModule::FormulaParameter);
        EXPECT_TRUE(rig.module.isCompilePending());
    }
    EXPECT_EQ(rig.module.getName(), "x+y+z");
    EXPECT_EQ(rig.render(), std::vector<float>(smallestBlock, 1.0f));  // the old formula until then
    GuiIdleGenerator::instance().idle();
    EXPECT_FALSE(rig.module.isCompilePending());
    EXPECT_EQ(rig.module.getName(), "x*5");
    EXPECT_EQ(rig.render(), std::vector<float>(smallestBlock, 5.0f));
}

}  // namespace
}  // namespace sarnox
