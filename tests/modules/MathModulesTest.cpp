// Tests of the operator, logic, change, variable and unit-converter modules through small graphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/GizmolEditorFactory.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "modules/BinaryLogicOperator.h"
#include "modules/BinaryOperator.h"
#include "modules/BinaryOperatorKernel.h"
#include "modules/Change.h"
#include "modules/FrequencyLogicGate.h"
#include "modules/FrequencyVariable.h"
#include "modules/LogicGate.h"
#include "modules/MagnitudeLogicGate.h"
#include "modules/MagnitudeVariable.h"
#include "modules/ModuleTestHelpers.h"
#include "modules/UnaryOperator.h"
#include "modules/UnaryOperatorKernel.h"
#include "modules/UnitConverter.h"
#include "modules/UnitConverterKernel.h"
#include "modules/Variable.h"
#include "support/RealtimeCheck.h"

namespace sarnox {
namespace {

using test::block;
using test::maker;
using test::ScriptedSource;
using test::TestGraph;

// --- Identity ---------------------------------------------------------------------------------------------------

struct Identity {
    std::function<std::unique_ptr<Gizmol>()> make;
    const char* type;
    const char* prefix;
    GuiKind gui;
    std::vector<std::string> inputs;   ///< long names, or "" for the default name
    std::vector<std::string> outputs;
    // inputKinds and outputKinds fix the channel counts; inputs and outputs need at least as many
    // entries, because the loops index them by the same k.
    std::vector<ChannelType> inputKinds;
    std::vector<ChannelType> outputKinds;
};

TEST(MathModules, EachIsNamedAndNamesItsChannels) {
    using C = ChannelType;
    // These long names are shared by the logic modules: two arguments, plus a value for true and
    // one for false on the gates.
    const std::string left = "Left-Side Argument Input", right = "Right-Side Argument Input",
                      yes = "Value for True Input", no = "Value for False Input", result = "Result Output";
    // The spectral gates list frequency channels before magnitude channels. The frequency gate
    // compares its first two frequency inputs and has a true/false pair of each kind. The
    // magnitude gate takes its frequency true/false pair first, then compares two magnitude
    // inputs. The variables have no inputs, and the spectral variables' output names go unchecked.
    const Identity identities[] = {
        {maker<BinaryOperator>(), "com.sarnox.BinaryOperator", "Binary Operator", GuiKind::Generic,
         {"Sample Input Channel 1", "Sample Input Channel 2"}, {"Sample Output Channel 1"}, {C::Samples, C::Samples},
         {C::Samples}},
        {maker<UnaryOperator>(), "com.sarnox.UnaryOperator", "Unary Operator", GuiKind::Generic,
         {"Sample Input Channel 1"}, {"Sample Output Channel 1"}, {C::Samples}, {C::Samples}},
        {maker<BinaryLogicOperator>(), "com.sarnox.BinaryLogicOperator", "Binary Logic Operator", GuiKind::Generic,
         {left, right}, {result}, {C::Samples, C::Samples}, {C::Samples}},
        {maker<LogicGate>(), "com.sarnox.LogicGate", "Logic Gate", GuiKind::Generic, {left, right, yes, no}, {result},
         {C::Samples, C::Samples, C::Samples, C::Samples}, {C::Samples}},
        {maker<FrequencyLogicGate>(), "com.sarnox.FrequencyLogicGate", "Frequency Logic Gate", GuiKind::Generic,
         {left, right, yes, no, yes, no}, {result, result},
         {C::Frequencies, C::Frequencies, C::Frequencies, C::Frequencies, C::Magnitudes, C::Magnitudes},
         {C::Frequencies, C::Magnitudes}},
        {maker<MagnitudeLogicGate>(), "com.sarnox.MagnitudeLogicGate", "Magnitude Logic Gate", GuiKind::Generic,
         {yes, no, left, right, yes, no}, {result, result},
         {C::Frequencies, C::Frequencies, C::Magnitudes, C::Magnitudes, C::Magnitudes, C::Magnitudes},
         {C::Frequencies, C::Magnitudes}},
        {maker<Change>(), "com.sarnox.Change", "Change", GuiKind::None, {"Value Input"}, {"Change Output"},
         {C::Samples}, {C::Samples}},
        {maker<Variable>(), "com.sarnox.Variable", "Variable", GuiKind::Own, {}, {"Sample Output Channel 1"}, {},
         {C::Samples}},
        {maker<FrequencyVariable>(), "com.sarnox.FrequencyVariable", "Frequency Variable", GuiKind::Own, {}, {""}, {},
         {C::Frequencies}},
        {maker<MagnitudeVariable>(), "com.sarnox.MagnitudeVariable", "Magnitude Variable", GuiKind::Own, {}, {""}, {},
         {C::Magnitudes}},
        {maker<UnitConverter>(), "com.sarnox.UnitConverter", "Unit Converter", GuiKind::Generic,
         {"Sample Input Channel 1"}, {"Sample Output Channel 1"}, {C::Samples}, {C::Samples}},
    };
    // One graph adopts every module in turn, so all are built under the same DSP settings.
    TestGraph graph(block);
    for (const Identity& id : identities) {
        Gizmol& module = graph.adopt(id.make());
        EXPECT_EQ(module.getType(), id.type);
        EXPECT_EQ(module.getNamePrefix(), id.prefix);
        EXPECT_EQ(module.getGuiKind(), id.gui) << id.type;
        // These are ASSERT rather than EXPECT, so the indexed loops below never read past the real
        // channel lists.
        ASSERT_EQ(module.getInputChannels().size(), id.inputKinds.size()) << id.type;
        ASSERT_EQ(module.getOutputChannels().size(), id.outputKinds.size()) << id.type;
        for (std::size_t k = 0; k < id.inputKinds.size(); ++k) {
            EXPECT_EQ(module.getInputChannels()[k].type, id.inputKinds[k]) << id.type << " input " << k;
            // An empty expected name leaves the long name unchecked, and only the channel type is
            // tested.
            if (!id.inputs[k].empty()) EXPECT_EQ(module.getInputChannels()[k].longName, id.inputs[k]) << id.type;
        }
        for (std::size_t k = 0; k < id.outputKinds.size(); ++k) {
            EXPECT_EQ(module.getOutputChannels()[k].type, id.outputKinds[k]) << id.type << " output " << k;
            if (!id.outputs[k].empty()) EXPECT_EQ(module.getOutputChannels()[k].longName, id.outputs[k]) << id.type;
        }
    }
}

TEST(MathModules, OperatorChoicesAreLinkableWithTheirLabels) {
    struct Case {
        std::function<std::unique_ptr<Gizmol>()> make;
        float max;
        std::size_t last;
        const char* lastLabel;
    };
    // Each operator parameter is a linkable choice from 0 to max with exactly max + 1 labels,
    // which ties the parameter range to the choice list. The binary operator ends at QUIETEST (9),
    // the unary one at ROUND (21), every logic module at XNOR (11) and the converter at index 9.
    const Case cases[] = {
        {maker<BinaryOperator>(), 9.0f, 9, "QUIETEST"},
        {maker<UnaryOperator>(), 21.0f, 21, "ROUND"},
        {maker<BinaryLogicOperator>(), 11.0f, 11, "XNOR"},
        {maker<LogicGate>(), 11.0f, 11, "XNOR"},
        {maker<FrequencyLogicGate>(), 11.0f, 11, "XNOR"},
        {maker<MagnitudeLogicGate>(), 11.0f, 11, "XNOR"},
        {maker<UnitConverter>(), 9.0f, 9, "Freq ratio to cent"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Gizmol> module = c.make();
        Parameter* op = module->getParameter(0);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->getName(), "Operator");
        EXPECT_EQ(op->getWidget(), ParameterWidget::Choice);
        EXPECT_TRUE(op->isLinkable());
        EXPECT_EQ(op->getMin(), 0.0f);
        EXPECT_EQ(op->getMax(), c.max) << module->getType();
        // ASSERT keeps the indexing at c.last below inside the choice list.
        ASSERT_EQ(op->getChoices().size(), c.last + 1) << module->getType();
        EXPECT_EQ(op->getChoices()[c.last], c.lastLabel);
    }
    for (auto make : {maker<BinaryOperator>(), maker<UnaryOperator>()}) {
        std::unique_ptr<Gizmol> module = make();
        // Both operator modules have parameter 1, a linkable Boolean that switches clipping of the
        // result.
        Parameter* clip = module->getParameter(1);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->getName(), "Clip out of [-1;1]");
        EXPECT_EQ(clip->getType(), ParameterType::Boolean);
        EXPECT_TRUE(clip->isLinkable());
    }
}

// --- Naming after the operation ---------------------------------------------------------------------------------

struct Renaming {
    std::function<std::unique_ptr<Gizmol>()> make;
    int count;
    // The kernel function that gives the module name for each operation index, used as the
    // expected name.
    const char* (*text)(int);
};

const Renaming renamings[] = {
    {maker<BinaryOperator>(), BinaryOperatorKernel::operatorCount, &BinaryOperatorKernel::renameText},
    {maker<UnaryOperator>(), UnaryOperatorKernel::operatorCount, &UnaryOperatorKernel::renameText},
    {maker<UnitConverter>(), UnitConverterKernel::conversionCount, &UnitConverterKernel::renameText},
};

TEST(MathModules, ChoosingAnOperationNamesTheModuleAfterIt) {
    for (const Renaming& r : renamings) {
        TestGraph graph(block);
        Gizmol& module = graph.adopt(r.make());
        for (int op = 0; op < r.count; ++op) {
            // Choosing each operation in turn through parameter 0 must set the module name to the
            // kernel's rename text for that index.
            test::setAndNotify(module, 0, static_cast<float>(op));
            EXPECT_EQ(module.getName(), r.text(op)) << module.getType() << " " << op;
        }
    }
    // Two spot checks against literal strings also tie the rename tables to known names: binary
    // operation 5 is Pow and conversion 1 is samples to ms.
    TestGraph graph(block);
    auto& binary = graph.add<BinaryOperator>();
    test::setAndNotify(binary, BinaryOperator::OperatorParameter, 5.0f);
    EXPECT_EQ(binary.getName(), "Pow");
    auto& converter = graph.add<UnitConverter>();
    test::setAndNotify(converter, UnitConverter::OperatorParameter, 1.0f);
    EXPECT_EQ(converter.getName(), "samples to ms");
}

TEST(MathModules, ApplyingAllParametersKeepsTheName) {
    TestGraph graph(block);  // the DSP settings the channels are made with
    for (const Renaming& r : renamings) {
        std::unique_ptr<Gizmol> module = r.make();
        module->setName("Mine");
        module->setParameterFloat(0, 3.0f);  // as a layout sets it, before init
        // The operation was set before init, as a layout sets it, and init must not rename; this
        // is what lets a stored name survive loading.
        ASSERT_TRUE(module->init());
        EXPECT_EQ(module->getName(), "Mine") << module->getType();
        // A notification with id -1 must not rename either.
        module->notifyParameterChanged(-1);
        EXPECT_EQ(module->getName(), "Mine") << module->getType();
        module->setParameterBool(1, true);
        module->notifyParameterChanged(1);  // the clip flag names nothing
        EXPECT_EQ(module->getName(), "Mine") << module->getType();
    }
}

TEST(MathModules, AnOperationOutsideTheTableIsHeldToIt) {
    TestGraph graph(block);
    auto& binary = graph.add<BinaryOperator>();
    auto& unary = graph.add<UnaryOperator>();
    auto& converter = graph.add<UnitConverter>();
    auto& logic = graph.add<BinaryLogicOperator>();
    // Values past the end of each table are held to its last index: 9 for the binary operator,
    // whose name follows as Quietest, 21 for the unary, 9 for the converter and 11 for logic.
    for (float wild : {42.0f, 1e9f}) {
        test::setAndNotify(binary, 0, wild);
        EXPECT_EQ(binary.getOperator(), 9);
        EXPECT_EQ(binary.getName(), "Quietest");
        test::setAndNotify(unary, 0, wild);
        EXPECT_EQ(unary.getOperator(), 21) << wild;
        test::setAndNotify(converter, 0, wild);
        EXPECT_EQ(converter.getConversion(), 9) << wild;
        test::setAndNotify(logic, 0, wild);
        EXPECT_EQ(logic.getOperator(), 11) << wild;
    }
    // Negative values are held to index 0, and the binary operator's name follows to +.
    test::setAndNotify(binary, 0, -3.0f);
    EXPECT_EQ(binary.getOperator(), 0);
    EXPECT_EQ(binary.getName(), "+");
    test::setAndNotify(logic, 0, -3.0f);
    EXPECT_EQ(logic.getOperator(), 0);
    test::setAndNotify(unary, 0, std::numeric_limits<float>::infinity());  // reads as 0
    EXPECT_EQ(unary.getOperator(), 0);
}

/// Sets a module's parameter from inside its own block, as a parameter link or
/// the parameter modulator do on the processing thread.
class BlockTimeSetter : public ScriptedSource {
public:
    // Gives one output channel, scripted like any ScriptedSource.
    BlockTimeSetter() : ScriptedSource(1) {}
    Gizmol* target = nullptr;
    int id = 0;
    float value = 0.0f;
    // Runs inside the graph's processing of a block: it fills its output first, then sets and
    // notifies the target's parameter from that thread.
    void processSamples(float** inputs, float** outputs, int frames) override {
        ScriptedSource::processSamples(inputs, outputs, frames);
        if (!target) return;
        target->setParameterFloat(id, value);
        target->notifyParameterChanged(id);
        // Cleared after one use, so the parameter is set during exactly one block and later blocks
        // act as a plain source.
        target = nullptr;
    }
};

TEST(MathModules, AChoiceMadeDuringABlockRenamesAtTheNextGuiIdle) {
    TestGraph graph(block);
    auto& setter = graph.add<BlockTimeSetter>();
    auto& binary = graph.add<BinaryOperator>();
    // Only input 0 of the operator is linked, so input 1 reads 0.
    graph.link(setter, 0, binary, 0);
    binary.setName("Before");
    setter.hold(0, 3.0f);
    setter.target = &binary;
    setter.id = BinaryOperator::OperatorParameter;
    setter.value = 2.0f;  // "*"
    {
        // The block runs under a RealtimeWatch, and the set-and-notify made inside it must leave
        // the watch clean.
        test::RealtimeWatch watch;
        const auto out = test::render(graph, binary, 1)[0];
        EXPECT_EQ(out[0], 0.0f);  // 3 * the unlinked 0: the new operator already works in this block
        EXPECT_TRUE(watch.clean());
    }
    // A change made during a block only queues the rename: the old name stays and the renamer
    // reports a pending rename until the next GUI idle.
    EXPECT_EQ(binary.getName(), "Before");
    EXPECT_TRUE(binary.renamer().isPending());
    // Idle performs the queued rename and clears the pending flag.
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(binary.getName(), "*");
    EXPECT_FALSE(binary.renamer().isPending());
}

TEST(MathModules, AChoiceOnTheGuiThreadSupersedesOneWaitingFromABlock) {
    TestGraph graph(block);
    auto& setter = graph.add<BlockTimeSetter>();
    auto& converter = graph.add<UnitConverter>();
    graph.link(setter, 0, converter, 0);
    // id stays 0, the operator parameter, so the block sets conversion 4 and queues a rename for
    // it.
    setter.target = &converter;
    setter.value = 4.0f;
    test::render(graph, converter, 1);
    // The GUI-thread choice of 5 renames at once; at the following idle, the rename queued from
    // the block must not bring back the name of conversion 4.
    test::setAndNotify(converter, UnitConverter::OperatorParameter, 5.0f);
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(converter.getName(), "linear to dB");
}

// --- Operators in a graph ---------------------------------------------------------------------------------------

struct OperatorRig {
    // Members initialise in declaration order: graph first, then the two-channel source and the
    // adopted module, both of which need the graph to exist.
    TestGraph graph{block};
    ScriptedSource& source = graph.add<ScriptedSource>(2);
    Gizmol& module;

