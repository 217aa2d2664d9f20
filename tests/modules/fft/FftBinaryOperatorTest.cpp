// Tests of the per-bin binary operators and breeders: each rule on hand-made frames, the operator change at the
// FFT hop, the random breed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "engine/Parameter.h"
#include "modules/fft/FrequencyBinaryOperator.h"
#include "modules/fft/FrequencyBreeder.h"
#include "modules/fft/MagBinaryOperator.h"
#include "modules/fft/MagnitudeBreeder.h"
#include "modules/fft/FftBinRig.h"

namespace sarnox {
namespace {

using test::F;
using test::Frame;
using test::M;
using test::SpectralBinRig;

// Both operator kinds are added to one graph. They share the operator choice list, in which the
// position of each symbol is the index that later tests pass as the operator. The listener count
// is read from the process-wide FFTSynch instance, so the expected 2 counts only these two
// modules.
TEST(SpectralBinaryOperator, BothKindsAreNamedWithTheOperatorChoice) {
    test::SpectralGraph spectral(256, 512, 2);
    FrequencyBinaryOperator& f = spectral.graph.add<FrequencyBinaryOperator>();
    MagBinaryOperator& m = spectral.graph.add<MagBinaryOperator>();
    EXPECT_EQ(f.getType(), "com.sarnox.FrequencyBinaryOperator");
    EXPECT_EQ(f.getNamePrefix(), "Frequency Binary Operator");
    EXPECT_EQ(m.getType(), "com.sarnox.MagBinaryOperator");
    EXPECT_EQ(m.getNamePrefix(), "Magnitude Binary Operator");
    EXPECT_EQ(f.getChannelCounts().frequencyIn, 2u);
    EXPECT_EQ(f.getChannelCounts().frequencyOut, 1u);
    EXPECT_EQ(m.getChannelCounts().magnitudeIn, 2u);
    EXPECT_EQ(m.getChannelCounts().magnitudeOut, 1u);
    Parameter* op = m.getParameter(SpectralBinaryOperator::OperatorParameter);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->getName(), "Operator");
    EXPECT_EQ(op->getChoices(), (std::vector<std::string>{"+", "-", "*", "/", "MAX", "MIN"}));
    EXPECT_EQ(FFTSynch::instance().listenerCount(), 2u);
}

TEST(SpectralBinaryOperator, EachOperatorCombinesTheBinsOfBothInputs) {
    // Bins 0..5: A and B; the division guard holds |B| <= 5e-10, bounds included.
    const Frame a = {300.0f, 0.2f, 7.0f, 7.0f, 7.0f, 8.0f};
    const Frame b = {200.0f, 0.5f, 0.0f, 4e-10f, -5e-10f, 6e-10f};
    // Each case pairs an operator index, in the order of the choice list, with the six expected
    // output bins. Bin 1 under "-" is written as an expression so that its float rounding matches
    // the module's.
    const struct {
        int op;
        Frame expected;
    } cases[] = {
        {0, {500.0f, 0.7f, 7.0f, 7.0f, 7.0f, 8.0f}},
        {1, {100.0f, 0.2f - 0.5f, 7.0f, 7.0f, 7.0f, 8.0f}},
        {2, {60000.0f, 0.1f, 0.0f, 7.0f * 4e-10f, 7.0f * -5e-10f, 8.0f * 6e-10f}},
        {3, {1.5f, 0.4f, 1.0f, 1.0f, 1.0f, 8.0f / 6e-10f}},
        {4, {300.0f, 0.5f, 7.0f, 7.0f, 7.0f, 8.0f}},         // "MAX": the larger
        {5, {200.0f, 0.2f, 0.0f, 4e-10f, -5e-10f, 6e-10f}},  // "MIN": the smaller
    };
    // One hop clock at a time: each rig makes its own.
    const auto run = [&](auto& rig, ChannelType kind, int op) {
        // Both sources are filled before the operator is set. Then the next pulled block already
        // combines known frames with the installed rule.
        test::fill(rig.a, kind, a);
        test::fill(rig.b, kind, b);
        rig.set(SpectralBinaryOperator::OperatorParameter, static_cast<float>(op));
        rig.spectral.endBlock();  // the hop installs the operator
        // With block 256, FFT 512 and overlap 2 the hop equals the block. So the block ended above
        // is a hop, and the frame returned here comes from the following block.
        return rig.step(kind);
    };
    // Each case builds a fresh rig of each kind in its own scope. The first rig is therefore gone
    // before the second one starts its hop clock.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        Frame outF, outM;
        {
            SpectralBinRig<FrequencyBinaryOperator> rig;
            outF = run(rig, F, c.op);
        }
        {
            SpectralBinRig<MagBinaryOperator> rig;
            outM = run(rig, M, c.op);
        }
        // Only the six hand-made bins are compared. `fill` sets the rest of each frame to zero.
        for (std::size_t k = 0; k < c.expected.size(); ++k) {
            EXPECT_FLOAT_EQ(outF[k], c.expected[k]) << "bin " << k;
            EXPECT_FLOAT_EQ(outM[k], c.expected[k]) << "bin " << k;
        }
    }
}

