// Tests of the constant and value list modules through a small graph.
#include <gtest/gtest.h>

#include <vector>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "modules/Constant.h"
#include "modules/GizmolValueList.h"
#include "modules/ModuleTestHelpers.h"

namespace sarnox {
namespace {

using test::block;
using test::ScriptedSource;
using test::TestGraph;

// Renders one block and returns sample 0 of output 0.
float firstSample(TestGraph& graph, Gizmol& module) { return test::render(graph, module, 1)[0][0]; }

TEST(Constant, IsNamedWithItsParameters) {
    TestGraph graph(block);
    Constant& constant = graph.add<Constant>();
    EXPECT_EQ(constant.getType(), "com.sarnox.Constant");
    EXPECT_EQ(constant.getNamePrefix(), "Constant");
    EXPECT_TRUE(constant.getInputChannels().empty());
    EXPECT_EQ(constant.getOutputChannels().size(), 1u);
    Parameter* type = constant.getParameter(Constant::ValueTypeParameter);
    EXPECT_EQ(type->getName(), "Value Type");
    EXPECT_FALSE(type->isLinkable());
    EXPECT_EQ(type->getChoices().size(), 13u);
    // The choice label is "2*Pi", while the name the module takes for that type is "2Pi".
    EXPECT_EQ(type->getChoices()[9], "2*Pi");
    Parameter* value = constant.getParameter(Constant::ValueParameter);
    EXPECT_EQ(value->getName(), "Value");
    EXPECT_EQ(value->getPrecision(), 9);
    EXPECT_EQ(value->getMin(), -200000.0f);
}

TEST(Constant, EachTypeOutputsItsValueAndNamesTheModule) {
    struct Case {
        int type;
        float value;
        const char* name;
    };
    // A graph at 48000 Hz, so the rate-derived types differ from the 44100 Hz default; the buffer
    // size type reads the 64-sample block.
    TestGraph graph(block, 512, 2, 48000);
    const Case cases[] = {
        {1, 48000.0f, "Sample Rate"}, {2, 1.0f / 48000.0f, "1/Sample Rate"}, {3, 24000.0f, "Nyquist"},
        {4, 64.0f, "Buffer Size"},    {5, 1.0f / 64.0f, "1/Buffer Size"},     {6, 3.14159274f, "Pi"},
        {7, 1.57079637f, "Pi/2"},     {8, 0.7853982f, "Pi/4"},                {9, 6.28318548f, "2Pi"},
        {10, 1.0594631f, "12th root of 2"}, {11, static_cast<float>(1.0 / 1.0594630943592953), "1/12th root of 2"},
        {12, 2.7182817f, "e"},
    };
    Constant& constant = graph.add<Constant>();
    // For each type the output, the module's name and the value shown in the Value parameter all
    // agree.
    for (const Case& c : cases) {
        test::setAndNotify(constant, Constant::ValueTypeParameter, static_cast<float>(c.type));
        EXPECT_EQ(firstSample(graph, constant), c.value) << c.name;
        EXPECT_EQ(constant.getName(), c.name);
        float shown = 0.0f;
        constant.getParameter(Constant::ValueParameter)->getFloat(shown);
        EXPECT_EQ(shown, c.value) << c.name;
    }
}

// A typed value gives a name with six decimals, and switching the type back to 0 keeps that name.
TEST(Constant, ATypedValueNamesTheModuleWithSixDecimals) {
    TestGraph graph(block);
    Constant& constant = graph.add<Constant>();
    test::setAndNotify(constant, Constant::ValueParameter, 2.0f);
    EXPECT_EQ(constant.getName(), "2.000000");
    EXPECT_EQ(firstSample(graph, constant), 2.0f);
    test::setAndNotify(constant, Constant::ValueTypeParameter, 0.0f);
    EXPECT_EQ(constant.getName(), "2.000000");
}

// While a rate-derived type is selected, typing 5 is overridden: the value shows and outputs
// 44100, and the name stays.
TEST(Constant, AConstantTypeUndoesATypedValue) {
    TestGraph graph(block);
    Constant& constant = graph.add<Constant>();
    test::setAndNotify(constant, Constant::ValueTypeParameter, 1.0f);
    test::setAndNotify(constant, Constant::ValueParameter, 5.0f);
    float shown = 0.0f;
    constant.getParameter(Constant::ValueParameter)->getFloat(shown);
    EXPECT_EQ(shown, 44100.0f);
    EXPECT_EQ(firstSample(graph, constant), 44100.0f);
    EXPECT_EQ(constant.getName(), "Sample Rate");
}

// Type 40 lies outside the 13 choices, so the earlier Pi type keeps both its output and its name.
TEST(Constant, ATypeOutsideTheListKeepsValueAndName) {
    TestGraph graph(block);
    Constant& constant = graph.add<Constant>();
    test::setAndNotify(constant, Constant::ValueTypeParameter, 6.0f);
    test::setAndNotify(constant, Constant::ValueTypeParameter, 40.0f);
    EXPECT_EQ(constant.getName(), "Pi");
    EXPECT_EQ(firstSample(graph, constant), StaticDSP::piF);
}

// Five rendered blocks need only one write; after clearOutputs under the engine lock the constant
// writes once more and again outputs 3.
TEST(Constant, WritesItsBlockOnceAndAgainAfterProcessingStops) {
    TestGraph graph(block);
    Constant& constant = graph.add<Constant>();
    test::setAndNotify(constant, Constant::ValueParameter, 3.0f);
    test::render(graph, constant, 5);
    EXPECT_EQ(constant.getWriteCount(), 1);
    {
        EngineLockGuard guard;
        constant.clearOutputs();
    }
    const auto out = test::render(graph, constant, 2)[0];
    EXPECT_EQ(constant.getWriteCount(), 2);
    for (float y : out) EXPECT_EQ(y, 3.0f);
}

// Mute and passthrough both output 0; back in process mode the value 3 is written out again.
TEST(Constant, StillOutputsItsValueAfterMuteOrPassthrough) {
    for (ProcessingMode mode : {ProcessingMode::Mute, ProcessingMode::Passthrough}) {
        TestGraph graph(block);
        Constant& constant = graph.add<Constant>();
        test::setAndNotify(constant, Constant::ValueParameter, 3.0f);
        test::render(graph, constant, 1);
        constant.setProcessingMode(mode);
        EXPECT_EQ(firstSample(graph, constant), 0.0f);
        constant.setProcessingMode(ProcessingMode::Process);
        const auto out = test::render(graph, constant, 2)[0];
        for (float y : out) EXPECT_EQ(y, 3.0f);
    }
}

// --- Value list -----------------------------------------------------------------------------------------------

struct ValueListRig {
    // Declaration order decides the order in which source and list are added to the graph.
    TestGraph graph{block};
    ScriptedSource& source = graph.add<ScriptedSource>(2);
    GizmolValueList& list = graph.add<GizmolValueList>();

