// Tests of the spectral gates: bounds in either order, the glide of a changed bound across a block, the first block.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Parameter.h"
#include "modules/fft/FrequencyGate.h"
#include "modules/fft/MagnitudeGate.h"
#include "modules/fft/FftBinRig.h"

namespace sarnox {
namespace {

using test::F;
using test::Frame;
using test::M;

// The value starts as NaN, so if getFloat leaves it unwritten, every EXPECT_EQ against it fails,
// because NaN compares equal to nothing.
float valueOf(Parameter* parameter) {
    float value = NAN;
    parameter->getFloat(value);
    return value;
}

TEST(SpectralGate, BothKindsAreNamedWithTheirBounds) {
    // At the fourth argument's 48000, the frequency gate's upper bound defaults to and tops out at
    // half of it, 24000 Hz, as checked below.
    test::SpectralGraph spectral(256, 512, 2, 48000);
    FrequencyGate& f = spectral.graph.add<FrequencyGate>();
    MagnitudeGate& m = spectral.graph.add<MagnitudeGate>();
    EXPECT_EQ(f.getType(), "com.sarnox.FrequencyGate");
    EXPECT_EQ(f.getNamePrefix(), "Frequency Gate");
    EXPECT_EQ(m.getType(), "com.sarnox.MagnitudeGate");
    EXPECT_EQ(m.getNamePrefix(), "Magnitude Gate");
    Parameter* b1 = f.getParameter(SpectralGate::Bound1Parameter);
    Parameter* b2 = f.getParameter(SpectralGate::Bound2Parameter);
    EXPECT_EQ(b1->getName(), "Bound 1");
    EXPECT_EQ(b2->getName(), "Bound 2");
    EXPECT_EQ(b2->getUnit(), "Hz");
    EXPECT_EQ(valueOf(b1), 0.0f);
    EXPECT_EQ(valueOf(b2), 24000.0f);
    EXPECT_EQ(b2->getMax(), 24000.0f);
    EXPECT_EQ(valueOf(m.getParameter(SpectralGate::Bound2Parameter)), 1.0f);
    EXPECT_EQ(m.getParameter(SpectralGate::Bound2Parameter)->getMax(), 1.0f);
    // The gliding bounds start at 0 and 0 and reach the parameter values only after a step has
    // run, so both read 0 here.
    EXPECT_EQ(m.getCurrentBound1(), 0.0f);
    EXPECT_EQ(m.getCurrentBound2(), 0.0f);
}

TEST(SpectralGate, ValuesBetweenTheBoundsPassInEitherOrder) {
    test::SpectralBinRig<FrequencyGate> rig;
    rig.set(SpectralGate::Bound1Parameter, 200.0f);
    rig.set(SpectralGate::Bound2Parameter, 100.0f);
    // The first step glides from 0 and 0 towards 200 and 100. Only the step after it sees settled
    // bounds, so the values are filled in afterwards.
    rig.step(F);  // settles the bounds
    test::fill(rig.a, F, {150.0f, 250.0f, 100.0f, 200.0f, 99.9f, NAN, 0.0f});
    const Frame out = rig.step(F);
    // The bounds were given high first, yet 150 still passes: the gate takes the range [100, 200]
    // whichever bound is larger. 250 above it and 99.9 below it give 0.
    EXPECT_EQ(out[0], 150.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 100.0f);  // bounds included
    EXPECT_EQ(out[3], 200.0f);
    EXPECT_EQ(out[4], 0.0f);
    EXPECT_EQ(out[5], 0.0f);  // NaN gives 0
    // A zero input gives zero whether it passes or not, so this only shows that nothing else leaks
    // into the bin.
    EXPECT_EQ(out[6], 0.0f);
}

TEST(SpectralGate, AChangedBoundGlidesAcrossTheNextFrame) {
    test::SpectralBinRig<MagnitudeGate> rig;
    rig.step(M);  // from 0, 0 to the defaults 0, 1
    test::fill(rig.a, M, Frame(rig.length(), 0.75f));
    // With bounds 0 and 1, every value of 0.75 passes.
    EXPECT_EQ(rig.step(M), Frame(rig.length(), 0.75f));

    rig.set(SpectralGate::Bound2Parameter, 0.5f);
    const Frame out = rig.step(M);
    // The upper bound falls value by value from 1 to 0.5: 0.75 passes over the first half only.
    for (int j = 0; j < rig.length(); ++j) {
        // The upper bound at bin j is 1 - 0.5·j/length, which crosses 0.75 at j = length/2. Bins
        // within 0.001 of that point are not checked, because rounding there may go either way.
        const double bound = 1.0 - 0.5 * j / rig.length();
        if (bound > 0.751) EXPECT_EQ(out[j], 0.75f) << j;
        if (bound < 0.749) EXPECT_EQ(out[j], 0.0f) << j;
    }
    EXPECT_EQ(rig.module.getCurrentBound2(), 0.5f);
    // Once the bound has settled at 0.5, every 0.75 value is dropped.
    EXPECT_EQ(rig.step(M), Frame(rig.length(), 0.0f));
}

TEST(SpectralGate, ANewGateOpensOverItsFirstBlock) {
    test::SpectralBinRig<FrequencyGate> rig;
    test::fill(rig.a, F, Frame(rig.length(), 11025.0f));
    // On the first block the upper bound rises from 0 across the frame. Early bins still have a
    // bound below 11025 and give 0, while a later bin passes.
    const Frame first = rig.step(F);
    EXPECT_EQ(first[0], 0.0f);
    EXPECT_EQ(first[100], 0.0f);
    EXPECT_EQ(first[200], 11025.0f);
    EXPECT_EQ(rig.step(F), Frame(rig.length(), 11025.0f));
    test::fill(rig.a, F, {0.0f, 22050.0f, 1.0f});
    const Frame edges = rig.step(F);
    // 22050 passes, so the settled upper bound is at least 22050. 1.0 passes, so the lower bound
    // is at 0.
    EXPECT_EQ(edges[1], 22050.0f);
    EXPECT_EQ(edges[2], 1.0f);
}

TEST(SpectralGate, WithSeveralFramesABlockGlidesOnceAndLandsOnTheBounds) {
    // Four frames per block: the glide spans the whole block and never passes the new bound.
    test::SpectralBinRig<MagnitudeGate> rig(256, 512, 8);
    rig.step(M);
    rig.set(SpectralGate::Bound2Parameter, 0.5f);
    test::fill(rig.a, M, Frame(rig.length(), 0.4f));
    // 0.4 lies below both the old bound 1 and the new bound 0.5, so every frame passing shows the
    // glide never dips under 0.5.
    for (const Frame& frame : rig.out(M)) EXPECT_EQ(frame, Frame(rig.length(), 0.4f));
    EXPECT_EQ(rig.module.getCurrentBound2(), 0.5f);
    rig.spectral.endBlock();

    test::fill(rig.a, M, Frame(rig.length(), 0.75f));
    rig.set(SpectralGate::Bound2Parameter, 1.0f);
    // The bound glides from 0.5 to 1 across the four frames. Frame 1 starts near 0.625, which
    // still drops 0.75. Frame 2 starts at 0.75, so its bin 10 is just past the crossing.
    const std::vector<Frame> rising = rig.out(M);
    EXPECT_EQ(rising[0][0], 0.0f);  // the bound starts at 0.5
    EXPECT_EQ(rising[1][0], 0.0f);  // and reaches 0.75 halfway through the block
    EXPECT_EQ(rising[2][10], 0.75f);
    EXPECT_EQ(rising[3][257], 0.75f);
}

}  // namespace
}  // namespace sarnox