// Only bin 10 has a zero divisor, so only it reads 1.0. Its neighbours keep the true quotient: 3 /
// 2 = 1.5 and 9 / 4 = 2.25.
TEST(SpectralBinaryOperator, DivisionGuardsEveryBinOnItsOwn) {
    SpectralBinRig<FrequencyBinaryOperator> rig;
    Frame a(rig.length(), 3.0f), b(rig.length(), 2.0f);
    b[10] = 0.0f;
    a[11] = 9.0f;
    b[11] = 4.0f;
    test::fill(rig.a, F, a);
    test::fill(rig.b, F, b);
    rig.set(SpectralBinaryOperator::OperatorParameter, 3.0f);
    rig.spectral.endBlock();
    // With these sizes there is one frame per block, so this loop checks a single frame.
    for (const Frame& out : rig.out(F)) {
        EXPECT_EQ(out[9], 1.5f);
        EXPECT_EQ(out[10], 1.0f);
        EXPECT_EQ(out[11], 2.25f);
    }
}

// Operator 0 ("+") gives 2 + 3 = 5 until the pending "*" is installed. After that the output is 2
// * 3 = 6. The first three steps plus the one at the hop make the four blocks of one 256-sample
// hop.
TEST(SpectralBinaryOperator, ANewOperatorWaitsForTheNextHop) {
    // Block 64, FFT 512, overlap 2: a hop every fourth block.
    SpectralBinRig<MagBinaryOperator> rig(64, 512, 2);
    test::fill(rig.a, M, Frame(rig.length(), 2.0f));
    test::fill(rig.b, M, Frame(rig.length(), 3.0f));
    EXPECT_EQ(rig.step(M)[5], 5.0f);
    rig.set(SpectralBinaryOperator::OperatorParameter, 2.0f);
    EXPECT_EQ(rig.module.getPendingOperator(), 2);
    EXPECT_EQ(rig.module.getCurrentOperator(), 0);
    EXPECT_EQ(rig.step(M)[5], 5.0f);
    EXPECT_EQ(rig.step(M)[5], 5.0f);
    EXPECT_EQ(rig.step(M)[5], 5.0f);  // this block ends with the hop
    EXPECT_EQ(rig.module.getCurrentOperator(), 2);
    EXPECT_EQ(rig.step(M)[5], 6.0f);
}

// The operator is stored before the module joins the graph. Adoption installs it as both current
// and pending without waiting for a hop. Later changes only move the pending index: 9 is held to 5
// and -3 to 0. The current operator stays 4 because no block has run.
TEST(SpectralBinaryOperator, InitAppliesTheStoredOperatorAtOnceAndIndicesAreClamped) {
    test::SpectralGraph spectral(256, 512, 2);
    auto made = std::make_unique<MagBinaryOperator>();
    made->setParameterFloat(SpectralBinaryOperator::OperatorParameter, 4.0f);
    auto& loaded = static_cast<MagBinaryOperator&>(spectral.graph.adopt(std::move(made)));
    EXPECT_EQ(loaded.getCurrentOperator(), 4);
    EXPECT_EQ(loaded.getPendingOperator(), 4);

    test::setAndNotify(loaded, SpectralBinaryOperator::OperatorParameter, 9.0f);
    EXPECT_EQ(loaded.getPendingOperator(), 5);
    test::setAndNotify(loaded, SpectralBinaryOperator::OperatorParameter, -3.0f);
    EXPECT_EQ(loaded.getPendingOperator(), 0);
    EXPECT_EQ(loaded.getCurrentOperator(), 4);
}

TEST(SpectralBreeder, BothKindsAreNamedWithTheirParameters) {
    test::SpectralGraph spectral(256, 512, 2);
    FrequencyBreeder& f = spectral.graph.add<FrequencyBreeder>();
    MagnitudeBreeder& m = spectral.graph.add<MagnitudeBreeder>();
    EXPECT_EQ(f.getType(), "com.sarnox.FrequencyBreeder");
    EXPECT_EQ(f.getNamePrefix(), "Frequency Breeder");
    EXPECT_EQ(m.getType(), "com.sarnox.MagnitudeBreeder");
    EXPECT_EQ(m.getNamePrefix(), "Magnitude Breeder");
    EXPECT_EQ(m.getParameter(SpectralBreeder::BreedRatioParameter)->getName(), "Breed Ratio");
    EXPECT_EQ(m.getParameter(SpectralBreeder::CrazyGeneticsParameter)->getName(), "Crazy Genetics");
    // By default the breeder weighs A and B equally and draws no random weights.
    EXPECT_EQ(m.getWeightA(), 0.5f);
    EXPECT_FALSE(m.isRandom());
    EXPECT_EQ(FFTSynch::instance().listenerCount(), 0u);  // breeders work on every block, not on hops
}