    // Source channel 0 drives "next entry" and channel 1 drives "reset".
    explicit ValueListRig(const std::string& values) {
        graph.link(source, 0, list, 0);
        graph.link(source, 1, list, 1);
        setValues(values);
    }
    // Values are set as text and then notified, the way the editor sets them.
    void setValues(const std::string& values) {
        list.setParameterString(GizmolValueList::ValuesParameter, values);
        list.notifyParameterChanged(GizmolValueList::ValuesParameter);
    }
    std::vector<float> run(int blocks = 1) { return test::render(graph, list, blocks)[0]; }
};

TEST(GizmolValueList, IsNamedAndNamesItsChannels) {
    TestGraph graph(block);
    GizmolValueList& list = graph.add<GizmolValueList>();
    EXPECT_EQ(list.getType(), "com.sarnox.ValueList");
    EXPECT_EQ(list.getNamePrefix(), "Value List");
    EXPECT_EQ(list.getInputChannels()[0].longName, "Input Trigger for next entry");
    EXPECT_EQ(list.getInputChannels()[1].longName, "Input Trigger for reset");
    EXPECT_EQ(list.getOutputChannels()[0].longName, "Value Output");
    Parameter* values = list.getParameter(GizmolValueList::ValuesParameter);
    EXPECT_EQ(values->getName(), "Values");
    EXPECT_FALSE(values->isLinkable());
    EXPECT_TRUE(values->isExportable());
    // With no values set, the index is -1.
    EXPECT_EQ(list.getIndex(), -1);
}

TEST(GizmolValueList, StepsThroughTheNumbersOfItsText) {
    // "x" is not a number and is left out, so three entries remain.
    ValueListRig rig("1;2.5;x;3");
    EXPECT_EQ(rig.list.getValues(), (std::vector<float>{1.0f, 2.5f, 3.0f}));
    std::vector<float> next(block, 0.0f);
    next[10] = next[20] = next[30] = 1.0f;
    rig.source.play(0, next);
    const auto out = rig.run();
    // Sample 0 holds the first entry with no trigger; triggers at 10 and 20 step to 2.5 and 3, and
    // the one at 30 wraps back to 1.
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[10], 2.5f);
    EXPECT_EQ(out[20], 3.0f);
    EXPECT_EQ(out[30], 1.0f);
    EXPECT_EQ(out[63], 1.0f);
}

// Next triggers at 1 and 2 give 6 and 7; at sample 3 a reset and a next trigger coincide, and the
// output is the first entry.
TEST(GizmolValueList, ResetGoesBackToTheFirstEntry) {
    ValueListRig rig("5;6;7");
    std::vector<float> next(block, 0.0f), reset(block, 0.0f);
    next[1] = next[2] = next[3] = 1.0f;
    reset[3] = 1.0f;
    rig.source.play(0, next);
    rig.source.play(1, reset);
    const auto out = rig.run();
    EXPECT_EQ(out[2], 7.0f);
    EXPECT_EQ(out[3], 5.0f);
}

// With no entries a trigger held on every sample leaves the output at 0 and the index at -1.
TEST(GizmolValueList, AnEmptyListOutputsZeroAndIgnoresTriggers) {
    ValueListRig rig("");
    rig.source.hold(0, 1.0f);
    for (float y : rig.run(2)) EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(rig.list.getIndex(), -1);
}

// Four triggers move the index from 0 to 4; a two-entry list then sets it to 0, and with the
// trigger input at 0 the output is 8.
TEST(GizmolValueList, AShorterListBringsAnIndexPastItsEndBackToZero) {
    ValueListRig rig("1;2;3;4;5");
    std::vector<float> next(block, 0.0f);
    next[0] = next[1] = next[2] = next[3] = 1.0f;
    rig.source.play(0, next);
    rig.run();
    EXPECT_EQ(rig.list.getIndex(), 4);
    rig.setValues("8;9");
    EXPECT_EQ(rig.list.getIndex(), 0);
    rig.source.hold(0, 0.0f);
    EXPECT_EQ(rig.run()[0], 8.0f);
}

// clearOutputs sets the index to 0 when there are entries and to -1 when the list is empty.
TEST(GizmolValueList, ClearingOutputsGoesBackToTheFirstEntry) {
    ValueListRig rig("1;2");
    std::vector<float> next(block, 0.0f);
    next[0] = 1.0f;
    rig.source.play(0, next);
    rig.run();
    {
        EngineLockGuard guard;
        rig.list.clearOutputs();
    }
    EXPECT_EQ(rig.list.getIndex(), 0);
    rig.setValues("");
    {
        EngineLockGuard guard;
        rig.list.clearOutputs();
    }
    EXPECT_EQ(rig.list.getIndex(), -1);
}

}  // namespace
}  // namespace sarnox
