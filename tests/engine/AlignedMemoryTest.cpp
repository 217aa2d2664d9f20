// Tests of the aligned one-, two- and three-level buffers.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "engine/AlignedMemory.h"

namespace sarnox {
namespace {

// Tests check that single, two-level and three-level aligned buffers come back 16-byte aligned and
// zeroed, that two-level rows share one contiguous block, that three-level rows are separate
// blocks, and that zero or overflowing sizes return null.
bool aligned16(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 16 == 0; }

TEST(AlignedMemoryTest, FloatsAndComplexValuesAreAlignedAndZeroed) {
    float* floats = allocAlignedFloats(7);
    ASSERT_NE(floats, nullptr);
    EXPECT_TRUE(aligned16(floats));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(floats[i], 0.0f);
    freeAligned(floats);
    ComplexSample* complex = allocAlignedComplex(5);
    ASSERT_NE(complex, nullptr);
    EXPECT_TRUE(aligned16(complex));
    // A complex sample is two floats and nothing more.
    EXPECT_EQ(sizeof(ComplexSample), 8u);
    EXPECT_EQ(complex[4], ComplexSample(0.0f, 0.0f));
    freeAligned(complex);
    // Freeing null must be accepted.
    freeAligned(nullptr);
}

TEST(AlignedMemoryTest, TwoLevelArrayRowsShareOneBlock) {
    float** rows = allocAligned2D(3, 5);
    ASSERT_NE(rows, nullptr);
    // Only row 0 is checked, since 5 floats are 20 bytes and row 1 starts off the 16-byte grid.
    EXPECT_TRUE(aligned16(rows[0]));
    EXPECT_EQ(rows[1], rows[0] + 5);
    EXPECT_EQ(rows[2], rows[0] + 10);
    rows[2][4] = 1.0f;  // the last float of the block
    EXPECT_EQ(rows[0][0], 0.0f);
    freeAligned2D(rows);

    // 8 floats are 32 bytes, so in this block every row lands on a 16-byte boundary.
    float** quads = allocAligned2D(4, 8);
    ASSERT_NE(quads, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(aligned16(quads[i]));
    freeAligned2D(quads);

    ComplexSample** complexRows = allocAlignedComplex2D(2, 3);
    ASSERT_NE(complexRows, nullptr);
    EXPECT_EQ(complexRows[1], complexRows[0] + 3);
    freeAligned2D(complexRows);
}

TEST(AlignedMemoryTest, ThreeLevelArrayRowsAreSeparateBlocks) {
    float*** frames = allocAligned3D(2, 3, 10);
    ASSERT_NE(frames, nullptr);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(aligned16(frames[c][i]));
            // Frame 1, row 2 receives 1 x 3 + 2 = 5, which shows that each row has its own
            // storage.
            frames[c][i][9] = static_cast<float>(c * 3 + i);
        }
    }
    EXPECT_EQ(frames[1][2][9], 5.0f);
    EXPECT_EQ(frames[1][2][0], 0.0f);
    // Freeing takes the outer two sizes to walk and release each row.
    freeAligned3D(frames, 2, 3);
    freeAligned3D(nullptr, 2, 3);
}

TEST(AlignedMemoryTest, EmptyAndOverflowingSizesGiveNull) {
    // Half the size_t range times sizeof(float) overflows, so an allocation must fail rather than
    // wrap around to a small block.
    const std::size_t huge = std::numeric_limits<std::size_t>::max() / 2;
    EXPECT_EQ(allocAlignedFloats(0), nullptr);
    EXPECT_EQ(allocAlignedFloats(huge), nullptr);
    EXPECT_EQ(allocAlignedComplex(huge), nullptr);
    EXPECT_EQ(allocAligned2D(0, 5), nullptr);
    EXPECT_EQ(allocAligned2D(5, 0), nullptr);
    EXPECT_EQ(allocAligned2D(huge, 4), nullptr);
    EXPECT_EQ(allocAlignedComplex2D(4, huge), nullptr);
    EXPECT_EQ(allocAligned3D(0, 1, 1), nullptr);
    EXPECT_EQ(allocAligned3D(1, 1, 0), nullptr);
    EXPECT_EQ(allocAligned3D(2, 2, huge), nullptr);
}

}  // namespace
}  // namespace sarnox
