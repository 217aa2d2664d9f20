// Tests of the program-wide random generator and the text translation lookup.
#include <gtest/gtest.h>

#include "platform/Random.h"
#include "platform/Translation.h"

namespace sarnox {
namespace {

TEST(RandomTest, FollowsTheClassicSequenceFromItsStartState) {
    Random::seed(1);
    // The first values of the classic generator in its unseeded state.
    EXPECT_EQ(Random::next(), 41);
    EXPECT_EQ(Random::next(), 18467);
    EXPECT_EQ(Random::next(), 6334);
    Random::seed(1);
    for (int i = 0; i < 10000; ++i) {
        int value = Random::next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, Random::maxValue);
    }
    Random::seed(1);
}

TEST(RandomTest, SkippedValuesReplayFromTheStateSkipReturns) {
    Random::seed(3);
    int drawn[6];
    for (int& value : drawn) value = Random::next();

    Random::seed(3);
    std::uint32_t state = Random::skip(5);
    EXPECT_EQ(Random::next(), drawn[5]);  // the program's sequence moved past all five
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::step(state), drawn[i]) << i;
    EXPECT_EQ(Random::step(state), drawn[5]);
    Random::seed(1);
}

TEST(RandomTest, TextsPassThroughUntranslatedWithoutALocale) {
    EXPECT_EQ(tr("Processing mode"), "Processing mode");
}

}  // namespace
}  // namespace sarnox
