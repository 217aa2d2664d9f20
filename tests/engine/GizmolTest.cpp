// Tests of the module base class: channels, identity, links, custom data, editor hooks, the placeholder module.
#include <climits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/EngineLock.h"
#include "engine/Gizmol.h"
#include "engine/GizmolEditorFactory.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "engine/ParameterPool.h"
#include "engine/UnknownGizmol.h"
#include "support/ProbeGizmol.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

using test::ProbeGizmol;
using test::sampleCounts;
using test::TestGraph;

// Two sample inputs and one input of each other kind, so each kind's place in the numbering shows.
ChannelCounts mixedInputs() {
    ChannelCounts counts;
    counts.sampleIn = 2;
    counts.midiIn = 1;
    counts.magnitudeIn = 1;
    counts.frequencyIn = 1;
    return counts;
}

// Channel ids count up from 0 across kinds, in the order samples, MIDI, frequencies, magnitudes.
// index counts within one kind, and names count from 1.
TEST(GizmolTest, InputsAreNumberedSamplesMidiFrequenciesMagnitudes) {
    TestGraph graph;
    ProbeGizmol& module = graph.add<ProbeGizmol>(mixedInputs());
    const auto& inputs = module.getInputChannels();
    ASSERT_EQ(inputs.size(), 5u);
    struct Expected {
        ChannelType type;
        int index;
        const char* longName;
        const char* shortName;
    };
    const Expected expected[] = {
        {ChannelType::Samples, 0, "Sample Input Channel 1", "SampleIn1"},
        {ChannelType::Samples, 1, "Sample Input Channel 2", "SampleIn2"},
        {ChannelType::Midi, 0, "Midi Input Channel 1", "MidiIn1"},
        {ChannelType::Frequencies, 0, "Frequency Input Channel 1", "FreqIn1"},
        {ChannelType::Magnitudes, 0, "Magnitude Input Channel 1", "MagIn1"},
    };
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(inputs[i].channelId, i);
        EXPECT_EQ(inputs[i].type, expected[i].type);
        EXPECT_EQ(inputs[i].index, expected[i].index);
        EXPECT_EQ(inputs[i].longName, expected[i].longName);
        EXPECT_EQ(inputs[i].shortName, expected[i].shortName);
        EXPECT_EQ(inputs[i].linkCount, 0);
    }
    EXPECT_TRUE(module.getOutputChannels().empty());
    // findChannel returns a channel id or -1. Magnitude index 0 is id 4, and samples index 0 with
    // 1 as the last argument also gives id 1. MIDI index 1 returns -1, as does any output on a
    // module without outputs.
    EXPECT_EQ(module.findChannel(ChannelType::Samples, 1, true, 0), 1);
    EXPECT_EQ(module.findChannel(ChannelType::Magnitudes, 0, true, 0), 4);
    EXPECT_EQ(module.findChannel(ChannelType::Samples, 0, true, 1), 1);
    EXPECT_EQ(module.findChannel(ChannelType::Midi, 1, true, 0), -1);
    EXPECT_EQ(module.findChannel(ChannelType::Samples, 0, false, 0), -1);
}

TEST(GizmolTest, OutputNamesAndPassThroughCounts) {
    TestGraph graph;
    ChannelCounts counts;
    counts.sampleIn = 3;
    counts.sampleOut = 1;
    counts.midiOut = 2;
    counts.frequencyOut = 1;
    counts.magnitudeOut = 1;
    ProbeGizmol& module = graph.add<ProbeGizmol>(counts);
    const auto& outputs = module.getOutputChannels();
    ASSERT_EQ(outputs.size(), 5u);
    EXPECT_EQ(outputs[0].longName, "Sample Output Channel 1");
    EXPECT_EQ(outputs[2].shortName, "MidiOut2");
    EXPECT_EQ(outputs[3].shortName, "FreqOut1");
    EXPECT_EQ(outputs[4].longName, "Magnitude Output Channel 1");
    // Pass counts are the smaller of inputs and outputs for each kind. Samples give min(3, 1) = 1,
    // MIDI gives min(0, 2) = 0, and a source without inputs passes 0.
    EXPECT_EQ(module.getPassCounts().samples, 1u);
    EXPECT_EQ(module.getPassCounts().midi, 0u);

    ProbeGizmol& sourceOnly = graph.add<ProbeGizmol>(sampleCounts(0, 2));
    EXPECT_EQ(sourceOnly.getPassCounts().samples, 0u);
}

