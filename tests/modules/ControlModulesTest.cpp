// Tests of the accumulator, clip and sample-and-hold modules through a small graph.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "modules/Accum.h"
#include "modules/AccumKernel.h"
#include "modules/Clip.h"
#include "modules/ModuleTestHelpers.h"
#include "modules/SampleAndHold.h"

namespace sarnox {
namespace {

using test::block;
using test::ScriptedSource;
using test::TestGraph;

/// A module with its sample inputs fed by one scripted source, input k from output k.
template <typename Module>
struct ControlRig {
    TestGraph graph{block};
    Module& module;
    ScriptedSource& source;

    ControlRig()
        : module(graph.add<Module>()),
          source(graph.add<ScriptedSource>(static_cast<int>(module.getInputChannels().size()))) {
        for (std::size_t k = 0; k < module.getInputChannels().size(); ++k)
            graph.link(source, static_cast<std::uint16_t>(k), module, static_cast<std::uint16_t>(k));
    }
    /// The first samples of output 0 over one block.
    std::vector<float> run(std::size_t count = block) {
        auto out = test::render(graph, module, 1)[0];
        out.resize(count);
        return out;
    }
};

/// An accumulator with an operation and the loop flag set as an editor does.
struct AccumRig : ControlRig<Accum> {
    AccumRig(int operation, bool loop) {
        test::setAndNotify(module, Accum::OperationParameter, static_cast<float>(operation));
        module.setParameterBool(Accum::LoopParameter, loop);
        module.notifyParameterChanged(Accum::LoopParameter);
    }
};

TEST(Accum, IsNamedWithItsParameters) {
    AccumRig rig(0, false);
    Accum& accum = rig.module;
    EXPECT_EQ(accum.getType(), "com.sarnox.Accum");
    EXPECT_EQ(accum.getNamePrefix(), "Accum");
    const char* inputs[] = {"Value to Accum", "Start Value", "Reset to start", "Lower Bound", "Higher Bound"};
    ASSERT_EQ(accum.getInputChannels().size(), 5u);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(accum.getInputChannels()[k].longName, inputs[k]);
    EXPECT_EQ(accum.getOutputChannels()[0].longName, "Accum Value");
    Parameter* type = accum.getParameter(Accum::OperationParameter);
    EXPECT_EQ(type->getName(), "Accumulation Type");
    EXPECT_EQ(type->getChoices(), (std::vector<std::string>{"+=", "-=", "*=", "/="}));
    EXPECT_TRUE(type->isLinkable());
    Parameter* loop = accum.getParameter(Accum::LoopParameter);
    EXPECT_EQ(loop->getName(), "Loop values between Low/High");
    EXPECT_EQ(loop->getType(), ParameterType::Boolean);
}

TEST(Accum, EachOperationCompoundsTheInput) {
    struct Case {
        int operation;
        float start;
        float input;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {0, 0.0f, 0.5f, {0.5f, 1.0f, 1.5f}},
        {1, 0.0f, 0.5f, {-0.5f, -1.0f, -1.5f}},
        {2, 1.0f, 2.0f, {2.0f, 4.0f, 8.0f}},
        {3, 8.0f, 2.0f, {4.0f, 2.0f, 1.0f}},
        // Division by 0 or by a divisor within ±5e-10 leaves the value.
        {3, 8.0f, 0.0f, {8.0f, 8.0f, 8.0f}},
        {3, 8.0f, 1e-10f, {8.0f, 8.0f, 8.0f}},
        {3, 8.0f, -1e-10f, {8.0f, 8.0f, 8.0f}},
    };
    for (const Case& c : cases) {
        AccumRig rig(c.operation, false);
        rig.source.hold(0, c.input);
        rig.source.hold(1, c.start);
        rig.source.play(2, {1.0f});  // reset on the first sample: start, then the operation
        EXPECT_EQ(rig.run(3), c.expected) << "operation " << c.operation << " input " << c.input;
    }
}

TEST(Accum, OnlyAResetOfExactlyOneRestartsFromTheStartValue) {
    AccumRig rig(0, false);
    rig.source.hold(0, 1.0f);
    rig.source.hold(1, 10.0f);
    rig.source.play(2, {0.0f, 0.999f, 0.0f, 1.0f, 0.0f});
    EXPECT_EQ(rig.run(5), (std::vector<float>{1.0f, 2.0f, 3.0f, 11.0f, 12.0f}));
}

TEST(Accum, LoopModeWrapsBetweenTheBoundsInEitherOrder) {
    for (bool reversed : {false, true}) {
        AccumRig rig(0, true);
        rig.source.hold(0, 0.3f);
        rig.source.hold(3, reversed ? 1.0f : 0.0f);
        rig.source.hold(4, reversed ? 0.0f : 1.0f);
        const auto out = rig.run(4);
        EXPECT_FLOAT_EQ(out[0], 0.3f);
        EXPECT_FLOAT_EQ(out[1], 0.6f);
        EXPECT_FLOAT_EQ(out[2], 0.9f);
        EXPECT_NEAR(out[3], 0.2f, 1e-6f) << reversed;
    }
}

TEST(Accum, AValueOnTheUpperBoundStays) {
    AccumRig rig(0, true);
    rig.source.hold(0, 0.5f);
    rig.source.hold(4, 1.0f);
    EXPECT_EQ(rig.run(4), (std::vector<float>{0.5f, 1.0f, 0.5f, 1.0f}));
}

TEST(Accum, AStartOutsideTheBoundsRunsFreelyUntilItEnters) {
    AccumRig rig(0, true);
    rig.source.hold(0, -1.0f);
    rig.source.hold(1, 5.0f);
    rig.source.play(2, {1.0f});
    rig.source.hold(4, 1.5f);
    // 4, 3, 2 and 1 follow outputs outside [0, 1.5] (1 follows 2); then 0, then -1 wraps to 0.5.
    EXPECT_EQ(rig.run(7), (std::vector<float>{4.0f, 3.0f, 2.0f, 1.0f, 0.0f, 0.5f, 1.0f}));
}

TEST(Accum, AFarValueWrapsInOneStep) {
    AccumRig rig(0, true);
    rig.source.play(0, {1000000.25f, -3000000.5f}, 0.0f);
    rig.source.hold(4, 1.0f);
    const auto out = rig.run(2);
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[1], 0.75f);
    // The same results as subtracting or adding the range one time after another.
    EXPECT_EQ(AccumKernel::wrap(3.0, 0.0, 1.0), 1.0);   // lands on the upper bound
    EXPECT_EQ(AccumKernel::wrap(-3.0, 0.0, 1.0), 0.0);  // lands on the lower bound
    // Equal bounds: a range of 1, so values off the bound by a fraction keep that fraction.
    EXPECT_EQ(AccumKernel::wrap(7.0, 2.0, 2.0), 2.0);
    EXPECT_EQ(AccumKernel::wrap(2.5, 2.0, 2.0), 2.5);
    EXPECT_EQ(AccumKernel::wrap(1.25, 2.0, 2.0), 2.25);
}

TEST(Accum, NonFiniteInputsAndOverflowLeaveTheValue) {
    AccumRig rig(0, false);
    rig.source.play(0, {2.0f, NAN, INFINITY, 3e38f, 3e38f, 1.0f});
    rig.source.play(1, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, NAN});
    rig.source.play(2, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f});
    const auto out = rig.run(6);
    EXPECT_EQ(out, (std::vector<float>{2.0f, 2.0f, 2.0f, 3e38f, 3e38f, 3e38f + 1.0f}));

    AccumRig looping(0, true);
    looping.source.play(0, {0.5f, 0.25f});
    looping.source.play(3, {0.0f, -INFINITY});
    looping.source.hold(4, 1.0f);
    EXPECT_EQ(looping.run(2), (std::vector<float>{0.5f, 0.75f}));
}

