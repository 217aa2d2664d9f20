// Tests of the band-limited wavetable sets and their readers.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/BandLimitedTables.h"
#include "engine/StaticDSP.h"

namespace sarnox {
namespace {

class BandLimitedTablesTest : public testing::Test {
protected:
    // Each test gets a freshly initialised StaticDSP, and TearDown frees the tables, so no test
    // sees sets that another one built.
    void SetUp() override { StaticDSP::reinitializeForTests(44100, 256, 512, 2); }
    void TearDown() override { StaticDSP::freeTables(); }
};

TEST_F(BandLimitedTablesTest, ReadersExistOnlyForTheThreeKinds) {
    // Only kinds 1 to 3 have readers: 0 and 4 get null. Each reader starts at phase 0 on table 0
    // of the set whose recipe carries its kind.
    EXPECT_EQ(newWavetableReader(0), nullptr);
    EXPECT_EQ(newWavetableReader(4), nullptr);
    for (int kind = 1; kind <= 3; ++kind) {
        auto reader = newWavetableReader(kind);
        ASSERT_NE(reader, nullptr);
        ASSERT_NE(reader->set, nullptr);
        EXPECT_EQ(reader->set->recipe->kind, kind);
        EXPECT_EQ(reader->phase, 0.0);
        EXPECT_EQ(reader->tableIndex, 0);
    }
    // Kinds map to recipes by number: 1 triangle, 2 sawtooth, 3 square.
    EXPECT_STREQ(bandLimitedTableSet(1)->recipe->name, "triangle");
    EXPECT_STREQ(bandLimitedTableSet(2)->recipe->name, "sawtooth");
    EXPECT_STREQ(bandLimitedTableSet(3)->recipe->name, "square");
}

TEST_F(BandLimitedTablesTest, EachTableAddsOneHarmonic) {
    buildBandLimitedTables();
    const BandLimitedTableSet* saw = bandLimitedTableSet(2);
    const BandLimitedTableSet* square = bandLimitedTableSet(3);
    const BandLimitedTableSet* triangle = bandLimitedTableSet(1);
    const int length = BandLimitedTableSet::tableLength;
    const double twoPi = 2.0 * M_PI;
    // A stride of 97 samples checks points spread across the whole cycle instead of every sample.
    for (int j = 0; j < length; j += 97) {
        double x = twoPi * j / length;
        // Sawtooth table n sums harmonics 1 to n+1 at amplitude 1/(2k), so table 2 holds 0.5, 0.25
        // and 1/6.
        EXPECT_NEAR(saw->at(0, j), 0.5 * std::sin(x), 1e-9);
        EXPECT_NEAR(saw->at(2, j), 0.5 * std::sin(x) + 0.25 * std::sin(2 * x) + std::sin(3 * x) / 6.0, 1e-9);
        // Square harmonics are odd only, at 1/k. Table 1 would add the zero-weight second
        // harmonic, so it equals table 0, and table 2 adds sin 3x / 3.
        EXPECT_EQ(square->at(1, j), square->at(0, j));  // even harmonics are absent
        EXPECT_NEAR(square->at(2, j), std::sin(x) + std::sin(3 * x) / 3.0, 1e-9);
        // Triangle uses odd cosines at 1/k², so table 2 is cos x + cos 3x / 9.
        EXPECT_NEAR(triangle->at(2, j), std::cos(x) + std::cos(3 * x) / 9.0, 1e-9);  // cosine phase
    }
    // The last square table approaches pi/4 on its plateau.
    EXPECT_NEAR(square->at(BandLimitedTableSet::tableCount - 1, length / 4), M_PI / 4.0, 0.01);
    // At three quarters of the cycle the square sits on its negative plateau. The 0.01 tolerance
    // allows for the ripple of a finite harmonic sum.
    EXPECT_NEAR(square->at(BandLimitedTableSet::tableCount - 1, 3 * length / 4), -M_PI / 4.0, 0.01);
}

TEST_F(BandLimitedTablesTest, BuildsOnceAndRebuildsAfterFree) {
    buildBandLimitedTables();
    const BandLimitedTableSet* first = bandLimitedTableSet(2);
    // A second build keeps the same set pointers. Only freeTables clears them, and a build after
    // it makes them again.
    buildBandLimitedTables();
    EXPECT_EQ(bandLimitedTableSet(2), first);
    StaticDSP::freeTables();
    EXPECT_EQ(bandLimitedTableSet(2), nullptr);
    buildBandLimitedTables();
    EXPECT_NE(bandLimitedTableSet(2), nullptr);
}

}  // namespace
}  // namespace sarnox