TEST(GizmolTest, BuffersFollowTheDspSettingsOfTheMoment) {
    TestGraph graph(32, 1024, 4);
    ChannelCounts counts;
    counts.sampleOut = 1;
    counts.magnitudeOut = 1;
    ProbeGizmol& module = graph.add<ProbeGizmol>(counts);
    EXPECT_EQ(module.getBlockSize(), 32);
    // 1024 / 2 + 2 = 514 values per frame, while 32 samples make one frame per block.
    EXPECT_EQ(module.getFrameLength(), 1024 / 2 + 2);
    EXPECT_EQ(module.getFramesPerBlock(), 1);
    // Building a second graph sets new DSP settings; the module keeps its old sizes until
    // allocateChannels reads the settings of the moment: 256 samples and 8 frames.
    TestGraph other(256, 256, 8);
    ASSERT_TRUE(module.allocateChannels());
    EXPECT_EQ(module.getBlockSize(), 256);
    EXPECT_EQ(module.getFramesPerBlock(), 8);
}

TEST(GizmolTest, FailedBufferAllocationMakesInitFail) {
    TestGraph graph;
    ChannelCounts counts;
    counts.sampleIn = 1;
    counts.sampleOut = 1;
    counts.magnitudeOut = 1;
    // Each failing value from 1 to 3 makes init fail and print ALLOC!, and no channel lists or
    // buffers may be left behind. With failure off, the same module inits with its 2 outputs.
    for (int failing = 1; failing <= 3; ++failing) {
        SCOPED_TRACE(failing);
        ProbeGizmol module(counts);
        testing::internal::CaptureStdout();
        Gizmol::failAllocationForTests(failing);
        EXPECT_FALSE(module.init());
        // The setting is static on Gizmol, so it is switched off before the retry and before any
        // later test.
        Gizmol::failAllocationForTests(0);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("ALLOC!"), std::string::npos);
        // Nothing half-built is left to pull.
        EXPECT_TRUE(module.getOutputChannels().empty());
        EXPECT_TRUE(module.getInputChannels().empty());
        EXPECT_EQ(module.getSampleOutputs(), nullptr);
        EXPECT_TRUE(module.init());
        EXPECT_EQ(module.getOutputChannels().size(), 2u);
    }
}

// 70000 MIDI inputs exceed the 65536 values of the std::uint16_t channel ids the link hooks take,
// so init fails and leaves no inputs. The captured output is read only to end the capture.
TEST(GizmolTest, MoreChannelsThanIdsCanNumberFailsInit) {
    TestGraph graph;
    ChannelCounts counts;
    counts.midiIn = 70000;
    ProbeGizmol module(counts);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(module.init());
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(module.getInputChannels().empty());
}

