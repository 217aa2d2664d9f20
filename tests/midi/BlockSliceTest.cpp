// Tests of cutting a block at its MIDI events: slice lists for the offset patterns, bad offsets, no growth in a block.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/MidiListAppend.h"
#include "midi/BlockSlice.h"
#include "support/MidiTestEvents.h"
#include "support/RealtimeCheck.h"

namespace sarnox {
namespace {

/// The list written out: "E" for an event slice, "S<n>" for a span of n samples.
std::string describe(const BlockSliceList& slices) {
    std::string text;
    for (const BlockSlice& slice : slices) {
        if (!text.empty()) text += ' ';
        // Slices are separated by single spaces, so an empty list becomes "" and a lone span
        // becomes "S256".
        text += slice.kind == BlockSliceKind::Event ? std::string("E") : "S" + std::to_string(slice.length);
    }
    return text;
}

MidiEventList notesAt(const std::vector<std::uint32_t>& offsets) {
    MidiEventList events;
    int note = 60;
    // Each offset gets its own note, with pitches 60, 61 and so on, so every event is distinct.
    for (std::uint32_t offset : offsets) events.push_back(test::noteOn(note++, 100, offset));
    return events;
}

std::int64_t spanTotal(const BlockSliceList& slices) {
    // The spans of every list must add up to the whole block, whatever the events are.
    std::int64_t total = 0;
    for (const BlockSlice& slice : slices)
        if (slice.kind == BlockSliceKind::Span) total += slice.length;
    return total;
}

TEST(BlockSlice, OffsetPatternsGiveTheirSliceLists) {
    struct Row {
        std::vector<std::uint32_t> offsets;
        const char* expected;
    };
    // Example {50, 20, 300}: the event at 20 is held at 50, and the event at 300 is clamped to
    // 256, so the spans are 50, 206 and 0, which add up to 256. An event at exactly 256, as in {5,
    // 256}, comes after the last span.
    const Row rows[] = {
        {{}, "S256"},
        {{0, 0, 100}, "E E S100 E S156"},
        {{10, 10}, "S10 E E S246"},
        {{5, 256}, "S5 E S251 E"},
        {{255}, "S255 E S1"},
        {{0}, "E S256"},
        // Out of order and beyond the block: held at the previous offset and at the block's end.
        {{50, 20, 300}, "S50 E E S206 E"},
    };
    BlockSliceList slices;
    // The list is reserved once and reused for every row; each call replaces what the previous row
    // left.
    reserveBlockSlices(slices);
    for (const Row& row : rows) {
        splitBlockAtMidiEvents(notesAt(row.offsets), slices, 256);
        EXPECT_EQ(describe(slices), row.expected);
        EXPECT_EQ(spanTotal(slices), 256) << row.expected;
    }
}

TEST(BlockSlice, EventSlicesCarryWholeCopiesInInputOrder) {
    MidiEventList events = {test::noteOn(60, 90, 7, 3, 12.5f), test::noteOff(61, 7, 4, -3.0f)};
    events[0].timeStamp = 1234;
    events[0].position = 99;
    BlockSliceList slices;
    splitBlockAtMidiEvents(events, slices, 64);
    ASSERT_EQ(describe(slices), "S7 E E S57");
    const MidiEvent& first = slices[1].event;
    // 0x93 is a note-on on channel index 3; timeStamp, position and detune are carried along
    // unchanged, so each slice holds the whole event.
    EXPECT_EQ(first.status, 0x93);
    EXPECT_EQ(first.data1, 60);
    EXPECT_EQ(first.data2, 90);
    EXPECT_EQ(first.timeStamp, 1234u);
    EXPECT_EQ(first.position, 99u);
    EXPECT_EQ(first.sampleOffset, 7u);
    EXPECT_EQ(first.detune, 12.5f);
    EXPECT_EQ(slices[2].event.status, 0x84);
    EXPECT_EQ(slices[2].event.detune, -3.0f);
}

TEST(BlockSlice, AnEmptyCallLeavesNothingOfThePreviousBlock) {
    BlockSliceList slices;
    splitBlockAtMidiEvents(notesAt({1, 2, 3}), slices, 64);
    splitBlockAtMidiEvents({}, slices, 64);
    // No events still gives one span covering the block, and nothing from the earlier call is
    // left.
    EXPECT_EQ(describe(slices), "S64");
}

TEST(BlockSlice, InABlockTheReservedListNeitherGrowsNorAllocates) {
    BlockSliceList slices;
    reserveBlockSlices(slices);
    const std::size_t capacity = slices.capacity();
    MidiEventList many;
    // Using i / 3 puts three events on each offset from 0 to 199, 600 in total, which is more than
    // the reserved list can hold.
    for (int i = 0; i < 600; ++i) many.push_back(test::noteOn(i % 128, 100, static_cast<std::uint32_t>(i / 3)));
    const MidiEventList few = notesAt({0, 0, 31, 200});

    const std::uint64_t droppedBefore = droppedMidiEvents();
    test::RealtimeWatch watch;
    {
        BlockLockGuard block;
        ASSERT_TRUE(block.ownsLock());
        splitBlockAtMidiEvents(few, slices, 256);
    }
    // For offsets 0, 0, 31 and 200, the spans are 31, 169 and 56, which add up to 256.
    EXPECT_EQ(describe(slices), "E E S31 E S169 E S56");
    {
        BlockLockGuard block;
        splitBlockAtMidiEvents(many, slices, 256);
    }
    EXPECT_EQ(slices.capacity(), capacity);
    EXPECT_EQ(spanTotal(slices), 256);
    const auto events = std::count_if(slices.begin(), slices.end(),
                                      [](const BlockSlice& s) { return s.kind == BlockSliceKind::Event; });
    EXPECT_GT(events, 300);
    // Events that did not fit while the block lock was held were dropped and counted: each of the
    // 600 is either a slice or counted as dropped, and every span is still present.
    EXPECT_EQ(droppedMidiEvents() - droppedBefore, 600u - static_cast<std::uint64_t>(events));

    // Outside a block the list grows and keeps every event.
    splitBlockAtMidiEvents(many, slices, 256);
    EXPECT_EQ(std::count_if(slices.begin(), slices.end(),
                            [](const BlockSlice& s) { return s.kind == BlockSliceKind::Event; }),
              600);
    EXPECT_EQ(spanTotal(slices), 256);
}

}  // namespace
}  // namespace sarnox
