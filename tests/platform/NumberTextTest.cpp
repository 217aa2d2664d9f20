// Tests of the C-locale number texts that modules, parameters, the log and the configuration share.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

TEST(NumberTextTest, WholeTextsReadAsTheCLibraryReadsThem) {
    // Every form strtod takes, whichever way parseDouble reads it.
    const char* const texts[] = {"0", "-0", "2.5", " 2.5 ", "1e-3", "-1E+3", "+3", "0x1p3", "0X10", ".5", "5.",
                                 "1e400", "-1e400", "1e-310", "4.9e-324", "1e-400", "inf", "-Infinity", "nan",
                                 "0.1000000000000000055511151231257827", "123456789012345678901234567890",
                                 "1.7976931348623157e308", "2.2250738585072011e-308"};
    for (const char* text : texts) {
        const std::optional<double> read = parseDouble(text);
        char* end = nullptr;
        const double expected = std::strtod(text, &end);
        ASSERT_TRUE(read.has_value()) << text;
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(*read)) << text;
        } else {
            EXPECT_EQ(std::memcmp(&*read, &expected, sizeof expected), 0) << text << " " << *read << " " << expected;
        }
    }
    for (const char* text : {"", " ", "1.5x", "x", "1,5", "--1", "+-1", "1e", "0x"}) EXPECT_FALSE(parseDouble(text)) << text;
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