TEST(Accum, TheValueSurvivesStoppingAndStartingTheEngine) {
    AccumRig rig(0, false);
    rig.source.hold(0, 1.0f);
    rig.run();
    {
        EngineLockGuard lock;
        rig.module.clearOutputs();
        rig.module.resetState();
    }
    EXPECT_EQ(rig.run(1)[0], 65.0f);
}

TEST(Clip, IsNamedWithItsParameters) {
    ControlRig<Clip> rig;
    Clip& clip = rig.module;
    EXPECT_EQ(clip.getType(), "com.sarnox.Clip");
    EXPECT_EQ(clip.getNamePrefix(), "Clip");
    EXPECT_EQ(clip.getGuiKind(), GuiKind::Own);
    EXPECT_EQ(clip.getInputChannels().size(), 1u);
    EXPECT_EQ(clip.getOutputChannels().size(), 1u);
    const char* names[] = {"Lower Bound", "Higher Bound"};
    const float values[] = {-1.0f, 1.0f};
    for (int id = 0; id < 2; ++id) {
        Parameter* parameter = clip.getParameter(id);
        EXPECT_EQ(parameter->getName(), names[id]);
        float value = 0.0f;
        parameter->getFloat(value);
        EXPECT_EQ(value, values[id]);
        EXPECT_EQ(parameter->getWidget(), ParameterWidget::TextBox);
        EXPECT_FALSE(parameter->isLinkable());
        EXPECT_TRUE(parameter->isExportable());
        EXPECT_EQ(parameter->getPrecision(), 3);
        EXPECT_EQ(parameter->getMin(), -200000.0f);
        EXPECT_EQ(parameter->getMax(), 200000.0f);
    }
}

TEST(Clip, ClampsBetweenWholeNumberBounds) {
    struct Case {
        float lower, upper;
        std::vector<float> in, out;
    };
    const Case cases[] = {
        {-1.0f, 1.0f, {-2.0f, -0.5f, 0.75f, 3.0f}, {-1.0f, -0.5f, 0.75f, 1.0f}},
        // Bounds are read to the nearest whole number, halves to even.
        {-2.5f, 2.5f, {-3.0f, -2.2f, 2.2f, 3.0f}, {-2.0f, -2.0f, 2.0f, 2.0f}},
        // Crossed bounds: below the lower one gives it, everything else the upper one.
        {1.0f, -1.0f, {0.5f, 2.0f, -5.0f, 1.0f}, {1.0f, -1.0f, 1.0f, -1.0f}},
    };
    for (const Case& c : cases) {
        ControlRig<Clip> rig;
        test::setAndNotify(rig.module, Clip::LowerBoundParameter, c.lower);
        test::setAndNotify(rig.module, Clip::HigherBoundParameter, c.upper);
        rig.source.play(0, c.in);
        EXPECT_EQ(rig.run(c.in.size()), c.out) << c.lower << " .. " << c.upper;
    }
}

