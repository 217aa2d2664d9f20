// Tests of the MIDI input ring: what a port's messages look like once kept, and which are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "io/devices/MidiInputRing.h"

namespace sarnox {
namespace {

using Bytes = std::vector<unsigned char>;

// Each case holds the raw bytes a port delivers, whether the ring keeps them, and a label for the
// failure message.
TEST(MidiInputRingTest, OnlyWholeShortMessagesAreKept) {
    struct Case {
        Bytes bytes;
        bool kept;
        const char* what;
    };
    const Case cases[] = {
        {{0x90, 0x3C, 0x64}, true, "note-on"},
        {{0xB0, 0x07, 0x55}, true, "control change"},
        {{0xC3, 0x05}, true, "program change"},
        {{0xD0, 0x40}, true, "channel pressure"},
        {{0xF2, 0x10, 0x02}, true, "song position"},
        {{0xF1, 0x21}, true, "MTC quarter frame"},
        {{0xF8}, true, "clock"},
        {{0xF6}, true, "tune request"},
        {{0x90}, false, "a note-on status alone (would read as note 0 off)"},
        {{0xB0, 0x07}, false, "a control change cut short (would read as value 0)"},
        {{0xC3}, false, "a program change without its number"},
        {{0xC3, 0x05, 0x06}, false, "a program change with a stray byte"},
        {{0xF8, 0x01}, false, "clock with a stray byte"},
        {{0x3C, 0x40}, false, "running status: data bytes without their status"},
        {{0x90, 0x3C, 0xE4}, false, "a status byte where a data byte belongs"},
        {{0xF0, 0x01, 0xF7}, false, "a three-byte system-exclusive frame"},
        {{0xF7}, false, "an end of system-exclusive alone"},
        {{0x90, 0x3C, 0x64, 0x3E}, false, "more than three bytes"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh started ring, so a refused message cannot be mistaken for one
        // left over from an earlier case.
        MidiInputRing ring;
        ring.start();
        EXPECT_EQ(ring.receive(c.bytes.data(), c.bytes.size()), c.kept) << c.what;
        PackedMidiMessage message;
        // next must agree with receive: a kept message is the only one stored, and a refused one
        // leaves the ring empty; the ASSERT stops the case before the reads below when they
        // disagree.
        ASSERT_EQ(ring.next(message), c.kept) << c.what;
        if (!c.kept) continue;
        EXPECT_EQ(message.status(), c.bytes[0]) << c.what;
        // Missing data bytes read as 0: the two-byte program change {0xC3, 0x05} reads status
        // 0xC3, data1 5 and data2 0, and the one-byte clock gives 0 for both.
        EXPECT_EQ(message.data1(), c.bytes.size() > 1 ? c.bytes[1] : 0) << c.what;
        EXPECT_EQ(message.data2(), c.bytes.size() > 2 ? c.bytes[2] : 0) << c.what;
        // A kept message must not also be counted as dropped.
        EXPECT_EQ(ring.droppedCount(), 0u) << c.what;
    }
}

}  // namespace
}  // namespace sarnox
