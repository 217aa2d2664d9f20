// The controller, channel and message filters, remappers and scalers: which events pass and how they are rewritten.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DspTables.h"
#include "engine/Parameter.h"
#include "midi/MIDICCFilter.h"
#include "midi/MIDICCRemapper.h"
#include "midi/MIDICCValueScaler.h"
#include "midi/MIDIMessageFilter.h"
#include "midi/MidiChannelFilter.h"
#include "midi/MidiChannelRemapper.h"
#include "midi/MidiStreamRules.h"
#include "midi/MidiStreamTestRig.h"

namespace sarnox {
namespace {

using test::Bytes;
using test::bytesOf;
using test::message;
using test::MidiStreamRig;

// ---- Controller filter ----

TEST(MIDICCFilterTest, ParametersAreOneOffToggleANamedController) {
    // The filter has 128 boolean, linkable checkbox toggles, one per controller number, and all
    // start off.
    MidiStreamRig<MIDICCFilter> rig;
    EXPECT_EQ(rig.module.getType(), "com.sarnox.MIDICCFilter");
    EXPECT_EQ(rig.module.getNamePrefix(), "MIDI CC Filter");
    EXPECT_EQ(rig.module.getGuiKind(), GuiKind::Generic);
    // Names follow a fixed layout: a space, "CC#", the number right-aligned in three places, " : "
    // and the controller name, as in " CC#  7 : ".
    EXPECT_EQ(rig.module.getParameter(10)->getName(), " CC# 10 : Pan");
    EXPECT_EQ(rig.module.getParameter(7)->getName(), " CC#  7 : " + midiControllerNames[7]);
    EXPECT_EQ(rig.module.getParameter(127)->getName().substr(0, 10), " CC#127 : ");
    for (int n = 0; n < 128; ++n) {
        Parameter* toggle = rig.module.getParameter(n);
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->getType(), ParameterType::Boolean);
        EXPECT_EQ(toggle->getWidget(), ParameterWidget::Checkbox);
        EXPECT_TRUE(toggle->isLinkable());
    }
    // All off at first: nothing passes.
    EXPECT_TRUE(rig.run({test::controller(7, 1), test::controller(0, 2)}).empty());
}

// Only controller 7 is enabled. Each case runs alone, and an event that passes must come out with
// the same bytes.
TEST(MIDICCFilterTest, OnlyControlChangesOfEnabledControllersPass) {
    MidiStreamRig<MIDICCFilter> rig;
    rig.setBool(7, true);
    const std::vector<std::pair<MidiEvent, bool>> cases = {
        {test::controller(7, 99), true},
        {test::controller(7, 5, 15), true},        // any channel
        {test::controller(8, 99), false},
        {message(0xB0, 135, 10), true},            // top bit of data 1 ignored: controller 7
        {test::noteOn(7, 100), false},
        {message(0xE0, 7, 64), false},             // pitch bend
        {message(0xC0, 7), false},                 // program change
        {message(0xF8), false},
    };
    for (const auto& [event, passes] : cases) {
        const MidiEventList out = rig.run({event});
        // On failure, the streamed bytes name the case that failed.
        ASSERT_EQ(out.size(), passes ? 1u : 0u) << test::Bytes{event.status, event.data1, event.data2};
        if (passes) EXPECT_EQ(bytesOf(out)[0], (Bytes{event.status, event.data1, event.data2}));
    }
    // Turning the toggle back off blocks the controller again.
    rig.setBool(7, false);
    EXPECT_TRUE(rig.run({test::controller(7, 1)}).empty());
}

// ---- Controller remapper ----

TEST(MIDICCRemapperTest, EveryControlChangeLandsOnTheTargetAndOtherEventsPassUnchanged) {
    // The target is a choice of controller number from 0 to 127.
    MidiStreamRig<MIDICCRemapper> rig;
    Parameter* remap = rig.module.getParameter(MIDICCRemapper::RemapToParameter);
    EXPECT_EQ(remap->getName(), "Remap To");
    EXPECT_EQ(remap->getWidget(), ParameterWidget::Choice);
    EXPECT_EQ(remap->getMax(), 127.0f);
    rig.set(MIDICCRemapper::RemapToParameter, 74.0f);
    const MidiEventList out =
        rig.run({test::controller(1, 10, 2), test::controller(7, 20), message(0xF8), test::noteOn(60, 90, 3)});
    // Control changes keep their channel and value and take controller 74. The clock and the note
    // pass unchanged.
    EXPECT_EQ(bytesOf(out), (std::vector<Bytes>{{0xB2, 74, 10}, {0xB0, 74, 20}, {0xF8, 0, 0}, {0x90, 60, 90}}));
    // The note's offset of 3 is carried through.
    EXPECT_EQ(out[3].sampleOffset, 3u);
}

// Trace: -3 is held to 0. 16 is a valid controller but above channel choice 15, so the channel
// remapper gives 15. 200 is held to 127 and 15.
TEST(MIDICCRemapperTest, ALinkedTargetOutsideTheChoicesIsHeldToThem) {
    MidiStreamRig<MIDICCRemapper> controllers;
    MidiStreamRig<MidiChannelRemapper> channels;
    // A link stores any number; the remappers hold it to their first and last choice.
    const struct {
        float stored;
        int controller, channel;
    } cases[] = {{-3.0f, 0, 0}, {15.0f, 15, 15}, {16.0f, 16, 15}, {200.0f, 127, 15}};
    for (const auto& c : cases) {
        controllers.set(MIDICCRemapper::RemapToParameter, c.stored);
        channels.set(MidiChannelRemapper::RemapToParameter, c.stored);
        EXPECT_EQ(controllers.module.target(), c.controller) << c.stored;
        EXPECT_EQ(channels.module.target(), c.channel) << c.stored;
    }
    // The held target applies to events too, so 200 remaps controller 1 to 127.
    controllers.set(MIDICCRemapper::RemapToParameter, 200.0f);
    EXPECT_EQ(bytesOf(controllers.run({test::controller(1, 10)})), (std::vector<Bytes>{{0xB0, 127, 10}}));
}

// ---- Controller value scaler ----

TEST(MIDICCValueScalerTest, ValuesMapUpwardFromTheSmallerLimitToTheLarger) {
    // Each case is one pair of limits, an input value and the expected output value.
    struct Case {
        float lowest, highest;
        int in, out;
    };
    const Case cases[] = {
        {20, 100, 0, 20}, {20, 100, 127, 100}, {20, 100, 64, 60},   // 80 * 64 / 127 + 20 = 60.31
        {100, 20, 0, 20}, {100, 20, 127, 100}, {100, 20, 64, 60},   // reversed limits: the same
        {0, 127, 64, 64}, {50, 50, 127, 50},  {0, 127, 200, 72},    // 200 & 0x7F = 72
    };
    // A fresh rig for each case keeps one case's limits from carrying into the next.
    for (const Case& c : cases) {
        MidiStreamRig<MIDICCValueScaler> rig;
        rig.set(MIDICCValueScaler::LowestParameter, c.lowest);
        rig.set(MIDICCValueScaler::HighestParameter, c.highest);
        // Note velocity is masked to seven bits so the note is valid even when the controller
        // input is 200.
        const MidiEventList out = rig.run({test::controller(11, c.in, 4), test::noteOn(60, c.in & 0x7F)});
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].data2, c.out) << c.lowest << ".." << c.highest << " of " << c.in;
        EXPECT_EQ(bytesOf(out)[1], (Bytes{0x90, 60, c.in & 0x7F}));  // not a control change: unchanged
    }
}

