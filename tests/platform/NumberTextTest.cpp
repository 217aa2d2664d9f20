// Tests of the C-locale number texts that modules, parameters, the log and the configuration share.
#include <climits>
#include <locale>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/NumberText.h"
#include "support/CommaDecimalLocale.h"

namespace sarnox {
namespace {

TEST(NumberTextTest, FixedDecimalsAsPercentF) {
    EXPECT_EQ(formatFixed(2.0, 6), "2.000000");
    EXPECT_EQ(formatFixed(-0.125, 2), "-0.12");  // ties to even, as printf rounds the exact binary value
    EXPECT_EQ(formatFixed(1234.5, 0), "1234");
    EXPECT_EQ(formatFixed(1e308, 1).size(), 311u);  // the widest double fits
    EXPECT_EQ(formatFixed(0.5, -3), "0");           // decimals held at 0
}

TEST(NumberTextTest, FloatsPassedAsFloatsKeepTheirOwnShortText) {
    EXPECT_EQ(formatFloat(22050.0f), "22050");
    EXPECT_EQ(formatFloat(5512.5f), "5512.5");
    EXPECT_EQ(formatFloat(0.1f), "0.1");
    EXPECT_EQ(formatFloat(2793.6512), "2793.65");
}

TEST(NumberTextTest, LeadingNumbersReadAsAtofAndAtol) {
    EXPECT_EQ(leadingDouble("12.5abc"), 12.5);
    EXPECT_EQ(leadingDouble("  -3e2"), -300.0);
    EXPECT_EQ(leadingDouble("x"), 0.0);
    EXPECT_EQ(leadingLong("42 apples"), 42);
    EXPECT_EQ(leadingLong("-7.9"), -7);
    EXPECT_EQ(leadingLong(""), 0);
    EXPECT_EQ(leadingLong("99999999999999999999999"), LONG_MAX);
}

TEST(NumberTextTest, NumbersKeepTheirPointUnderACommaDecimalLocale) {
    test::CommaDecimalLocale locale;
    if (!locale.active()) GTEST_SKIP() << locale.reason();
    EXPECT_EQ(formatFixed(0.5, 3), "0.500");
    EXPECT_EQ(formatFloat(1234.5678), "1234.57");
    EXPECT_EQ(leadingDouble("0.75"), 0.75);
    EXPECT_EQ(leadingDouble("0,75"), 0.0);
    EXPECT_EQ(parseDouble("2.5"), 2.5);
}

struct GroupedDigits : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(NumberTextTest, WriteInt64IgnoresTheLocale) {
    std::ostringstream text;
    text.imbue(std::locale(std::locale::classic(), new GroupedDigits()));
    writeInt64(text, -9000000000LL) << " ";
    writeInt64(text, 12345678901234LL);
    EXPECT_EQ(text.str(), "-9000000000 12345678901234");
}

}  // namespace
}  // namespace sarnox