/// A sample-and-hold of one trigger type whose input 0 counts 1, 2, 3 ... so each output names its sample.
struct HoldRig : ControlRig<SampleAndHold> {
    explicit HoldRig(int type) {
        test::setAndNotify(module, SampleAndHold::TriggerTypeParameter, static_cast<float>(type));
        std::vector<float> ramp(4 * block);
        for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i + 1);
        source.play(0, ramp);
    }
    std::vector<float> hold(const std::vector<float>& trigger) {
        source.play(1, trigger);
        std::vector<float> ramp(4 * block);
        for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i + 1);
        source.play(0, ramp);
        return run(trigger.size());
    }
};

TEST(SampleAndHold, IsNamedWithItsParameter) {
    HoldRig rig(0);
    EXPECT_EQ(rig.module.getType(), "com.sarnox.SampleAndHold");
    EXPECT_EQ(rig.module.getNamePrefix(), "Sample and Hold");
    EXPECT_EQ(rig.module.getInputChannels()[1].longName, "Trigger Input");
    EXPECT_EQ(rig.module.getInputChannels()[0].longName, "Sample Input Channel 1");
    Parameter* type = rig.module.getParameter(SampleAndHold::TriggerTypeParameter);
    EXPECT_EQ(type->getName(), "Trigger Type");
    EXPECT_EQ(type->getChoices(), (std::vector<std::string>{"Rising edge", "Falling edge", "Either edge"}));
}

TEST(SampleAndHold, HoldsAtTheEdgesOfItsTriggerType) {
    struct Case {
        int type;
        std::vector<float> trigger;
        std::vector<float> held;
    };
    const Case cases[] = {
        // Rising: at each rise; a new module whose trigger is already positive samples at once.
        {0, {0, 1, 1, 0, 1, 1}, {0, 2, 2, 2, 5, 5}},
        {0, {1, 1, -1, 2}, {1, 1, 1, 4}},
        // Falling: at each fall below 0.
        {1, {0, -1, -1, 1, -0.5f, 0}, {0, 2, 2, 2, 5, 5}},
        // Either: every change of sign; 0 changes nothing; the first sample of a new module is taken.
        {2, {0, 0, -1, 0, -1, 1, 0, 1, -1}, {1, 1, 3, 3, 3, 6, 6, 6, 9}},
    };
    for (const Case& c : cases) {
        HoldRig rig(c.type);
        EXPECT_EQ(rig.hold(c.trigger), c.held) << "type " << c.type;
    }
}

TEST(SampleAndHold, ChoosingATypeMakesTheLastSignPositive) {
    HoldRig rig(2);
    EXPECT_EQ(rig.hold({-1, -1}), (std::vector<float>{1, 1}));  // last sign now -1
    test::setAndNotify(rig.module, SampleAndHold::TriggerTypeParameter, 2.0f);
    // With the sign positive again, a negative trigger is an edge.
    rig.source.play(1, {-1, -1});
    rig.source.play(0, {7, 8});
    EXPECT_EQ(rig.run(2), (std::vector<float>{7, 7}));
}

TEST(SampleAndHold, AHeldInfinityGivesWayAtTheNextEdge) {
    HoldRig rig(0);
    rig.source.play(1, {1, 1, 0, 1});
    rig.source.play(0, {INFINITY, 2, 3, 4});
    EXPECT_EQ(rig.run(4), (std::vector<float>{INFINITY, INFINITY, INFINITY, 4}));
}

TEST(SampleAndHold, TheHiddenModeStillTakesTheLastSampleOfABlock) {
    const bool hidden = StaticDSP::hiddenMode;
    StaticDSP::hiddenMode = true;
    HoldRig rig(0);
    StaticDSP::hiddenMode = hidden;
    std::vector<float> trigger(block, 0.0f);
    trigger[block - 1] = 1.0f;
    rig.source.play(1, trigger, 1.0f);
    EXPECT_EQ(rig.run(block).back(), static_cast<float>(block));
}

TEST(SampleAndHold, TheHeldValueSurvivesStoppingAndStartingTheEngine) {
    HoldRig rig(0);
    rig.source.play(1, {0, 1}, 1.0f);  // one rise, then high for good
    rig.source.play(0, {5, 6, 7});
    EXPECT_EQ(rig.run(3), (std::vector<float>{0, 6, 6}));
    {
        EngineLockGuard lock;
        rig.module.clearOutputs();
        rig.module.resetState();
    }
    EXPECT_EQ(rig.run(2), (std::vector<float>{6, 6}));
}

}  // namespace
}  // namespace sarnox