// Unlike the operators, a breed ratio set just before a step already shapes that block's frame.
// For example, bin 4 gives 0.25 * 104 + 0.75 * 80 = 86.
TEST(SpectralBreeder, AFixedRatioWeighsBothInputs) {
    // 258 values fill a whole frame for FFT 512 (512 / 2 + 2).
    const Frame a = test::frameOf(258, [](int k) { return 100.0 + k; });
    const Frame b = test::frameOf(258, [](int k) { return 20.0 * k; });
    const auto run = [&](auto& rig, ChannelType kind) {
        test::fill(rig.a, kind, a);
        test::fill(rig.b, kind, b);
        rig.set(SpectralBreeder::BreedRatioParameter, 0.25f);
        return rig.step(kind);
    };
    Frame outF, outM;
    {
        SpectralBinRig<FrequencyBreeder> rig;
        outF = run(rig, F);
    }
    {
        SpectralBinRig<MagnitudeBreeder> rig;
        outM = run(rig, M);
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_FLOAT_EQ(outF[k], 0.25f * a[k] + 0.75f * b[k]);
        EXPECT_FLOAT_EQ(outM[k], 0.25f * a[k] + 0.75f * b[k]);
    }
}

/// Two blocks of a random magnitude breeder with A = 1 and B = 0 (two frames per block).
std::vector<std::vector<Frame>> randomBlocks() {
    // Overlap 4 makes a 128-sample hop, so there are two frames per 256-sample block. With A = 1
    // and B = 0, each output bin equals the weight given to A in that bin.
    SpectralBinRig<MagnitudeBreeder> rig(256, 512, 4);
    test::fill(rig.a, M, Frame(rig.length(), 1.0f));
    test::fill(rig.b, M, Frame(rig.length(), 0.0f));
    // The flag is boolean, so it is set and notified directly rather than through the rig's float
    // `set`.
    rig.module.setParameterBool(SpectralBreeder::CrazyGeneticsParameter, true);
    rig.module.notifyParameterChanged(SpectralBreeder::CrazyGeneticsParameter);
    EXPECT_TRUE(rig.module.isRandom());
    std::vector<std::vector<Frame>> blocks;
    // The first block is pulled and ended. The second is pulled but not ended, since the rig is
    // destroyed on return.
    blocks.push_back(rig.out(M));
    rig.spectral.endBlock();
    blocks.push_back(rig.out(M));
    return blocks;
}

TEST(SpectralBreeder, CrazyGeneticsDrawsAWeightForEveryBinAndBlock) {
    const auto blocks = randomBlocks();
    const std::vector<Frame>& first = blocks[0];
    ASSERT_EQ(first.size(), 2u);
    std::set<float> distinct;
    for (const Frame& frame : first)
        for (float y : frame) {
            ASSERT_GE(y, 0.0f);
            ASSERT_LE(y, 1.0f);
            distinct.insert(y);
        }
    // Two frames of 258 bins give 516 draws, so more than 100 distinct values shows the weights
    // are not shared across bins.
    EXPECT_GT(distinct.size(), 100u);
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[0], blocks[1][0]);
    // The vectors are compared float by float. Any difference between the draws of two fresh rigs
    // fails this check.
    EXPECT_EQ(randomBlocks(), blocks);  // the same block times draw the same weights
}

// The two inputs cross at bin 50, where 50 * 50 = 3000 - 10 * 50 = 2500. There the output is
// pinned to 2500. The 1e-3 slack allows for float rounding of the weighted sum.
TEST(SpectralBreeder, RandomOutputsLieBetweenTheirInputs) {
    SpectralBinRig<FrequencyBreeder> rig;
    const Frame a = test::frameOf(rig.length(), [](int k) { return 50.0 * k; });
    const Frame b = test::frameOf(rig.length(), [](int k) { return 3000.0 - 10.0 * k; });
    test::fill(rig.a, F, a);
    test::fill(rig.b, F, b);
    rig.module.setParameterBool(SpectralBreeder::CrazyGeneticsParameter, true);
    rig.module.notifyParameterChanged(SpectralBreeder::CrazyGeneticsParameter);
    const Frame out = rig.step(F);
    for (int k = 0; k < rig.length(); ++k) {
        EXPECT_GE(out[k], std::min(a[k], b[k]) - 1e-3f) << k;
        EXPECT_LE(out[k], std::max(a[k], b[k]) + 1e-3f) << k;
    }
}

}  // namespace
}  // namespace sarnox
