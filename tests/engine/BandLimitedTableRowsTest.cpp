// Tests that the band-limited tables hold exactly the sums of a plain harmonic-by-harmonic build.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BandLimitedTables.h"
#include "engine/StaticDSP.h"

namespace sarnox {
namespace {

// These tests rebuild each band-limited table set in plain double arithmetic and compare every
// built table byte for byte with that result. They also check that a table whose harmonic is
// absent shares the previous table's storage, and that freeing and rebuilding the tables gives
// identical values. The fixture reinitialises StaticDSP before each test and frees its tables
// after.
class BandLimitedTableRowsTest : public testing::Test {
protected:
    void SetUp() override { StaticDSP::reinitializeForTests(44100, 256, 512, 2); }
    void TearDown() override { StaticDSP::freeTables(); }
};

// The plain build: a zeroed table, then each table a copy of the one before
// with its harmonic added by rotating a (sin, cos) pair.
std::vector<std::vector<double>> plainTables(const HarmonicRecipe& recipe) {
    const int count = BandLimitedTableSet::tableCount;
    const int length = BandLimitedTableSet::tableLength;
    const double twoPi = StaticDSP::twoPi;
    std::vector<std::vector<double>> tables;
    std::vector<double> row(length, 0.0);
    for (int t = 0; t < count; ++t) {
        // Table t can add only harmonic t + 1 to the sum it carries over from table t - 1.
        const int a = t + 1;
        // A harmonic is present only up to harmonicCount and on the step grid: with a step of 2,
        // only 1, 3, 5 and so on are present.
        const bool present = a <= recipe.harmonicCount && (a - 1) % recipe.harmonicStep == 0;
        const double amplitude = present ? recipe.amplitude(a) : 0.0;
        // Only the fractional part of x counts as a turn, so x = 1.25 starts the harmonic a
        // quarter turn in.
        const double x = recipe.phaseStart + t * recipe.phaseStep;
        const double phase = twoPi * (x - std::floor(x));
        if (amplitude != 0.0) {
            // Harmonic a completes a cycles over the table's length.
            const double step = a * twoPi / length;
            double s = std::sin(phase), c = std::cos(phase);
            const double stepSin = std::sin(step), stepCos = std::cos(step);
            for (int j = 0; j < length; ++j) {
                row[j] += amplitude * s;
                // This is the sine addition rule; the temporary keeps the old s, which the cosine
                // update still needs.
                const double nextS = s * stepCos + c * stepSin;
                c = c * stepCos - s * stepSin;
                s = nextS;
            }
        }
        // A copy of the running sum is stored, and later harmonics keep adding to the running row.
        tables.push_back(row);
    }
    return tables;
}

TEST_F(BandLimitedTableRowsTest, EveryTableEqualsThePlainBuildBitForBit) {
    buildBandLimitedTables();
    for (const HarmonicRecipe* recipe : {&triangleRecipe, &sawtoothRecipe, &squareRecipe}) {
        SCOPED_TRACE(recipe->name);
        const BandLimitedTableSet* set = bandLimitedTableSet(recipe->kind);
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->tables.size(), static_cast<std::size_t>(BandLimitedTableSet::tableCount));
        const std::vector<std::vector<double>> expected = plainTables(*recipe);
        int differing = 0;
        for (int t = 0; t < BandLimitedTableSet::tableCount; ++t) {
            // memcmp demands the same bits, so the built tables must add the same terms in the
            // same order as the plain build.
            if (std::memcmp(set->tables[t], expected[t].data(), expected[t].size() * sizeof(double)) != 0) ++differing;
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(BandLimitedTableRowsTest, TablesAddingNoHarmonicShareTheRowBefore) {
    buildBandLimitedTables();
    const BandLimitedTableSet* square = bandLimitedTableSet(3);
    const BandLimitedTableSet* triangle = bandLimitedTableSet(1);
    const BandLimitedTableSet* saw = bandLimitedTableSet(2);
    // Pointer equality means shared storage: the test expects square and triangle to reuse the
    // previous row whenever harmonic t + 1 is even, and sawtooth never to reuse it.
    for (int t = 1; t < BandLimitedTableSet::tableCount; ++t) {
        const bool even = (t + 1) % 2 == 0;
        EXPECT_EQ(square->tables[t] == square->tables[t - 1], even) << t;
        EXPECT_EQ(triangle->tables[t] == triangle->tables[t - 1], even) << t;
        EXPECT_NE(saw->tables[t], saw->tables[t - 1]) << t;
    }
    // Rebuilt after a free: the same values again.
    const double before = square->at(BandLimitedTableSet::tableCount - 1, 1000);
    StaticDSP::freeTables();
    buildBandLimitedTables();
    // The set is looked up again, because the old pointer belonged to the freed tables.
    EXPECT_EQ(bandLimitedTableSet(3)->at(BandLimitedTableSet::tableCount - 1, 1000), before);
}

}  // namespace
}  // namespace sarnox
