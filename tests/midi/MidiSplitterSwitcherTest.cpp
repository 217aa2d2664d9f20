// The MIDI splitter and switcher: which output each event goes to, program changes, and the published modes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "midi/MidiSplitter.h"
#include "midi/MidiStreamTestRig.h"
#include "midi/MidiSwitcher.h"
#include "support/ProbeGizmol.h"

namespace sarnox {
namespace {

using test::Bytes;
using test::bytesOf;
using test::message;
using test::MidiStreamRig;
using test::noteOn;

/// The output each event landed on, in output order.
std::vector<std::vector<Bytes>> routed(const std::vector<MidiEventList>& outputs) {
    // Produces one list of byte triples per output, indexed by output number, so a whole routing
    // compares in one expectation.
    std::vector<std::vector<Bytes>> bytes;
    for (const MidiEventList& list : outputs) bytes.push_back(bytesOf(list));
    return bytes;
}

// ---- Splitter ----

TEST(MidiSplitterTest, ByChannelEveryEventGoesToTheOutputOfItsLowNibble) {
    MidiStreamRig<MidiSplitter> rig;
    EXPECT_EQ(rig.module.getType(), "com.sarnox.MidiSplitter");
    EXPECT_EQ(rig.module.getChannelCounts().midiOut, 16u);
    EXPECT_EQ(rig.module.getParameter(0)->getChoices(), (std::vector<std::string>{"Channel", "Patch"}));
    // Each event goes to the output given by the low nibble of its status: note-on channel 2 goes
    // to output 2, 0xF8 to output 8, 0xCF to output 15 and 0xB0 to output 0.
    const auto out = routed(rig.block({noteOn(60, 100, 0, 2), message(0xF8), message(0xCF, 3), message(0xB0, 1, 2)}));
    std::vector<std::vector<Bytes>> expected(16);
    expected[2] = {{0x92, 60, 100}};
    expected[8] = {{0xF8, 0, 0}};
    expected[15] = {{0xCF, 3, 0}};  // a program change is just another event here
    expected[0] = {{0xB0, 1, 2}};
    EXPECT_EQ(out, expected);
}

TEST(MidiSplitterTest, ByPatchProgramChangesPickTheOutputAfterSilencingTheOldOne) {
    MidiStreamRig<MidiSplitter> rig;
    // Switches the splitter to patch mode.
    rig.set(MidiSplitter::SplitByParameter, 1.0f);
    // Trace: the channel-4 note goes to the starting output 0. Program 5 on channel 4 sends CC 120
    // and then CC 123 on channel 4 to output 0, moves to output 5 and is not passed on itself. The
    // next note goes to output 5, and so does program 20.
    const auto outputs = rig.block({noteOn(60, 100, 3, 4), message(0xC4, 5, 0, 100), noteOn(61, 90, 110),
                                    message(0xC0, 20, 0, 120)});
    std::vector<std::vector<Bytes>> expected(16);
    expected[0] = {{0x94, 60, 100}, {0xB4, 120, 0}, {0xB4, 123, 0}};
    expected[5] = {{0x90, 61, 90}, {0xC0, 20, 0}};  // a program change to 16 or above is passed on
    EXPECT_EQ(routed(outputs), expected);
    // The note keeps its offset of 3, and the two silencing messages carry offset 0.
    EXPECT_EQ(test::offsetsOf(outputs[0]), (std::vector<std::uint32_t>{3, 0, 0}));
    EXPECT_EQ(rig.module.currentOutput(), 5);
    // The next block still goes to 5; back to channel mode and again to patch keeps the output.
    rig.set(MidiSplitter::SplitByParameter, 0.0f);
    rig.set(MidiSplitter::SplitByParameter, 1.0f);
    EXPECT_EQ(rig.block({noteOn(1, 1, 0, 9)})[5].size(), 1u);
}

// ---- Switcher ----

std::vector<int> modes(MidiSwitcher& switcher) {
    // Reads the integer value of each of the 16 mode parameters, in output order.
    std::vector<int> values;
    for (int k = 0; k < 16; ++k) {
        int value = -1;
        switcher.getParameter(MidiSwitcher::modeParameterId(k))->getInt(value);
        values.push_back(value);
    }
    return values;
}

std::vector<int> onlyProcessing(int output) {
    // Expected modes are 0 (process) at one output and 1 at every other.
    std::vector<int> values(16, 1);
    values[static_cast<std::size_t>(output)] = 0;
    return values;
}

TEST(MidiSwitcherTest, InitSelectsOutputOneAndEveryEventGoesToTheActiveOutput) {
    MidiStreamRig<MidiSwitcher> rig;
    EXPECT_EQ(rig.module.getType(), "com.sarnox.MIDISwitcher");
    EXPECT_EQ(rig.module.getNamePrefix(), "MIDI Switcher");
    EXPECT_EQ(rig.module.getChannelCounts().midiOut, 16u);
    // After init only output 0 is processing.
    EXPECT_EQ(modes(rig.module), onlyProcessing(0));
    // Program 16 is at or above the output count, so it is routed like any other event and selects
    // nothing.
    const auto outputs = rig.block({noteOn(60, 100, 0, 7), message(0xF8), message(0xC0, 16)});
    std::vector<std::vector<Bytes>> expected(16);
    expected[0] = {{0x97, 60, 100}, {0xF8, 0, 0}, {0xC0, 16, 0}};
    EXPECT_EQ(routed(outputs), expected);
}

TEST(MidiSwitcherTest, ProgramChangeSilencesTheActiveOutputAndSelectsItsNumber) {
    MidiStreamRig<MidiSwitcher> rig;
    // Activates output 1. The program change below, on channel 3, then selects output 2.
    rig.set(MidiSwitcher::ActiveOutputParameter, 1.0f);
    MidiEvent change = message(0xC3, 2, 0, 40);
    change.timeStamp = 1234;
    const auto outputs = rig.block({noteOn(60, 100, 5), change, noteOn(61, 100, 50)});
    std::vector<std::vector<Bytes>> expected(16);
    // The switcher silences with CC 123 first and then CC 120, which is the reverse of the
    // splitter's order.
    expected[1] = {{0x90, 60, 100}, {0xB3, 123, 0}, {0xB3, 120, 0}};
    expected[2] = {{0x90, 61, 100}};  // after the change, in the same block
    EXPECT_EQ(routed(outputs), expected);
    // The silencing messages sit at offset 0 and take the program change's time stamp of 1234.
    EXPECT_EQ(test::offsetsOf(outputs[1]), (std::vector<std::uint32_t>{5, 0, 0}));
    EXPECT_EQ(outputs[1][1].timeStamp, 1234u);
    EXPECT_EQ(modes(rig.module), onlyProcessing(2));
    EXPECT_EQ(rig.module.getActiveOutput(), 2);
    int shown = -1;
    rig.module.getParameter(MidiSwitcher::ActiveOutputParameter)->getInt(shown);
    // Program changes move the active output and the mode parameters, but not the value stored in
    // "Active Output".
    EXPECT_EQ(shown, 1);  // "Active Output" keeps the value set on it
}

TEST(MidiSwitcherTest, SettingAModeParameterToProcessSelectsItsOutput) {
    MidiStreamRig<MidiSwitcher> rig;
    // Setting a mode to 0 (process) makes that output active and sets every other mode to 1.
    rig.set(MidiSwitcher::modeParameterId(4), 0.0f);
    EXPECT_EQ(rig.module.getActiveOutput(), 4);
    EXPECT_EQ(modes(rig.module), onlyProcessing(4));
    // Mode 2 leaves the active output where it is.
    rig.set(MidiSwitcher::modeParameterId(6), 2.0f);  // passthrough selects nothing
    EXPECT_EQ(rig.module.getActiveOutput(), 4);
    EXPECT_EQ(rig.block({noteOn(1)})[4].size(), 1u);
}

TEST(MidiSwitcherTest, ProgramChangesDriveTheProcessingModesOfLinkedModules) {
    MidiStreamRig<MidiSwitcher> rig;
    test::ProbeGizmol& first = rig.graph.add<test::ProbeGizmol>(test::midiCounts(1, 1));
    test::ProbeGizmol& third = rig.graph.add<test::ProbeGizmol>(test::midiCounts(1, 1));
    // The mode parameters of outputs 0 and 2 are linked to each probe's parameter -2, so the
    // probes' processing modes follow the switcher's modes.
    rig.module.addLink(MidiSwitcher::modeParameterId(0), first.getParameter(-2));
    rig.module.addLink(MidiSwitcher::modeParameterId(2), third.getParameter(-2));
    // Setting the active output updates the linked modes at once, outside any block.
    rig.set(MidiSwitcher::ActiveOutputParameter, 0.0f);
    EXPECT_EQ(first.getProcessingMode(), ProcessingMode::Process);
    EXPECT_EQ(third.getProcessingMode(), ProcessingMode::Mute);
    // A program change inside a block moves both linked modes together.
    rig.block({message(0xC0, 2)});  // inside a block, on the engine lock the block holds
    EXPECT_EQ(first.getProcessingMode(), ProcessingMode::Mute);
    EXPECT_EQ(third.getProcessingMode(), ProcessingMode::Process);
    rig.block({message(0xC5, 0)});
    EXPECT_EQ(first.getProcessingMode(), ProcessingMode::Process);
    EXPECT_EQ(third.getProcessingMode(), ProcessingMode::Mute);
}

}  // namespace
}  // namespace sarnox