// scaleControllerValue(value, first limit, second limit). Trace: 0 with limits -40 and 10 gives
// -40, which is held to 0; 127 gives 10.
TEST(MIDICCValueScalerTest, ResultsOutsideTheDataRangeAreHeldToIt) {
    EXPECT_EQ(scaleControllerValue(0, -40, 10), 0);     // -40 held to 0
    EXPECT_EQ(scaleControllerValue(127, -40, 10), 10);
    EXPECT_EQ(scaleControllerValue(127, 0, 300), 127);  // 300 held to 127
    EXPECT_EQ(scaleControllerValue(1, 0, 127), 1);
}

// ---- Channel filter ----

TEST(MidiChannelFilterTest, EventsPassByTheLowNibbleOfTheirStatus) {
    // Each of the 16 toggles is named "Channel n", and all start on (checked here on toggle 9).
    MidiStreamRig<MidiChannelFilter> rig;
    EXPECT_EQ(rig.module.getParameter(0)->getName(), "Channel 1");
    EXPECT_EQ(rig.module.getParameter(15)->getName(), "Channel 16");
    bool on = false;
    rig.module.getParameter(9)->getBool(on);
    EXPECT_TRUE(on);
    rig.setBool(9, false);  // "Channel 10"
    // Events are judged by the status's low nibble alone: 0xF8 uses toggle 8 ("Channel 9"), 0xF9
    // uses the toggle turned off, and 0x7F uses toggle 15.
    const std::vector<std::pair<MidiEvent, bool>> cases = {
        {test::noteOn(60, 100, 0, 9), false}, {test::noteOn(60, 100, 0, 8), true},
        {test::controller(1, 1, 9), false},   {message(0xF8), true},  // the clock: judged by "Channel 9"
        {message(0xF9), false},               {message(0x7F), true},  // no message: judged by "Channel 16"
    };
    for (const auto& [event, passes] : cases)
        EXPECT_EQ(rig.run({event}).size(), passes ? 1u : 0u) << Bytes{event.status, event.data1, event.data2};
    // With toggles 8 and 15 off, the clock and the 0x7F byte are both dropped.
    rig.setBool(8, false);
    rig.setBool(15, false);
    EXPECT_TRUE(rig.run({message(0xF8), message(0x7F)}).empty());
}