    // Links source channels to module inputs one to one for at most two inputs, so a one-input
    // module gets only channel 0.
    explicit OperatorRig(std::unique_ptr<Gizmol> made) : module(graph.adopt(std::move(made))) {
        for (std::size_t k = 0; k < module.getInputChannels().size() && k < 2; ++k)
            graph.link(source, static_cast<std::uint16_t>(k), module, static_cast<std::uint16_t>(k));
    }
    // Holds both channels at constant values, renders one block and returns the first sample of
    // the first output; b defaults to 0 for one-input modules.
    float first(float a, float b = 0.0f) {
        source.hold(0, a);
        source.hold(1, b);
        return test::render(graph, module, 1)[0][0];
    }
};

TEST(BinaryOperator, ClipsItsResultOnlyWhenAsked) {
    OperatorRig rig(std::make_unique<BinaryOperator>());
    // 0.8 + 0.7 passes as 1.5 while clipping is off.
    EXPECT_EQ(rig.first(0.8f, 0.7f), 1.5f);
    test::setAndNotify(rig.module, BinaryOperator::ClipParameter, 1.0f);
    EXPECT_EQ(rig.first(0.8f, 0.7f), 1.0f);
    EXPECT_EQ(rig.first(-0.8f, -0.7f), -1.0f);
    test::setAndNotify(rig.module, BinaryOperator::OperatorParameter, 3.0f);
    // Operator 3 with 5 and 0 gives 1, the kernel table's result for a division by zero, and
    // clipping stays on across the change of operator.
    EXPECT_EQ(rig.first(5.0f, 0.0f), 1.0f);
}

TEST(UnaryOperator, AppliesItsFunctionAndClipsWhenAsked) {
    OperatorRig rig(std::make_unique<UnaryOperator>());
    // The default operator, index 0, negates.
    EXPECT_EQ(rig.first(2.0f), -2.0f);
    test::setAndNotify(rig.module, UnaryOperator::OperatorParameter, 8.0f);  // EXP
    EXPECT_NEAR(rig.first(1.0f), 2.7182817f, 1e-6f);
    test::setAndNotify(rig.module, UnaryOperator::ClipParameter, 1.0f);
    // With clipping on, e (about 2.718) is held to 1, while e^-1 (about 0.368) lies inside the
    // range and must equal std::exp exactly.
    EXPECT_EQ(rig.first(1.0f), 1.0f);
    EXPECT_EQ(rig.first(-1.0f), std::exp(-1.0f));
}

TEST(UnitConverter, TakesItsTimeFactorsFromTheSampleRate) {
    // At 48000 Hz the converter must take its factors from the graph's rate, so 1 ms becomes 48
    // samples and 48 samples become 1 ms.
    TestGraph graph(block, 512, 2, 48000);
    auto& source = graph.add<ScriptedSource>(1);
    auto& converter = graph.add<UnitConverter>();
    graph.link(source, 0, converter, 0);
    source.hold(0, 1.0f);
    EXPECT_NEAR(test::render(graph, converter, 1)[0][0], 48.0f, 1e-5f);
    test::setAndNotify(converter, UnitConverter::OperatorParameter, 1.0f);
    source.hold(0, 48.0f);
    EXPECT_NEAR(test::render(graph, converter, 1)[0][0], 1.0f, 1e-6f);
}

// --- Logic modules ----------------------------------------------------------------------------------------------

TEST(BinaryLogicOperator, OutputsOneOrZeroPerSample) {
    TestGraph graph(block);
    auto& source = graph.add<ScriptedSource>(2);
    auto& logic = graph.add<BinaryLogicOperator>();
    graph.link(source, 0, logic, 0);
    graph.link(source, 1, logic, 1);
    test::setAndNotify(logic, 0, 8.0f);  // XOR
    source.play(0, {1, 1, 0, 0});
    source.play(1, {1, 2, 0, 3});
    const auto out = test::render(graph, logic, 1)[0];
    // XOR compares values per sample: (1,1) and (0,0) give 0, while (1,2) and (0,3) give 1. The
    // fifth sample lies past both scripts and must give 0.
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 5), (std::vector<float>{0, 1, 0, 1, 0}));
}

