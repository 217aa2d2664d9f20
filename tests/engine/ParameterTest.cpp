// Values, curves, user ranges, texts and choices of a parameter.
#include <climits>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/Parameter.h"
#include "tests/engine/ParameterTestSources.h"

namespace sarnox {
namespace {

using test::TestSource;
using test::textOf;
using test::valueOf;

// Used to check how non-finite values are converted, printed and treated as truth values.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Builds a real parameter with no owner, id 0, no unit and a step of 0. Precision defaults to
// three decimals.
Parameter makeReal(float value, float min, float max, ParameterCurve curve, std::uint16_t precision = 3) {
    return Parameter(nullptr, 0, "p", value, ParameterWidget::Slider, true, "", precision, min, max, 0.0f, curve);
}

struct CurveCase {
    ParameterCurve curve;
    float userMin, userMax;
    double position;
    float value;
};

// The cases trace each curve. Linear is min plus position times width, so 0.5 of 100 to 200 is
// 150, and it extrapolates past 0 and 1. Square uses position squared, so 0.25 of the width gives
// 125. Cube is position cubed and ignores the range. Frequency is 20 times 1024 to the power of
// position: 20, 640, 20480. The two gain curves are position cubed times their full-scale value.
TEST(ParameterTest, FromNormalizedFollowsEachCurve) {
    const CurveCase cases[] = {
        {ParameterCurve::Linear, 100, 200, 0.5, 150.0f},
        {ParameterCurve::Linear, 100, 200, 1.5, 250.0f},  // extrapolates
        {ParameterCurve::Linear, 100, 200, -0.5, 50.0f},
        {ParameterCurve::Square, 100, 200, 0.5, 125.0f},
        {ParameterCurve::Cube, 100, 200, 0.5, 0.125f},  // ignores the range
        {ParameterCurve::Cube, 0, 1, -2.0, -8.0f},
        {ParameterCurve::Frequency, 0, 1, 0.0, 20.0f},
        {ParameterCurve::Frequency, 0, 1, 0.5, 640.0f},
        {ParameterCurve::Frequency, 0, 1, 1.0, 20480.0f},
        {ParameterCurve::Gain10dB, 0, 1, 1.0, 3.1622777f},
        {ParameterCurve::Gain10dB, 0, 1, 0.5, static_cast<float>(0.125 * double(3.1622777f))},
        {ParameterCurve::Gain12dB, 0, 1, 1.0, 3.9810717f},
    };
    for (const CurveCase& c : cases) {
        // The parameter starts at its user minimum, and the check after the call shows
        // fromNormalized only writes to out.
        Parameter p = makeReal(c.userMin, c.userMin, c.userMax, c.curve);
        float out = -1.0f;
        ASSERT_TRUE(p.fromNormalized(c.position, out));
        EXPECT_FLOAT_EQ(out, c.value) << "curve " << int(c.curve) << " at " << c.position;
        EXPECT_EQ(valueOf(p), c.userMin) << "fromNormalized changes nothing";
    }
}

// Mapping a position to a value, storing it and mapping it back must return the same position
// within 1e-6. The cases include a cube position above 1.
TEST(ParameterTest, ToNormalizedInvertsEachCurve) {
    const CurveCase cases[] = {
        {ParameterCurve::Linear, 100, 200, 0.25, 0},  {ParameterCurve::Linear, -1, 1, 0.9, 0},
        {ParameterCurve::Square, 100, 200, 0.7, 0},   {ParameterCurve::Cube, 0, 1, 0.3, 0},
        {ParameterCurve::Cube, 0, 1, 2.5, 0},         {ParameterCurve::Frequency, 0, 1, 0.5, 0},
        {ParameterCurve::Frequency, 0, 1, 0.83, 0},   {ParameterCurve::Gain10dB, 0, 1, 0.68, 0},
        {ParameterCurve::Gain12dB, 0, 1, 0.42, 0},
    };
    for (const CurveCase& c : cases) {
        Parameter p = makeReal(0.0f, c.userMin, c.userMax, c.curve);
        float value;
        ASSERT_TRUE(p.fromNormalized(c.position, value));
        ASSERT_TRUE(p.setFloat(value));
        EXPECT_NEAR(p.toNormalized(), c.position, 1e-6) << "curve " << int(c.curve);
    }
}

// Negative values take the real cube root: -8 on Cube gives -2, and minus full scale on a gain
// curve gives -1.
TEST(ParameterTest, CubeCurvesTakeTheRealCubeRootOfNegativeValues) {
    EXPECT_NEAR(makeReal(-8.0f, 0, 1, ParameterCurve::Cube).toNormalized(), -2.0, 1e-6);
    EXPECT_NEAR(makeReal(-3.1622777f, 0, 1, ParameterCurve::Gain10dB).toNormalized(), -1.0, 1e-6);
    EXPECT_NEAR(makeReal(-3.9810717f, 0, 1, ParameterCurve::Gain12dB).toNormalized(), -1.0, 1e-6);
}

// -5 on 0 to 10 gives -0.5 and 15 gives 1.5; the position is never clamped.
TEST(ParameterTest, LinearPositionIsNotClampedToTheUserRange) {
    EXPECT_DOUBLE_EQ(makeReal(-5.0f, 0, 10, ParameterCurve::Linear).toNormalized(), -0.5);
    EXPECT_DOUBLE_EQ(makeReal(15.0f, 0, 10, ParameterCurve::Linear).toNormalized(), 1.5);
}

// A range of zero width returns position 0 instead of dividing by zero.
TEST(ParameterTest, ZeroWidthUserRangeGivesPositionZero) {
    // A choice with one entry: min = max = 0.
    EXPECT_EQ(makeReal(0.0f, 0, 0, ParameterCurve::Linear).toNormalized(), 0.0);
    EXPECT_EQ(makeReal(3.0f, 3, 3, ParameterCurve::Square).toNormalized(), 0.0);
}

// The frequency position comes from a logarithm, so 0 gives an infinite position and a negative
// value gives NaN.
TEST(ParameterTest, FrequencyOfZeroHasNoPosition) {
    EXPECT_TRUE(std::isinf(makeReal(0.0f, 0, 1, ParameterCurve::Frequency).toNormalized()));
    EXPECT_TRUE(std::isnan(makeReal(-1.0f, 0, 1, ParameterCurve::Frequency).toNormalized()));
}

// An out-of-range curve makes fromNormalized fail without writing to out, and toNormalized returns
// 0.
TEST(ParameterTest, UnknownCurveLeavesOutputAndGivesPositionZero) {
    Parameter p = makeReal(0.5f, 0, 1, static_cast<ParameterCurve>(9));
    float out = 42.0f;
    EXPECT_FALSE(p.fromNormalized(0.5, out));
    EXPECT_EQ(out, 42.0f);
    EXPECT_EQ(p.toNormalized(), 0.0);
}

// A text parameter always has position 0; a boolean has 1 when true and 0 when false.
TEST(ParameterTest, TextAndBooleanPositions) {
    Parameter text(nullptr, 0, "t", std::string("0.7"), ParameterWidget::TextBox, false, "", ParameterCurve::Linear);
    Parameter on(nullptr, 1, "b", true, ParameterWidget::Checkbox, true, ParameterCurve::Linear);
    Parameter off(nullptr, 2, "b", false, ParameterWidget::Checkbox, true, ParameterCurve::Linear);
    EXPECT_EQ(text.toNormalized(), 0.0);
    EXPECT_EQ(on.toNormalized(), 1.0);
    EXPECT_EQ(off.toNormalized(), 0.0);
}

// Text parameters are created non-exportable with a user range of 0 to 0. Real and boolean
// parameters start enabled, saveable and exportable. A boolean's unit is empty.
TEST(ParameterTest, ConstructorsSetFlagsAndRanges) {
    Parameter real(nullptr, 7, "Cutoff", 440.0f, ParameterWidget::Slider, true, "Hz", 2, 20, 20000, 1, ParameterCurve::Frequency);
    EXPECT_EQ(real.getName(), "Cutoff");
    EXPECT_EQ(real.getId(), 7);
    EXPECT_EQ(real.getType(), ParameterType::Real);
    EXPECT_TRUE(real.isEnabled());
    EXPECT_TRUE(real.isSaveable());
    EXPECT_TRUE(real.isExportable());
    EXPECT_EQ(real.getUserMin(), 20.0f);
    EXPECT_EQ(real.getUserMax(), 20000.0f);
    EXPECT_EQ(real.getUnit(), "Hz");

    Parameter text(nullptr, 1, "File", std::string("a.wav"), ParameterWidget::FileSelector, false, "", ParameterCurve::Linear);
    EXPECT_FALSE(text.isExportable());
    EXPECT_EQ(text.getUserMin(), 0.0f);
    EXPECT_EQ(text.getUserMax(), 0.0f);
    EXPECT_EQ(text.getType(), ParameterType::String);

    Parameter flag(nullptr, 2, "On", true, ParameterWidget::Checkbox, true, ParameterCurve::Linear);
    EXPECT_EQ(flag.getUnit(), "");
    EXPECT_TRUE(flag.isExportable());
}

// Real text is printed with the parameter's precision and a '.' separator: 0.126 becomes "0.13" at
// two decimals and "0" at none, and infinity prints as "inf".
TEST(ParameterTest, RealTextUsesThePrecisionInTheCLocale) {
    EXPECT_EQ(textOf(makeReal(0.126f, 0, 1, ParameterCurve::Linear, 2)), "0.13");
    EXPECT_EQ(textOf(makeReal(0.126f, 0, 1, ParameterCurve::Linear, 0)), "0");
    EXPECT_EQ(textOf(makeReal(-1.5f, -2, 1, ParameterCurve::Linear, 3)), "-1.500");
    EXPECT_EQ(textOf(makeReal(kInf, 0, 1, ParameterCurve::Linear)), "inf");
}

// 3.4e38 has a long integer part and 65535 decimals are asked for, yet the printed decimals stop
// at kMaxPrintedDecimals.
TEST(ParameterTest, HugePrecisionIsClampedWhenPrinting) {
    std::string text = textOf(makeReal(3.4e38f, 0, 1, ParameterCurve::Linear, 65535));
    std::string decimals = text.substr(text.find('.') + 1);
    EXPECT_EQ(int(decimals.size()), Parameter::kMaxPrintedDecimals);
}

// getInt rounds halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. NaN and infinities
// give 0, and values beyond int saturate at INT_MAX or INT_MIN.
TEST(ParameterTest, GetIntRoundsTiesToEvenAndMapsNonFiniteToZero) {
    const std::pair<float, int> cases[] = {
        {2.5f, 2},   {3.5f, 4},  {-2.5f, -2},   {-3.5f, -4},     {2.4999f, 2},        {-0.6f, -1},
        {kNaN, 0},   {kInf, 0},  {-kInf, 0},    {1e20f, INT_MAX}, {-1e20f, INT_MIN}, {0.5f, 0},
    };
    for (auto [value, expected] : cases) {
        int out = 99;
        ASSERT_TRUE(makeReal(value, 0, 1, ParameterCurve::Linear).getInt(out));
        EXPECT_EQ(out, expected) << value;
    }
}

// Text is parsed like the C library: leading blanks are skipped and trailing junk is ignored, so "
// 2.5abc" reads as 2.5, and text that is not a number reads as 0. setFloat writes six decimals. An
// integer too large for int saturates at INT_MAX.
TEST(ParameterTest, TextParameterConvertsLikeTheCLibrary) {
    Parameter p(nullptr, 0, "t", std::string(" 2.5abc"), ParameterWidget::TextBox, false, "", ParameterCurve::Linear);
    EXPECT_EQ(valueOf(p), 2.5f);
    int i = 0;
    ASSERT_TRUE(p.getInt(i));
    EXPECT_EQ(i, 2);
    ASSERT_TRUE(p.setString("no number"));
    EXPECT_EQ(valueOf(p), 0.0f);
    ASSERT_TRUE(p.setFloat(1.5f));
    EXPECT_EQ(textOf(p), "1.500000");
    ASSERT_TRUE(p.setInt(-42));
    EXPECT_EQ(textOf(p), "-42");
    ASSERT_TRUE(p.setString("99999999999999"));
    ASSERT_TRUE(p.getInt(i));
    EXPECT_EQ(i, INT_MAX);
}

// Only the exact texts "0" and "false" are false. The empty string, "no" and "False" are all true.
TEST(ParameterTest, TruthOfTexts) {
    const std::pair<const char*, bool> cases[] = {{"", true}, {"no", true}, {"1", true}, {"0", false}, {"false", false}, {"False", true}};
    for (auto [text, expected] : cases) {
        Parameter p(nullptr, 0, "t", std::string(text), ParameterWidget::TextBox, false, "", ParameterCurve::Linear);
        bool out = !expected;
        ASSERT_TRUE(p.getBool(out));
        EXPECT_EQ(out, expected) << '"' << text << '"';
    }
}

// A text set from a boolean reads back as the same truth and as 1 or 0.
TEST(ParameterTest, SetBoolOnTextReadsBackAsTheSameTruthAndNumber) {
    Parameter p(nullptr, 0, "t", std::string("x"), ParameterWidget::TextBox, false, "", ParameterCurve::Linear);
    for (bool value : {true, false}) {
        ASSERT_TRUE(p.setBool(value));
        bool truth = !value;
        ASSERT_TRUE(p.getBool(truth));
        EXPECT_EQ(truth, value);
        EXPECT_EQ(valueOf(p), value ? 1.0f : 0.0f);
    }
}

// A real is true unless it is zero, so NaN counts as true. Its setters convert their input and
// store it without clamping to the range.
TEST(ParameterTest, RealTruthAndNumbers) {
    Parameter p = makeReal(kNaN, 0, 1, ParameterCurve::Linear);
    bool truth = false;
    ASSERT_TRUE(p.getBool(truth));
    EXPECT_TRUE(truth) << "NaN counts as true";
    ASSERT_TRUE(p.setBool(false));
    EXPECT_EQ(valueOf(p), 0.0f);
    ASSERT_TRUE(p.setString("12.25"));
    EXPECT_EQ(valueOf(p), 12.25f);
    ASSERT_TRUE(p.setInt(7));
    EXPECT_EQ(valueOf(p), 7.0f);
    ASSERT_TRUE(p.setFloat(123.0f));
    EXPECT_EQ(valueOf(p), 123.0f) << "no clamping";
}

// A boolean accepts only exact texts; "yes" and "FALSE" are refused and leave the value as it was.
// Any float that is not zero, NaN included, sets it true.
TEST(ParameterTest, BooleanTakesOnlyExactTexts) {
    Parameter p(nullptr, 0, "b", false, ParameterWidget::Checkbox, true, ParameterCurve::Linear);
    EXPECT_FALSE(p.setString("yes"));
    EXPECT_EQ(textOf(p), "0");
    EXPECT_TRUE(p.setString("1"));
    EXPECT_EQ(textOf(p), "1");
    EXPECT_FALSE(p.setString("FALSE"));
    EXPECT_EQ(textOf(p), "1");
    EXPECT_TRUE(p.setString("false"));
    EXPECT_EQ(textOf(p), "0");
    EXPECT_TRUE(p.setFloat(kNaN));
    EXPECT_EQ(textOf(p), "1");
    EXPECT_TRUE(p.setInt(0));
    EXPECT_EQ(valueOf(p), 0.0f);
}

// A parameter whose type is outside the known ones refuses every getter and setter and leaves the
// caller's outputs untouched.
TEST(ParameterTest, UnknownTypeRefusesEveryAccessor) {
    struct OddType : Parameter {
        OddType() : Parameter(nullptr, 0, "x", 1.0f, ParameterWidget::Slider, true, "", 0, 0, 1, 0, ParameterCurve::Linear) {
            changeType(static_cast<ParameterType>(5));
        }
    } p;
    bool b = true;
    std::string s = "keep";
    float f = 3.0f;
    int i = 4;
    EXPECT_FALSE(p.getBool(b));
    EXPECT_FALSE(p.getString(s));
    EXPECT_FALSE(p.getFloat(f));
    EXPECT_FALSE(p.getInt(i));
    EXPECT_FALSE(p.setFloat(1.0f));
    EXPECT_FALSE(p.setString("1"));
    EXPECT_EQ(s, "keep");
    EXPECT_EQ(f, 3.0f);
}

// The user minimum must be at least min and below the user maximum. The user maximum must be at
// most max and above the user minimum. Either bound may equal its limit.
TEST(ParameterTest, UserRangeRefusals) {
    Parameter p = makeReal(5.0f, 0, 10, ParameterCurve::Linear);
    ASSERT_TRUE(p.setUserMax(8.0f));
    EXPECT_FALSE(p.setUserMin(8.0f)) << "equal to the user maximum";
    EXPECT_FALSE(p.setUserMin(-1.0f)) << "below min";
    EXPECT_FALSE(p.setUserMax(11.0f)) << "above max";
    EXPECT_FALSE(p.setUserMax(0.0f)) << "not above min";
    EXPECT_TRUE(p.setUserMax(10.0f)) << "equal to max";
    EXPECT_TRUE(p.setUserMin(0.0f)) << "equal to min";
    EXPECT_EQ(p.getUserMin(), 0.0f);
    EXPECT_EQ(p.getUserMax(), 10.0f);
}

// When the user range moves past the value, the value keeps its old position inside the new range.
// 2 sits at 0.2 of 0 to 10, so with a minimum of 4 it becomes 4 + 0.2 × 6 = 5.2. A value still
// inside the range stays where it is.
TEST(ParameterTest, MovingTheUserRangePastTheValueKeepsItsPosition) {
    Parameter p = makeReal(2.0f, 0, 10, ParameterCurve::Linear);
    ASSERT_TRUE(p.setUserMin(4.0f));  // position 0.2 of 4..10
    EXPECT_FLOAT_EQ(valueOf(p), 5.2f);
    ASSERT_TRUE(p.setUserMin(5.0f));  // below the value: stays
    EXPECT_FLOAT_EQ(valueOf(p), 5.2f);

    Parameter q = makeReal(8.0f, 0, 10, ParameterCurve::Linear);
    // 8 sits at 0.8 of 0 to 10, which on 0 to 5 is 4.
    ASSERT_TRUE(q.setUserMax(5.0f));  // position 0.8 of 0..5
    EXPECT_FLOAT_EQ(valueOf(q), 4.0f);

    Parameter cube = makeReal(0.5f, 0, 10, ParameterCurve::Cube);
    ASSERT_TRUE(cube.setUserMin(1.0f));
    EXPECT_NEAR(valueOf(cube), 0.5f, 1e-6) << "curves that ignore the range keep the value";
}

// setChoices appends to the list and leaves max alone. addChoice accepts a duplicate and raises
// max from 1 to 2. removeChoice removes the first match and lowers max to 1, while an unknown
// choice is refused and changes nothing.
TEST(ParameterTest, ChoicesAppendAndKeepMaxOnTheLastIndex) {
    Parameter p = makeReal(0.0f, 0, 1, ParameterCurve::Linear);
    p.setChoices({"A", "B"});
    p.setChoices({"C"});
    EXPECT_EQ(p.getChoices(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(p.getMax(), 1.0f) << "setChoices leaves max to the caller";
    EXPECT_TRUE(p.addChoice("B"));
    EXPECT_EQ(p.getMax(), 2.0f);
    EXPECT_FALSE(p.removeChoice("Z"));
    EXPECT_EQ(p.getMax(), 2.0f);
    EXPECT_TRUE(p.removeChoice("B"));
    EXPECT_EQ(p.getChoices(), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(p.getMax(), 1.0f);
}

// assign copies the source's position, not its number. 0.5 becomes 640 on the frequency curve, and
// that 640 is again position 0.5, so it becomes 150 on 100 to 200. Assigning a cube parameter to
// itself returns exactly 0.3. An unknown curve keeps its value.
TEST(ParameterTest, AssignMovesTheControlPositionNotTheNumber) {
    Parameter source = makeReal(0.5f, 0, 1, ParameterCurve::Linear);
    Parameter frequency = makeReal(20.0f, 20, 20000, ParameterCurve::Frequency);
    frequency.assign(source);
    EXPECT_FLOAT_EQ(valueOf(frequency), 640.0f);

    Parameter ranged = makeReal(0.0f, 100, 200, ParameterCurve::Linear);
    ranged.assign(frequency);
    EXPECT_FLOAT_EQ(valueOf(ranged), 150.0f);

    Parameter before = makeReal(0.3f, 0, 1, ParameterCurve::Cube);
    before.assign(before);
    EXPECT_EQ(valueOf(before), 0.3f);

    Parameter unknown = makeReal(0.3f, 0, 1, static_cast<ParameterCurve>(8));
    unknown.assign(source);
    EXPECT_EQ(valueOf(unknown), 0.3f);
}

// A text takes the real's printed text at the real's precision, "0.25". A boolean takes true from
// 0.25. A real takes position 0 from a text and 1 from a true boolean.
TEST(ParameterTest, AssignAcrossTypes) {
    Parameter real = makeReal(0.25f, 0, 1, ParameterCurve::Linear, 2);
    Parameter text(nullptr, 0, "t", std::string(), ParameterWidget::TextBox, false, "", ParameterCurve::Linear);
    Parameter flag(nullptr, 0, "b", false, ParameterWidget::Checkbox, true, ParameterCurve::Linear);
    text.assign(real);
    EXPECT_EQ(textOf(text), "0.25");
    flag.assign(real);
    EXPECT_EQ(textOf(flag), "1");
    real.assign(text);  // a text has position 0
    EXPECT_EQ(valueOf(real), 0.0f);
    real.assign(flag);  // true is position 1
    EXPECT_EQ(valueOf(real), 1.0f);
}

// equals compares id, type and value only, so range and curve do not matter. A boolean true and a
// real 1 differ by type.
TEST(ParameterTest, EqualsComparesIdTypeAndValue) {
    Parameter a = makeReal(0.5f, 0, 1, ParameterCurve::Linear);
    Parameter b = makeReal(0.5f, 0, 10, ParameterCurve::Cube);
    EXPECT_TRUE(a.equals(b));
    b.setFloat(0.6f);
    EXPECT_FALSE(a.equals(b));
    Parameter flag(nullptr, 0, "b", true, ParameterWidget::Checkbox, true, ParameterCurve::Linear);
    Parameter one = makeReal(1.0f, 0, 1, ParameterCurve::Linear);
    EXPECT_FALSE(one.equals(flag)) << "different types are never equal";
    Parameter otherId(nullptr, 3, "p", 0.5f, ParameterWidget::Slider, true, "", 3, 0, 1, 0, ParameterCurve::Linear);
    EXPECT_FALSE(a.equals(otherId));
}

TEST(ParameterTest, WidgetTexts) {
    EXPECT_STREQ(Parameter::widgetText(ParameterWidget::NoGui), "No GUI");
    EXPECT_STREQ(Parameter::widgetText(ParameterWidget::TextBox), "Text Box");
    EXPECT_STREQ(Parameter::widgetText(ParameterWidget::MediaPoolShortcut), "Media Pool Shortcut");
    EXPECT_STREQ(Parameter::widgetText(ParameterWidget::ToggleButton), "Toggle Button");
    // A widget outside the known ones maps to an empty string rather than failing.
    EXPECT_STREQ(Parameter::widgetText(static_cast<ParameterWidget>(10)), "");
}

}  // namespace
}  // namespace sarnox
