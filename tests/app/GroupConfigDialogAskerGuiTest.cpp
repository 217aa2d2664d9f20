// The installed group properties asker: the dialog's counts handed on in the group's own order.
#include <array>

#include <gtest/gtest.h>

#include "app/GroupConfigDialogAsker.h"

namespace sarnox::test {
namespace {

TEST(GroupConfigDialogAskerTest, DialogCountsBecomeChannelCountsKindByKind) {
    // The dialog: sample, MIDI, frequency, magnitude inputs, then the same outputs.
    const ChannelCounts counts = GroupConfigDialogAsker::toChannelCounts({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(counts.sampleIn, 1u);
    EXPECT_EQ(counts.midiIn, 2u);
    EXPECT_EQ(counts.frequencyIn, 3u);
    EXPECT_EQ(counts.magnitudeIn, 4u);
    EXPECT_EQ(counts.sampleOut, 5u);
    EXPECT_EQ(counts.midiOut, 6u);
    EXPECT_EQ(counts.frequencyOut, 7u);
    EXPECT_EQ(counts.magnitudeOut, 8u);
}

}  // namespace
}  // namespace sarnox::test