TEST(LogicGate, PassesTheTrueOrTheFalseInput) {
    TestGraph graph(block);
    auto& source = graph.add<ScriptedSource>(4);
    auto& gate = graph.add<LogicGate>();
    for (std::uint16_t k = 0; k < 4; ++k) graph.link(source, k, gate, k);
    test::setAndNotify(gate, 0, 3.0f);  // Greater than or equal
    source.play(0, {0.5f, 0.4f});
    source.play(1, {0.5f, 0.5f});
    source.hold(2, 7.0f);
    source.hold(3, -7.0f);
    const auto out = test::render(graph, gate, 1)[0];
    // 0.5 >= 0.5 passes the true input 7; 0.4 >= 0.5 fails and passes the false input -7.
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_EQ(out[1], -7.0f);
}

/// Spectral frames made by functions of (channel, bin), on frequency outputs first, then magnitude outputs.
class SpectralSource : public Gizmol {
public:
    // Output counts are set in the constructor so that init can allocate the channels from them.
    SpectralSource(int frequencyOutputs, int magnitudeOutputs) {
        setType("test.SpectralSource");
        channelCounts_.frequencyOut = static_cast<std::uint32_t>(frequencyOutputs);
        channelCounts_.magnitudeOut = static_cast<std::uint32_t>(magnitudeOutputs);
    }
    bool init() override { return allocateChannels(); }
    // These generators give a value per channel and bin; until replaced, they fill zeros.
    std::function<float(int channel, int bin)> frequency = [](int, int) { return 0.0f; };
    std::function<float(int channel, int bin)> magnitude = [](int, int) { return 0.0f; };