TEST(GizmolTest, SetGeometryGrowsWithDefaultsAndGetGeometryChecksItsIndex) {
    TestGraph graph;
    ProbeGizmol& module = graph.add<ProbeGizmol>(sampleCounts(0, 1));
    EXPECT_TRUE(module.getGeometries().empty());
    EXPECT_EQ(module.getGuiRect(), Geometry(-1, -1, -1, -1));
    // Setting index 3 grows the list to 4 and fills the new slots with (-1, -1, 0, 0). With no
    // geometry set, getGuiRect was all -1.
    module.setGeometry(Geometry(10, 20, 30, 40), 3);
    ASSERT_EQ(module.getGeometries().size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(module.getGeometry(i), Geometry(-1, -1, 0, 0));
    EXPECT_EQ(module.getGeometry(3), Geometry(10, 20, 30, 40));
    // An index past the end, such as 17, returns the same (-1, -1, 0, 0) default.
    EXPECT_EQ(module.getGeometry(17), Geometry(-1, -1, 0, 0));
}

TEST(GizmolTest, UniqueIdsCountUpAndSkipTakenOnes) {
    TestGraph graph;
    // The id counter is global; each new module takes UID_ plus the counter, which then counts up.
    setUniqueIdCounter(1000);
    ProbeGizmol first(sampleCounts(0, 1));
    EXPECT_EQ(first.getId(), "UID_1000");
    // squatter is built with UID_1001 and then moves to UID_1002, which frees UID_1001.
    ProbeGizmol squatter(sampleCounts(0, 1));
    EXPECT_TRUE(squatter.setId("UID_1002"));
    EXPECT_EQ(findGizmolById("UID_1001"), nullptr);
    EXPECT_EQ(findGizmolById("UID_1002"), &squatter);
    // An id another module holds is refused: both keep theirs and both stay found.
    EXPECT_FALSE(first.setId("UID_1002"));
    EXPECT_EQ(first.getId(), "UID_1000");
    EXPECT_EQ(findGizmolById("UID_1000"), &first);
    EXPECT_EQ(findGizmolById("UID_1002"), &squatter);
    EXPECT_TRUE(squatter.setId("UID_1002"));  // its own id again: nothing changes
    // Back at 1001: second takes the freed UID_1001, and third skips UID_1002, held by squatter,
    // to get UID_1003.
    setUniqueIdCounter(1001);
    {
        ProbeGizmol second(sampleCounts(0, 1));
        EXPECT_EQ(second.getId(), "UID_1001");
        ProbeGizmol third(sampleCounts(0, 1));
        EXPECT_EQ(third.getId(), "UID_1003");
    }
    // Destroyed modules are no longer found by id.
    EXPECT_EQ(findGizmolById("UID_1003"), nullptr);
}

// The counter passes INT32_MAX without wrapping. It is moved to 1000000 afterwards, since every
// test that builds a module shares it.
TEST(GizmolTest, UniqueIdCounterGoesPast32Bits) {
    setUniqueIdCounter(INT32_MAX);
    ProbeGizmol a(sampleCounts(0, 1));
    ProbeGizmol b(sampleCounts(0, 1));
    EXPECT_EQ(a.getId(), "UID_2147483647");
    EXPECT_EQ(b.getId(), "UID_2147483648");
    setUniqueIdCounter(1000000);
}

TEST(GizmolTest, CustomDataIsSortedByByteAndCanBeEmptied) {
    TestGraph graph;
    ProbeGizmol& module = graph.add<ProbeGizmol>(sampleCounts(0, 1));
    // Names sort by byte value, so Alpha (A is 65) comes before alpha (a is 97). Setting beta
    // again replaces 2 with 4 and keeps one entry.
    module.setCustomData("beta", "2");
    module.setCustomData("Alpha", "1");
    module.setCustomData("alpha", "3");
    module.setCustomData("beta", "4");
    EXPECT_EQ(module.getCustomDataNames(), (std::vector<std::string>{"Alpha", "alpha", "beta"}));
    std::string value = "untouched";
    EXPECT_TRUE(module.getCustomData("beta", value));
    EXPECT_EQ(value, "4");
    // A missing name returns false and leaves value as it was; custom data never marks the module
    // modified.
    EXPECT_FALSE(module.getCustomData("gamma", value));
    EXPECT_EQ(value, "4");
    EXPECT_FALSE(module.isModified());
    // Removal reports whether the name was there.
    EXPECT_TRUE(module.removeCustomData("beta"));
    EXPECT_FALSE(module.removeCustomData("beta"));
    module.clearCustomData();
    EXPECT_TRUE(module.getCustomDataNames().empty());
}

TEST(GizmolTest, ModifiedFlagFollowsNamesAndLinks) {
    TestGraph graph;
    ProbeGizmol& a = graph.add<ProbeGizmol>(sampleCounts(0, 1));
    ProbeGizmol& b = graph.add<ProbeGizmol>(sampleCounts(1, 1));
    EXPECT_FALSE(a.isModified());
    a.setNamePrefix("Thing");
    EXPECT_TRUE(a.isModified());
    // setNamePrefix marks the module modified and prepareToSave clears the flag. setName marks it
    // again, and a new link marks the listener side.
    a.prepareToSave();
    EXPECT_FALSE(a.isModified());
    a.setName("Thing_1");
    EXPECT_EQ(a.getName(), "Thing_1");
    EXPECT_TRUE(a.isModified());
    graph.link(a, 0, b, 0);
    EXPECT_TRUE(b.isModified());
}

TEST(GizmolTest, LinkCountsAndInputPointers) {
    TestGraph graph;
    ProbeGizmol& a = graph.add<ProbeGizmol>(sampleCounts(0, 1), 1.0f);
    ProbeGizmol& b = graph.add<ProbeGizmol>(sampleCounts(0, 1), 2.0f);
    ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(1, 1));
    float* ownRow = sink.getOwnSampleInput(0);
    EXPECT_EQ(sink.getSampleInputs()[0], ownRow);

    // One link makes the input channel and the producer output each count 1, and the listener
    // records the producer and the link description.
    LinkDescription first = graph.link(a, 0, sink, 0);
    EXPECT_EQ(sink.getInputChannels()[0].linkCount, 1);
    EXPECT_EQ(a.getOutputLinkCount(0), 1);
    ASSERT_EQ(sink.getInputLinks().size(), 1u);
    EXPECT_EQ(sink.getInputLinks()[0].producer, &a);
    EXPECT_EQ(sink.getInputLinks()[0].description, first);

    graph.runBlock(sink);
    EXPECT_EQ(sink.getSampleInputs()[0], a.getSampleOutputs()[0]);  // read in place

    // A second link zeroes the own row, which the pull sums into from now on.
    ownRow[5] = 99.0f;
    LinkDescription second = graph.link(b, 0, sink, 0);
    EXPECT_EQ(sink.getInputChannels()[0].linkCount, 2);
    EXPECT_EQ(ownRow[5], 0.0f);

    graph.unlink(first);
    EXPECT_EQ(sink.getInputLinkCount(0), 1);
    graph.unlink(second);
    EXPECT_EQ(sink.getInputLinkCount(0), 0);
    EXPECT_EQ(a.getOutputLinkCount(0), 0);
    // With no links left, the input points back at its own row.
    EXPECT_EQ(sink.getSampleInputs()[0], ownRow);
    EXPECT_TRUE(sink.getInputLinks().empty());

    // Unlinking a channel that was never linked stays at 0.
    EngineLockGuard guard;
    sink.inputUnlinked(0);
    EXPECT_EQ(sink.getInputLinkCount(0), 0);
}

