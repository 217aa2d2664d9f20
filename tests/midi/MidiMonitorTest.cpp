// The MIDI monitor: exact event lines, the log's clearing, freeze, restart and the text handed to the editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/NonGuiIdleGenerator.h"
#include "midi/MidiMonitor.h"
#include "midi/MidiSinkTestFixtures.h"
#include "support/MidiTestEvents.h"

namespace sarnox {
namespace {

using test::controller;
using test::noteOff;
using test::noteOn;
using test::SinkRig;
using test::systemMessage;

// The column heading with its newline; the activity parameter shows the same text without the
// final newline.
const std::string kHeader = "Tick     BO  ST D1 D2 CH Event\n";

// Copies the event and moves it to a sample offset.
MidiEvent at(MidiEvent event, std::uint32_t offset) {
    event.sampleOffset = offset;
    return event;
}

// Starts from a controller event and replaces the status byte, keeping data1 and data2, so any
// status byte can be formatted.
MidiEvent withStatus(int status, int data1, int data2) {
    MidiEvent event = controller(data1, data2);
    event.status = static_cast<std::uint8_t>(status);
    return event;
}

std::string activity(const MidiMonitor& monitor) {
    std::string text;
    monitor.getParameter(MidiMonitor::ActivityParameter)->getString(text);
    return text;
}

// Columns: tick as 8 decimal digits, growing to 9 for 123456789; offset in 3 hex digits, growing
// to 4 for 0x1234; status, data1 and data2 as 2 hex digits; channel from the status's low nibble
// plus 1; then the event name.
TEST(MidiMonitorTest, EventLinesHaveFixedColumnsAndNames) {
    SinkRig<MidiMonitor> rig;  // fills the note-name table
    struct Case {
        std::int64_t time;
        MidiEvent event;
        std::string line;
    };
    // A note-on with velocity 0 prints as Note Off; status 0xF8 still shows channel 09 from its
    // low nibble; status 0x45 gets no name; data1 0xc0 is named E5, the name of note 64.
    const std::vector<Case> cases = {
        {44100, at(noteOn(60, 60), 10), "00044100 00a 90 3c 3c 01 Note On (C5)\n"},
        {0, at(noteOn(60, 0, 0, 2), 0), "00000000 000 92 3c 00 03 Note Off(C5)\n"},
        {0, at(noteOff(127, 0, 15), 255), "00000000 0ff 8f 7f 40 16 Note Off(G10)\n"},
        {123456789, withStatus(0xF8, 0, 0), "123456789 000 f8 00 00 09 Misc Sysex\n"},
        {7, controller(74, 127, 1), "00000007 000 b1 4a 7f 02 CC(74)\n"},
        {7, withStatus(0xC0, 5, 0), "00000007 000 c0 05 00 01 Program(5)\n"},
        {7, withStatus(0xA0, 60, 1), "00000007 000 a0 3c 01 01 PolyPres\n"},
        {7, withStatus(0xD3, 60, 0), "00000007 000 d3 3c 00 04 Aftertouch\n"},
        {7, withStatus(0xE0, 0, 64), "00000007 000 e0 00 40 01 Pitch Bend\n"},
        {7, withStatus(0x45, 1, 2), "00000007 000 45 01 02 06 \n"},
        {7, at(noteOn(0x80 | 64, 100), 0x1234), "00000007 1234 90 c0 64 01 Note On (E5)\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(MidiMonitor::formatLine(c.time, c.event), c.line);
}

TEST(MidiMonitorTest, ShapeAndParameters) {
    SinkRig<MidiMonitor> rig;
    MidiMonitor& monitor = rig.sink;
    EXPECT_EQ(monitor.getType(), "com.sarnox.MIDIMonitor");
    EXPECT_EQ(monitor.getNamePrefix(), "MIDI Monitor");
    EXPECT_EQ(monitor.getGuiKind(), GuiKind::Generic);
    Parameter* freeze = monitor.getParameter(MidiMonitor::FreezeParameter);
    EXPECT_EQ(freeze->getName(), "Freeze");
    EXPECT_EQ(freeze->getWidget(), ParameterWidget::Checkbox);
    EXPECT_TRUE(freeze->isLinkable());
    Parameter* text = monitor.getParameter(MidiMonitor::ActivityParameter);
    EXPECT_EQ(text->getName(), "Midi Activity");
    EXPECT_EQ(text->getType(), ParameterType::String);
    EXPECT_EQ(text->getWidget(), ParameterWidget::TextArea);
    EXPECT_FALSE(text->isLinkable());
    EXPECT_TRUE(text->isExportable());
    // The parameter text is the header without its trailing newline, while the log keeps it.
    EXPECT_EQ(activity(monitor), "Tick     BO  ST D1 D2 CH Event");
    EXPECT_EQ(monitor.getLog(), kHeader);
}

// Three blocks of three events each leave nine lines, below the eleven at which the next block
// starts afresh.
TEST(MidiMonitorTest, BlocksAppendUntilElevenLinesThenABlockStartsAFreshLog) {
    SinkRig<MidiMonitor> rig;
    MidiMonitor& monitor = rig.sink;
    std::string expected = kHeader;
    for (int b = 0; b < 3; ++b) {  // 9 lines in three blocks
        const std::int64_t time = rig.graph.time();
        const MidiEventList events = {noteOn(60 + b, 100, 0), controller(b, 0), noteOff(60 + b, 1)};
        rig.block(events);
        for (const MidiEvent& event : events) expected += MidiMonitor::formatLine(time, event);
    }
    // The log changes only when publishActivity runs, not as blocks are processed.
    EXPECT_FALSE(monitor.getLog() == expected) << "nothing is formatted on the processing thread";
    EXPECT_TRUE(monitor.publishActivity());
    EXPECT_EQ(monitor.getLineCount(), 9);
    EXPECT_EQ(monitor.getLog(), expected);
    EXPECT_EQ(activity(monitor), expected);

    // Nine lines: a block of three is appended, to twelve.
    rig.block({noteOn(1), noteOn(2), noteOn(3)});
    rig.block({});  // an empty block clears nothing
    EXPECT_TRUE(monitor.publishActivity());
    EXPECT_EQ(monitor.getLineCount(), 12);
    // publishActivity returns false when nothing has arrived since the last call.
    EXPECT_FALSE(monitor.publishActivity()) << "nothing new, nothing published";

    // The next block with events starts from the header.
    const std::int64_t time = rig.graph.time();
    // With twelve lines, at least eleven, this block starts from the header again, leaving one
    // line.
    rig.block({noteOn(4)});
    monitor.publishActivity();
    EXPECT_EQ(monitor.getLineCount(), 1);
    EXPECT_EQ(activity(monitor), kHeader + MidiMonitor::formatLine(time, noteOn(4)));
}

TEST(MidiMonitorTest, ABlockSplitAcrossTwoRefreshesIsStillOneBlock) {
    SinkRig<MidiMonitor> rig;
    MidiMonitor& monitor = rig.sink;
    // Eleven one-event blocks each append, since the count before each is at most ten.
    for (int b = 0; b < 11; ++b) rig.block({noteOn(b)});
    monitor.publishActivity();
    ASSERT_EQ(monitor.getLineCount(), 11);
    // Two blocks before the next refresh: the first clears, the second appends.
    rig.block({noteOn(20), noteOn(21)});
    rig.block({noteOn(22)});
    monitor.publishActivity();
    EXPECT_EQ(monitor.getLineCount(), 3);
}

TEST(MidiMonitorTest, FreezeDropsEventsAndThawContinuesTheLog) {
    SinkRig<MidiMonitor> rig;
    MidiMonitor& monitor = rig.sink;
    const std::int64_t first = rig.graph.time();
    rig.block({noteOn(60)});
    monitor.publishActivity();
    const std::string before = activity(monitor);

    // While frozen, the blocks' events are dropped, not queued.
    monitor.setParameterBool(MidiMonitor::FreezeParameter, true);
    monitor.notifyParameterChanged(MidiMonitor::FreezeParameter);
    rig.block({noteOn(61)});
    rig.block({noteOn(62)});
    EXPECT_FALSE(monitor.publishActivity());
    EXPECT_EQ(activity(monitor), before);

    monitor.setParameterBool(MidiMonitor::FreezeParameter, false);
    monitor.notifyParameterChanged(MidiMonitor::FreezeParameter);
    const std::int64_t later = rig.graph.time();
    rig.block({noteOn(63)});
    monitor.publishActivity();
    // After thawing the log continues from the line before the freeze, with no line from the
    // frozen blocks.
    EXPECT_EQ(activity(monitor),
              kHeader + MidiMonitor::formatLine(first, noteOn(60)) + MidiMonitor::formatLine(later, noteOn(63)));
}

TEST(MidiMonitorTest, InitRestartsWithTheHeaderAndDropsWhatWasNotShown) {
    SinkRig<MidiMonitor> rig;
    MidiMonitor& monitor = rig.sink;
    rig.block({noteOn(60)});
    monitor.publishActivity();
    // This block is still queued when init runs, so its line is lost.
    rig.block({noteOn(61)});  // queued, not yet shown

    ASSERT_TRUE(monitor.init());
    EXPECT_EQ(monitor.getLog(), kHeader);
    EXPECT_EQ(monitor.getLineCount(), 0);
    EXPECT_EQ(activity(monitor), "Tick     BO  ST D1 D2 CH Event");
    // Nothing queued is left after init, so there is nothing to publish.
    EXPECT_FALSE(monitor.publishActivity());

    const std::int64_t time = rig.graph.time();
    rig.block({noteOn(62)});
    EXPECT_TRUE(monitor.publishActivity());
    EXPECT_EQ(monitor.getLog(), kHeader + MidiMonitor::formatLine(time, noteOn(62)));
}

TEST(MidiMonitorTest, RefreshTimerPublishesAndAFloodIsCountedNotBlocking) {
    SinkRig<MidiMonitor> rig;
    MidiMonitor& monitor = rig.sink;
    MidiEventList flood;
    // 600 note-ons cycling over note numbers 0 to 127 and offsets 0 to 63.
    for (int i = 0; i < 600; ++i) flood.push_back(noteOn(i % 128, 100, static_cast<std::uint32_t>(i % 64)));
    rig.block(flood);
    rig.block(flood);
    // Two blocks of 600 go into a ring of kRingCapacity events; the rest are counted as dropped,
    // not waited for.
    EXPECT_EQ(monitor.droppedEvents(), 2u * 600u - MidiMonitor::kRingCapacity);

    // The refresh shows what the ring kept: the first block whole, then the kept part of the second,
    // which starts a fresh log.
    NonGuiIdleGenerator::instance().idle();
    // The first 600 lines exceed eleven, so the kept part of the second block starts a fresh log
    // and only its kRingCapacity - 600 lines remain.
    EXPECT_EQ(monitor.getLineCount(), static_cast<int>(MidiMonitor::kRingCapacity) - 600);
    const std::string text = activity(monitor);
    // rfind with position 0 checks that the text starts with the header.
    EXPECT_EQ(text.rfind(kHeader, 0), 0u);
}

}  // namespace
}  // namespace sarnox