    void processFrequencies(float***, float*** outputs, int frameLength) override {
        fill(outputs, getChannelCounts().frequencyOut, frameLength, frequency);
    }
    void processMagnitudes(float***, float*** outputs, int frameLength) override {
        fill(outputs, getChannelCounts().magnitudeOut, frameLength, magnitude);
    }
    void processSamples(float**, float**, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

private:
    void fill(float*** outputs, std::uint32_t channels, int frameLength,
              const std::function<float(int, int)>& value) {
        // Every frame of the block gets the same values, since the generator sees only channel and
        // bin; getFramesPerBlock decides how many frames are filled.
        for (std::uint32_t c = 0; c < channels; ++c)
            for (int f = 0; f < getFramesPerBlock(); ++f)
                for (int i = 0; i < frameLength; ++i) outputs[c][f][i] = value(static_cast<int>(c), i);
    }
};

/// Pulls both outputs of a spectral gate for one block: frame 0 of the frequency and the magnitude output.
std::pair<std::vector<float>, std::vector<float>> pullSpectral(TestGraph& graph, Gizmol& module) {
    // There is room for eight frame pointers per output, filled by pull; only frame 0 is copied
    // out.
    float* frequencyFrames[8] = {};
    float* magnitudeFrames[8] = {};
    // Output 0 is pulled for frequencies (last argument) and output 1 for magnitudes (the one
    // before); the returned bins-per-frame length sizes both copies.
    const int length = graph.pull(module, 0, graph.time(), nullptr, nullptr, nullptr, frequencyFrames);
    graph.pull(module, 1, graph.time(), nullptr, nullptr, magnitudeFrames, nullptr);
    // Time then advances by one block, so a later call pulls the next block rather than the same
    // one.
    graph.setTime(graph.time() + graph.blockSize());
    return {std::vector<float>(frequencyFrames[0], frequencyFrames[0] + length),
            std::vector<float>(magnitudeFrames[0], magnitudeFrames[0] + length)};
}

TEST(FrequencyLogicGate, ComparesFrequenciesAndKeepsEachBinsPair) {
    TestGraph graph(block);
    auto& source = graph.add<SpectralSource>(4, 2);
    // A: 100 Hz in even bins, 300 Hz in odd ones; B: 200 Hz;
    // true pair (1000 + bin, 0.5), false pair (2000 + bin, 0.25).
    source.frequency = [](int c, int bin) {
        const float values[4] = {bin % 2 ? 300.0f : 100.0f, 200.0f, 1000.0f + bin, 2000.0f + bin};
        return values[c];
    };
    source.magnitude = [](int c, int) { return c == 0 ? 0.5f : 0.25f; };
    auto& gate = graph.add<FrequencyLogicGate>();
    // Source outputs are frequency channels 0 to 3, then magnitude channels 0 to 1. They link one
    // to one onto the gate's six inputs: A, B, true and false frequencies, then true and false
    // magnitudes.
    for (std::uint16_t k = 0; k < 6; ++k) graph.link(source, k, gate, k);
    const auto [frequencies, magnitudes] = pullSpectral(graph, gate);  // "Less than"
    ASSERT_EQ(frequencies.size(), static_cast<std::size_t>(gate.getFrameLength()));
    for (std::size_t bin = 0; bin < frequencies.size(); ++bin) {
        // Even bins compare 100 < 200 and take the true pair (1000 + bin, 0.5); odd bins compare
        // 300 < 200, fail, and take the false pair (2000 + bin, 0.25).
        const bool less = bin % 2 == 0;
        EXPECT_EQ(frequencies[bin], (less ? 1000.0f : 2000.0f) + bin) << bin;
        EXPECT_EQ(magnitudes[bin], less ? 0.5f : 0.25f) << bin;
    }
}

TEST(MagnitudeLogicGate, ComparesMagnitudesAndKeepsEachBinsPair) {
    TestGraph graph(block);
    auto& source = graph.add<SpectralSource>(2, 4);
    // Frequency channel 0 (440 + bin) feeds the true frequency and channel 1 (880 + bin) the false
    // one, following the gate's input order.
    source.frequency = [](int c, int bin) { return c == 0 ? 440.0f + bin : 880.0f + bin; };
    source.magnitude = [](int c, int bin) {
        // A is 0.1 in even bins and 0.3 in odd ones, B is 0.2, the true magnitude is 0.9 and the
        // false one 0.7.
        const float values[4] = {bin % 2 ? 0.3f : 0.1f, 0.2f, 0.9f, 0.7f};
        return values[c];
    };
    auto& gate = graph.add<MagnitudeLogicGate>();
    for (std::uint16_t k = 0; k < 6; ++k) graph.link(source, k, gate, k);
    test::setAndNotify(gate, 0, 2.0f);  // "Greater than"
    const auto [frequencies, magnitudes] = pullSpectral(graph, gate);
    for (std::size_t bin = 0; bin < frequencies.size(); ++bin) {
        // Odd bins compare 0.3 > 0.2 and take 0.9 with 440 + bin; even bins compare 0.1 > 0.2,
        // fail, and take 0.7 with 880 + bin.
        const bool greater = bin % 2 == 1;
        EXPECT_EQ(magnitudes[bin], greater ? 0.9f : 0.7f) << bin;
        EXPECT_EQ(frequencies[bin], (greater ? 440.0f : 880.0f) + bin) << bin;
    }
}

TEST(Change, ComparesWithZeroFirstAndCarriesOverBlocks) {
    // Blocks hold 32 samples; two are rendered, so out holds 64 samples and index 32 starts the
    // second block.
    TestGraph graph(32);
    auto& source = graph.add<ScriptedSource>(1);
    auto& change = graph.add<Change>();
    graph.link(source, 0, change, 0);
    std::vector<float> script(32, 0.5f);
    const float head[] = {0, 0, 1, 1, 0.5f};
    std::copy(std::begin(head), std::end(head), script.begin());
    script[30] = std::numeric_limits<float>::quiet_NaN();
    script[31] = 2.0f;
    // The script fills the first block; the third argument is the value played after it, as the 2
    // -> 3 step at out[32] shows.
    source.play(0, script, 3.0f);
    const auto out = test::render(graph, change, 2)[0];
    // 0 after the starting 0 gives 0, then 0 to 0 gives 0, 0 to 1 rises, 1 to 1 holds, 1 to 0.5
    // falls and 0.5 to 0.5 holds.
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 6), (std::vector<float>{0, 0, 1, 0, -1, 0}));
    EXPECT_EQ(out[30], -1.0f);  // NaN
    EXPECT_EQ(out[31], -1.0f);  // after NaN
    EXPECT_EQ(out[32], 1.0f);   // 2 -> 3 across the block boundary
    EXPECT_EQ(out[33], 0.0f);
    // Change has no parameter 0.
    EXPECT_TRUE(change.getParameter(0) == nullptr);
}