// Counts each call of the four link hooks.
class HookCounter : public ProbeGizmol {
public:
    using ProbeGizmol::ProbeGizmol;
    void firstInputLinked(std::uint16_t) override { ++firstIn; }
    void lastInputUnlinked(std::uint16_t) override { ++lastIn; }
    void firstOutputLinked(std::uint16_t) override { ++firstOut; }
    void lastOutputUnlinked(std::uint16_t) override { ++lastOut; }
    int firstIn = 0, lastIn = 0, firstOut = 0, lastOut = 0;
};

TEST(GizmolTest, FirstAndLastLinkHooks) {
    TestGraph graph;
    HookCounter& a = graph.add<HookCounter>(sampleCounts(1, 1));
    HookCounter& b = graph.add<HookCounter>(sampleCounts(1, 1));
    LinkDescription l1 = graph.link(a, 0, b, 0);
    // Two links on one channel pair fire firstInputLinked and firstOutputLinked once. Unlinking l1
    // still leaves l2, so lastInputUnlinked waits for the second unlink.
    LinkDescription l2 = graph.link(a, 0, b, 0);
    EXPECT_EQ(b.firstIn, 1);
    EXPECT_EQ(a.firstOut, 1);
    graph.unlink(l1);
    EXPECT_EQ(b.lastIn, 0);
    graph.unlink(l2);
    EXPECT_EQ(b.lastIn, 1);
    EXPECT_EQ(a.lastOut, 1);
    EngineLockGuard guard;
    a.inputUnlinked(0);  // never linked: count stays 0, the hook runs
    EXPECT_EQ(a.lastIn, 1);
}

TEST(GizmolTest, ProcessingModeParameterFollowsTheMode) {
    TestGraph graph;
    ProbeGizmol& module = graph.add<ProbeGizmol>(sampleCounts(1, 1));
    // Parameter -2 is the processing mode: a choice parameter without a GUI widget, whose value is
    // the choice index, so Mute reads 1.
    Parameter* mode = module.getParameter(-2);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->getName(), "Processing mode");
    EXPECT_EQ(mode->getChoices(), (std::vector<std::string>{"Processing", "Mute", "Passthrough"}));
    EXPECT_EQ(mode->getWidget(), ParameterWidget::NoGui);

    // Reset first, so the true seen below comes from setProcessingMode requesting a patchbay
    // redraw.
    patchbayRedrawRequested = false;
    module.setProcessingMode(ProcessingMode::Mute);
    int value = -1;
    mode->getInt(value);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(patchbayRedrawRequested.load());

    // A change of the parameter itself reaches the mode field.
    module.setParameterInt(-2, 2);
    module.notifyParameterChanged(-2);
    EXPECT_EQ(module.getProcessingMode(), ProcessingMode::Passthrough);
}

