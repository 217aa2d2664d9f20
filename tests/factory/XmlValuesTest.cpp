// Tests of numbers, booleans and versions as XML files write and read them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "factory/XmlTextWriter.h"
#include "factory/XmlValues.h"
#include "support/CommaDecimalLocale.h"

namespace sarnox {
namespace {

// Each expectation follows the C general format with six significant digits. 123.4567 rounds to
// 123.457, and 1.0 drops its trailing zeros to "1". 1000000.0 would need seven digits in fixed
// form, so it switches to exponent form "1e+06". 0.00001 has exponent -5, below -4, so it becomes
// "1e-05", while 0.0001 (exponent -4) stays fixed.
TEST(XmlValuesTest, FloatsHaveSixSignificantDigitsInTheGeneralFormat) {
    EXPECT_EQ(formatFloat(0.5), "0.5");
    EXPECT_EQ(formatFloat(1.0), "1");
    EXPECT_EQ(formatFloat(-1.0), "-1");
    EXPECT_EQ(formatFloat(123.4567), "123.457");
    EXPECT_EQ(formatFloat(1234.5678f), "1234.57");
    EXPECT_EQ(formatFloat(1000000.0), "1e+06");
    EXPECT_EQ(formatFloat(0.00001), "1e-05");
    EXPECT_EQ(formatFloat(0.0001), "0.0001");
    EXPECT_EQ(formatFloat(-0.0), "-0");
    // 0.1f widened to double is slightly above 0.1, but six significant digits still round it to
    // "0.1".
    EXPECT_EQ(formatFloat(0.1f), "0.1");
    EXPECT_EQ(formatInteger(-42), "-42");
    EXPECT_EQ(formatUnsigned(65535), "65535");
    EXPECT_EQ(formatVersion(1, 10), "1.10");
}

TEST(XmlValuesTest, ReadsEveryDecimalFormTheCLibraryReadsAndNothingElse) {
    EXPECT_EQ(parseDouble("0.5"), 0.5);
    EXPECT_EQ(parseDouble(" -1e-3 "), -0.001);
    EXPECT_EQ(parseDouble("+2"), 2.0);
    EXPECT_EQ(parseDouble(".25"), 0.25);
    EXPECT_TRUE(std::isinf(*parseDouble("inf")));
    // "1.5abc" and "1 2" show the whole text after trimming must be consumed, and "0,5" shows a
    // comma is never taken as the decimal point.
    for (const char* bad : {"", "  ", "abc", "1.5abc", "0,5", "1 2"}) {
        EXPECT_FALSE(parseDouble(bad)) << bad;
    }
}

TEST(XmlValuesTest, IntegersAreDecimalAndBounded) {
    EXPECT_EQ(parseInteger("42", 0, 65535), 42);
    EXPECT_EQ(parseInteger(" -7 ", -10, 10), -7);
    EXPECT_EQ(parseInteger("+3", 0, 10), 3);
    EXPECT_EQ(parseInteger("65535", 0, 65535), 65535);
    // Both bounds are inclusive, so 65535 passes while 65536 and -1 fail. A value beyond long long
    // is refused rather than wrapped.
    for (const char* bad : {"", "65536", "-1", "1.5", "0x10", "12abc", "+-1", "99999999999999999999999"}) {
        EXPECT_FALSE(parseInteger(bad, 0, 65535)) << bad;
    }
    // The lowest long long is accepted when the range allows it, so reading a negative number does
    // not overflow at that edge.
    EXPECT_EQ(parseInteger("-9223372036854775808", std::numeric_limits<long long>::min(), 0),
              std::numeric_limits<long long>::min());
}

TEST(XmlValuesTest, VersionsSplitAtTheFirstDot) {
    const auto version = parseVersion("1.10", 65535);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->major, 1u);
    EXPECT_EQ(version->minor, 10u);
    // A version without a dot reads its minor part as 0.
    EXPECT_EQ(parseVersion("3", 65535)->minor, 0u);
    EXPECT_EQ(parseVersion("4294967295.0", 4294967295UL)->major, 4294967295UL);
    // "1.2.3" fails because after the first dot "2.3" is not an integer. "65536.0" fails because
    // the major part is over the bound of 65535.
    for (const char* bad : {"", ".", "1.", "a.b", "1.2.3", "-1.0", "65536.0"}) {
        EXPECT_FALSE(parseVersion(bad, 65535)) << bad;
    }
    EXPECT_EQ(parseBool("true"), true);
    EXPECT_EQ(parseBool("false"), false);
    EXPECT_FALSE(parseBool("TRUE"));
}

TEST(XmlValuesTest, NumbersKeepTheirPointUnderACommaDecimalLocale) {
    test::CommaDecimalLocale locale;
    // The test is skipped rather than failed when the comma locale cannot be set.
    if (!locale.active()) GTEST_SKIP() << locale.reason();
    EXPECT_EQ(formatFloat(0.5), "0.5");
    EXPECT_EQ(formatFloat(1234.5678), "1234.57");
    EXPECT_EQ(parseDouble("0.5"), 0.5);
    EXPECT_FALSE(parseDouble("0,5"));
    XmlTextWriter writer;
    writer.startTag("Geometry", 0).floatAttribute("x", -12.25).floatAttribute("y", 1e6).endEmptyTag();
    EXPECT_EQ(writer.bytes(), "<Geometry x=\"-12.25\" y=\"1e+06\"/>\n");
}

}  // namespace
}  // namespace sarnox