// --- Variables --------------------------------------------------------------------------------------------------

TEST(Variable, WritesItsValueOnceAndKeepsTheBuffer) {
    TestGraph graph(block);
    auto& variable = graph.add<Variable>();
    test::setAndNotify(variable, Variable::ValueParameter, 0.25f);
    // Two blocks of 0.25 come from a single write: the buffer is filled once and then kept.
    const auto out = test::render(graph, variable, 2)[0];
    for (float y : out) EXPECT_EQ(y, 0.25f);
    EXPECT_EQ(variable.getWriteCount(), 1);
    // Going to 0.5 and back to 0.25 between renders leaves the count at 1, because a write depends
    // on whether the value differs from the one last written, not on how often it changed.
    test::setAndNotify(variable, Variable::ValueParameter, 0.5f);
    test::setAndNotify(variable, Variable::ValueParameter, 0.25f);
    test::render(graph, variable, 1);
    EXPECT_EQ(variable.getWriteCount(), 1);  // back at the value written last
    test::setAndNotify(variable, Variable::ValueParameter, 20000.0f);  // beyond the slider's 0 .. 1
    EXPECT_EQ(test::render(graph, variable, 1)[0][block - 1], 20000.0f);
    // 20000 lies inside the parameter's hard range of ±500000, so it is written and the count
    // rises to 2.
    EXPECT_EQ(variable.getWriteCount(), 2);
}