TEST(GizmolTest, ModuleWithoutModeCapabilityLosesParameterMinus2WhenListed) {
    class Fixed : public ProbeGizmol {
    public:
        // Fixed keeps only MidiLearn and so lacks the ProcessingMode capability.
        Fixed() : ProbeGizmol(test::sampleCounts(0, 1)) { capabilities_ = GizmolCapability::MidiLearn; }
    };
    TestGraph graph;
    Fixed& fixed = graph.add<Fixed>();
    ProbeGizmol& normal = graph.add<ProbeGizmol>(sampleCounts(0, 1));
    // hasCapability with two flags is true only when both are held.
    EXPECT_TRUE(normal.hasCapability(GizmolCapability::MidiLearn | GizmolCapability::ProcessingMode));
    EXPECT_FALSE(fixed.hasCapability(GizmolCapability::MidiLearn | GizmolCapability::ProcessingMode));

    std::vector<Parameter*> listed;
    fixed.getLinkableParameters(listed);
    EXPECT_TRUE(listed.empty());
    // Without the capability, parameter -2 is neither listed nor found, yet the mode field can
    // still be set.
    EXPECT_EQ(fixed.getParameter(-2), nullptr);
    fixed.setProcessingMode(ProcessingMode::Mute);  // the field stays
    EXPECT_EQ(fixed.getProcessingMode(), ProcessingMode::Mute);

    // listed is still empty from fixed; normal's linkable and exportable lists each append
    // parameter -2.
    normal.getLinkableParameters(listed);
    normal.getExportableParameters(listed);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]->getId(), -2);
}

TEST(GizmolTest, DestroyedModuleLeavesTheParameterPool) {
    TestGraph graph;
    ProbeGizmol& keeper = graph.add<ProbeGizmol>(sampleCounts(0, 1));
    auto leaving = std::make_unique<ProbeGizmol>(sampleCounts(0, 1));
    ASSERT_TRUE(leaving->init());
    ParameterPool& pool = ParameterPool::instance();
    // The link ties keeper's mode parameter to leaving's; destroying leaving must take its side
    // out of the pool.
    ASSERT_TRUE(pool.link(keeper.getParameter(-2), leaving->getParameter(-2), ParameterPool::Quiet::Yes));
    std::vector<ParameterLink> links;
    pool.getLinksOf(keeper, links);
    EXPECT_EQ(links.size(), 1u);
    leaving.reset();
    links.clear();
    pool.getLinksOf(keeper, links);
    EXPECT_TRUE(links.empty());
    keeper.setProcessingMode(ProcessingMode::Mute);  // no forward to the departed module is left
    // release frees the pool singleton once the test is done with it.
    ParameterPool::release();
}

// Records the titles set and the ids of parameters reported changed.
class FakeEditor : public GizmolGUI, public GuiIdleListener {
public:
    int getWidth() override { return 1; }
    int getHeight() override { return 1; }
    int getX() override { return 0; }
    int getY() override { return 0; }
    void show(bool show) override { shown_ = show; }
    void setTitle(const std::string& title) override { titles.push_back(title); }
    void onParameterChanged(Parameter& parameter) override { changed.push_back(parameter.getId()); }
    void onGuiIdle() override {}
    std::vector<std::string> titles;
    std::vector<int> changed;
};

// Counts the editors made, so the test can see that a second showGui reuses the first.
class FakeEditorFactory : public GizmolEditorFactory {
public:
    std::unique_ptr<GizmolGUI> createEditor(Gizmol& module) override {
        ++made;
        return std::make_unique<FakeEditor>();
    }
    int made = 0;
};