// ---- Channel remapper ----

TEST(MidiChannelRemapperTest, ChannelMessagesMoveToTheTargetAndSystemMessagesStayUnchanged) {
    // The choices run from "1" to "16" and are stored as 0 to 15.
    MidiStreamRig<MidiChannelRemapper> rig;
    Parameter* remap = rig.module.getParameter(MidiChannelRemapper::RemapToParameter);
    EXPECT_EQ(remap->getMax(), 15.0f);
    EXPECT_EQ(remap->getChoices().front(), "1");
    EXPECT_EQ(remap->getChoices().back(), "16");
    rig.set(MidiChannelRemapper::RemapToParameter, 2.0f);  // choice "3"
    // Channel messages 0x80 to 0xEF take low nibble 2. System messages and the non-status 0x40
    // pass unchanged.
    const MidiEventList out = rig.run({test::noteOn(60, 100), message(0xEF, 1, 2), message(0x8A, 3, 4),
                                       message(0xF8), message(0xF2, 5, 6), message(0x40, 1, 1)});
    EXPECT_EQ(bytesOf(out), (std::vector<Bytes>{{0x92, 60, 100},
                                                {0xE2, 1, 2},
                                                {0x82, 3, 4},
                                                {0xF8, 0, 0},
                                                {0xF2, 5, 6},
                                                {0x40, 1, 1}}));
}

// ---- Message filter ----

TEST(MIDIMessageFilterTest, EachClassPassesOnlyWhileItsToggleIsOn) {
    // The eight toggles in id order, one per message class.
    const std::vector<std::string> names = {"Note On",         "Note Off",         "Poly Key Pressure", "CCs",
                                            "Program Changes", "Channel Pressure", "Pitch Bend",        "Misc Sysex"};
    // One event of each class, in class order, then members that need the second data byte.
    const std::vector<std::pair<MidiEvent, int>> events = {
        {message(0x90, 60, 64), 0}, {message(0x80, 60, 64), 1}, {message(0xA3, 60, 10), 2},
        {message(0xB0, 7, 1), 3},   {message(0xCF, 4), 4},      {message(0xD0, 9), 5},
        {message(0xE0, 0, 64), 6},  {message(0xF8), 7},         {message(0x93, 60, 0), 1},
        {message(0x90, 60, 128), 1},  // velocity 0 once the top bit is masked
        {message(0xFA), 7},           {message(0xF2, 1, 2), 7},
    };
    // Each run uses a fresh rig with only one class turned off. Events of that class are dropped,
    // and all others pass.
    for (int off = 0; off < 8; ++off) {
        MidiStreamRig<MIDIMessageFilter> rig;
        EXPECT_EQ(rig.module.getParameter(off)->getName(), names[static_cast<std::size_t>(off)]);
        rig.setBool(off, false);
        // The pair's number gives the class: a note-on with velocity 0, including 128 masked to 0,
        // counts as a note off, and 0xFA and 0xF2 count as misc sysex.
        for (const auto& [event, kind] : events)
            EXPECT_EQ(rig.run({event}).size(), kind == off ? 0u : 1u)
                << names[static_cast<std::size_t>(off)] << " off, " << Bytes{event.status, event.data1, event.data2};
        // Bytes below 0x80 belong to no class and are dropped whatever the toggles.
        EXPECT_TRUE(rig.run({message(0x7F, 1, 1), message(0x00)}).empty());  // no class at all
    }
}

}  // namespace
}  // namespace sarnox