TEST(Variable, RewritesAfterStopAfterMuteAndForNaN) {
    TestGraph graph(block);
    auto& variable = graph.add<Variable>();
    test::setAndNotify(variable, Variable::ValueParameter, 3.0f);
    test::render(graph, variable, 1);
    {
        // clearOutputs is called under the engine lock; the next render must write 3 again even
        // though the value is unchanged.
        EngineLockGuard guard;
        variable.clearOutputs();
    }
    EXPECT_EQ(test::render(graph, variable, 1)[0][0], 3.0f);
    // Mute and Passthrough both give 0 from this input-less module, and going back to Process must
    // rewrite the value.
    for (ProcessingMode mode : {ProcessingMode::Mute, ProcessingMode::Passthrough}) {
        variable.setProcessingMode(mode);
        EXPECT_EQ(test::render(graph, variable, 1)[0][0], 0.0f);
        variable.setProcessingMode(ProcessingMode::Process);
        EXPECT_EQ(test::render(graph, variable, 1)[0][0], 3.0f);
    }
    test::setAndNotify(variable, Variable::ValueParameter, std::numeric_limits<float>::quiet_NaN());
    const long before = variable.getWriteCount();
    test::render(graph, variable, 3);
    // With NaN as the value, a write happens on each of the 3 blocks, so the count rises by
    // exactly 3.
    EXPECT_EQ(variable.getWriteCount(), before + 3);
}