TEST(GizmolTest, EditorsComeFromTheInstalledFactory) {
    TestGraph graph;
    ProbeGizmol& module = graph.add<ProbeGizmol>(sampleCounts(1, 1));
    module.showGui(true);  // no factory: no editor
    EXPECT_EQ(module.getGuiWindow(), nullptr);

    FakeEditorFactory factory;
    GizmolEditorFactory::install(&factory);
    std::size_t idleBefore = GuiIdleGenerator::instance().listenerCount();
    // createGui asks the installed factory, shows the editor and registers it for GUI idle calls.
    module.createGui();
    auto* editor = dynamic_cast<FakeEditor*>(module.getGuiWindow());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isShown());
    EXPECT_EQ(GuiIdleGenerator::instance().listenerCount(), idleBefore + 1);
    // The editor already exists, so showGui shows it without making another.
    module.showGui(true);
    EXPECT_EQ(factory.made, 1);

    // A rename reaches the editor's title and a set of parameter -2 reaches onParameterChanged. A
    // set of unknown id 7 fails and reaches neither.
    module.setName("Renamed");
    EXPECT_EQ(editor->titles, std::vector<std::string>{"Renamed"});
    EXPECT_TRUE(module.setParameterInt(-2, 1));
    EXPECT_FALSE(module.setParameterInt(7, 1));
    EXPECT_EQ(editor->changed, std::vector<int>{-2});

    // destroyGui drops the editor and its idle registration.
    module.destroyGui();
    EXPECT_EQ(module.getGuiWindow(), nullptr);
    EXPECT_EQ(GuiIdleGenerator::instance().listenerCount(), idleBefore);
    // Uninstalled, so later tests see no factory.
    GizmolEditorFactory::install(nullptr);
}

TEST(GizmolTest, UnknownGizmolKeepsItsTypeAndAnswersNothing) {
    TestGraph graph;
    // The placeholder keeps the type it was given as its original type, name and name prefix,
    // while reporting its own type. It is inactive, has no GUI or MIDI learn, and starts without
    // channels.
    auto unknown = std::make_unique<UnknownGizmol>("com.acme.Mystery");
    UnknownGizmol* placeholder = unknown.get();
    graph.adopt(std::move(unknown));
    EXPECT_TRUE(placeholder->getInputChannels().empty());
    // These counts give 1 input and 3 outputs.
    EXPECT_TRUE(placeholder->setChannelCounts(1, 2, 0, 1, 0, 0, 0, 0));
    EXPECT_EQ(placeholder->getOriginalType(), "com.acme.Mystery");
    EXPECT_EQ(placeholder->getType(), "com.sarnox.UnknownGizmol");
    EXPECT_EQ(placeholder->getName(), "com.acme.Mystery");
    EXPECT_EQ(placeholder->getNamePrefix(), "com.acme.Mystery");
    EXPECT_FALSE(placeholder->isActive());
    EXPECT_EQ(placeholder->getGuiKind(), GuiKind::None);
    EXPECT_FALSE(placeholder->hasCapability(GizmolCapability::MidiLearn));
    EXPECT_EQ(placeholder->getOutputChannels().size(), 3u);
    EXPECT_EQ(placeholder->getInputChannels().size(), 1u);

    // Counts beyond its own bound per kind are refused and change nothing.
    const std::uint32_t tooMany = UnknownGizmol::kMaxChannelsPerKind + 1;
    EXPECT_FALSE(placeholder->setChannelCounts(1, 2, 0, 1, 0, 0, 0, tooMany));
    EXPECT_FALSE(placeholder->setChannelCounts(0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(placeholder->getOutputChannels().size(), 3u);
    EXPECT_EQ(placeholder->getInputChannels().size(), 1u);
    EXPECT_TRUE(placeholder->setChannelCounts(UnknownGizmol::kMaxChannelsPerKind, 2, 0, 1, 0, 0, 0, 0));
    EXPECT_EQ(placeholder->getInputChannels().size(), UnknownGizmol::kMaxChannelsPerKind);
    // Back to 1 input and 3 outputs for the link below.
    EXPECT_TRUE(placeholder->setChannelCounts(1, 2, 0, 1, 0, 0, 0, 0));

    ProbeGizmol& listener = graph.add<ProbeGizmol>(sampleCounts(1, 1));
    graph.link(*placeholder, 0, listener, 0);
    float* out = nullptr;
    // Being inactive, the placeholder answers a pull with 0 and no buffer, so the linked listener
    // falls back to its own row.
    EXPECT_EQ(graph.pull(*placeholder, 0, 0, &out), 0);
    EXPECT_EQ(out, nullptr);
    graph.runBlock(listener);
    EXPECT_EQ(listener.getSampleInputs()[0], listener.getOwnSampleInput(0));
}

}  // namespace
}  // namespace sarnox