TEST(Variable, AValueOfZeroWritesNothingIntoZeroedBuffers) {
    TestGraph graph(block);
    auto& variable = graph.add<Variable>();
    // The default value is 0 and fresh buffers are zero, so nothing is written at all.
    const auto out = test::render(graph, variable, 1)[0];
    for (float y : out) EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(variable.getWriteCount(), 0);
}

TEST(SpectralVariables, FillEveryValueOfEveryFrame) {
    TestGraph graph(256, 256, 4);  // four frames per block
    auto& frequency = graph.add<FrequencyVariable>();
    auto& magnitude = graph.add<MagnitudeVariable>();
    test::setAndNotify(frequency, 0, 440.0f);
    test::setAndNotify(magnitude, 0, 0.5f);
    ASSERT_EQ(frequency.getFramesPerBlock(), 4);
    float* frequencyFrames[8] = {};
    float* magnitudeFrames[8] = {};
    // Both variables are pulled on output 0 at time 0; frequencies arrive in the last argument and
    // magnitudes in the one before.
    const int length = graph.pull(frequency, 0, 0, nullptr, nullptr, nullptr, frequencyFrames);
    graph.pull(magnitude, 0, 0, nullptr, nullptr, magnitudeFrames, nullptr);
    // Each frame carries 256 / 2 + 2 = 130 values.
    ASSERT_EQ(length, 256 / 2 + 2);
    // All four frames must hold the value, not just frame 0.
    for (int f = 0; f < 4; ++f) {
        for (int i = 0; i < length; ++i) {
            ASSERT_EQ(frequencyFrames[f][i], 440.0f) << f << " " << i;
            ASSERT_EQ(magnitudeFrames[f][i], 0.5f) << f << " " << i;
        }
    }
}

TEST(Variables, ValueParameterAndSliderRanges) {
    struct Case {
        std::function<std::unique_ptr<Gizmol>()> make;
        float userMax;
    };
    // Only the user maximum differs: 1 for the sample and magnitude variables, 10000 for the
    // frequency variable.
    for (const Case& c : {Case{maker<Variable>(), 1.0f}, Case{maker<FrequencyVariable>(), 10000.0f},
                          Case{maker<MagnitudeVariable>(), 1.0f}}) {
        std::unique_ptr<Gizmol> module = c.make();
        Parameter* value = module->getParameter(0);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->getName(), "Value");
        EXPECT_EQ(value->getWidget(), ParameterWidget::Slider);
        EXPECT_TRUE(value->isLinkable());
        EXPECT_EQ(value->getPrecision(), 5);
        // The hard range of ±500000 is far wider than the slider's user range, which starts at 0,
        // so values set beyond the slider are still accepted, as the 20000 write above shows.
        EXPECT_EQ(value->getMin(), -500000.0f);
        EXPECT_EQ(value->getMax(), 500000.0f);
        EXPECT_EQ(value->getStep(), 0.1f);
        EXPECT_EQ(value->getUserMin(), 0.0f);
        EXPECT_EQ(value->getUserMax(), c.userMax) << module->getType();
    }
}

/// An editor that records its title and the parameters handed to it.
class RecordingEditor : public GizmolGUI {
public:
    // Geometry is all zero, since the tests read only the title, the shown state and the changed
    // ids.
    int getWidth() override { return 0; }
    int getHeight() override { return 0; }
    int getX() override { return 0; }
    int getY() override { return 0; }
    void show(bool show) override { shown_ = show; }
    void setTitle(const std::string& title) override { this->title = title; }
    // Records each parameter id handed over, in order.
    void onParameterChanged(Parameter& parameter) override { changed.push_back(parameter.getId()); }
    std::string title;
    std::vector<int> changed;
};

class RecordingEditorFactory : public GizmolEditorFactory {
public:
    // Installs itself as the editor factory for its lifetime and uninstalls itself in the
    // destructor.
    RecordingEditorFactory() { GizmolEditorFactory::install(this); }
    ~RecordingEditorFactory() override { GizmolEditorFactory::install(nullptr); }
    // Keeps a raw pointer to the editor it makes, while ownership passes to the caller through the
    // returned unique_ptr.
    std::unique_ptr<GizmolGUI> createEditor(Gizmol& module) override {
        auto editor = std::make_unique<RecordingEditor>();
        last = editor.get();
        return editor;
    }
    RecordingEditor* last = nullptr;
};

TEST(Variables, TheirEditorFollowsRenamesAndValues) {
    // Declared before the graph, so the factory is installed before the variable makes its editor
    // and is removed only after the graph is destroyed.
    RecordingEditorFactory editors;
    TestGraph graph(block);
    auto& variable = graph.add<Variable>();
    variable.createGui();
    ASSERT_NE(editors.last, nullptr);
    // The module's window is the editor the factory just made, and it is shown on creation.
    ASSERT_EQ(variable.getGuiWindow(), editors.last);
    EXPECT_TRUE(editors.last->isShown());
    variable.setName("Cutoff");
    EXPECT_EQ(editors.last->title, "Cutoff");
    // setParameterFloat alone, without notifyParameterChanged, already reaches the editor with the
    // parameter's id 0.
    variable.setParameterFloat(Variable::ValueParameter, 0.75f);
    EXPECT_EQ(editors.last->changed, std::vector<int>{0});
    variable.showGui(false);
    EXPECT_FALSE(editors.last->isShown());
    variable.destroyGui();
    // After destroyGui the module reports no window.
    EXPECT_EQ(variable.getGuiWindow(), nullptr);
}

}  // namespace
}  // namespace sarnox
