// Formulas over x, y and z: values, the added functions and constants, faults, library functions and bindings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Formula.h"
#include "platform/FormulaLibrary.h"
#include "support/CommaDecimalLocale.h"

namespace sarnox {
namespace {

std::unique_ptr<Formula> compiled(const std::string& text) {
    FormulaError error;
    auto formula = Formula::compile(text, error);
    EXPECT_NE(formula, nullptr) << text << ": " << error.text;
    EXPECT_EQ(error.position, -1) << text;
    return formula;
}

TEST(Formula, ComputesOverXYZWithTheAddedFunctionsAndConstants) {
    struct Case {
        const char* text;
        double x, y, z, expected;
    };
    const Case cases[] = {
        {"x+y+z", 1, 2, 3, 6},
        {"floor(x)", -1.5, 0, 0, -2},
        {"ceil(x)", -1.5, 0, 0, -1},
        {"pow(x,y)", 2, 10, 0, 1024},
        {"fmod(x,y)", 7.5, 2, 0, 1.5},
        {"pi", 0, 0, 0, M_PI},
        {"e*x", 2, 0, 0, 2 * M_E},
        {"1e2+x", 1, 0, 0, 101},
        {"x>0 ? y : z", -1, 5, 7, 7},
        {"sin(pi/2)*z", 0, 0, 3, 3},
        {"x^2", 3, 0, 0, 9},
    };
    for (const Case& c : cases) {
        auto formula = compiled(c.text);
        ASSERT_NE(formula, nullptr);
        EXPECT_NEAR(formula->evaluate(c.x, c.y, c.z), c.expected, 1e-12) << c.text;
        EXPECT_EQ(formula->text(), c.text);
    }
}

TEST(Formula, NumbersReadTheSameUnderACommaDecimalLocale) {
    test::CommaDecimalLocale locale;
    if (!locale.active()) GTEST_SKIP() << locale.reason();
    auto formula = compiled("max(x*0.5, 1.25)");
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(formula->evaluate(3, 0, 0), 1.5);
    EXPECT_EQ(formula->evaluate(1, 0, 0), 1.25);
}

TEST(Formula, BlockEvaluationReadsAbsentInputsAsZero) {
    auto formula = compiled("x*10+y+z*100");
    ASSERT_NE(formula, nullptr);
    const float x[] = {1, 2, 3}, z[] = {0.5f, 0, -1};
    float out[3] = {};
    formula->evaluateBlock(x, nullptr, z, out, 3);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{60, 20, -70}));
    formula->evaluateBlock(nullptr, nullptr, nullptr, out, 3);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{0, 0, 0}));
}

TEST(Formula, FaultsGiveTheirPositionAndText) {
    struct Case {
        const char* text;
        int position;  // -2: any position
    };
    const Case cases[] = {
        {"x+", -2}, {"", -2}, {"x+unknown(y)", -2}, {"(x", -2}, {"x y", -2}, {"x, y", 1}, {"max(x,y), z", 8},
        {"w+1", -2},
    };
    for (const Case& c : cases) {
        FormulaError error;
        EXPECT_EQ(Formula::compile(c.text, error), nullptr) << c.text;
        EXPECT_FALSE(error.text.empty()) << c.text;
        if (c.position != -2) EXPECT_EQ(error.position, c.position) << c.text;
    }
    FormulaError error;
    Formula::compile("x+*y", error);
    EXPECT_EQ(error.position, 2) << error.text;

    // Length and nesting are bounded by a refusal, not by the stack.
    std::string longSum = "x";
    for (int i = 0; i < 20000; ++i) longSum += "+x";
    EXPECT_EQ(Formula::compile(longSum, error), nullptr);
    EXPECT_FALSE(error.text.empty());
    const std::string deep = std::string(1000, '(') + "x" + std::string(1000, ')');
    auto nested = Formula::compile(deep, error);
    ASSERT_NE(nested, nullptr) << error.text;
    EXPECT_EQ(nested->evaluate(2, 0, 0), 2);
}

int calls = 0;
double countCalls(const double*, int) { return ++calls; }
double sumAll(const double* arguments, int count) {
    double sum = 0;
    for (int i = 0; i < count; ++i) sum += arguments[i];
    return sum;
}

TEST(Formula, LibraryFunctionsAreCalledAndOnlyFoldedWhenSteady) {
    FormulaLibrary& library = FormulaLibrary::instance();
    ASSERT_TRUE(library.defineFunction("testVarying", &countCalls, 1, 1));
    ASSERT_TRUE(library.defineFunction("testSteady", &countCalls, 1, 0));
    ASSERT_TRUE(library.defineFunction("testSumOfThree", &sumAll, 3, 0));
    ASSERT_TRUE(library.defineFunction("testSumOfSix", &sumAll, 6, 0));

    calls = 0;
    auto varying = compiled("testVarying(1)");
    ASSERT_NE(varying, nullptr);
    const double first = varying->evaluate(0, 0, 0);
    EXPECT_EQ(varying->evaluate(0, 0, 0), first + 1);  // called on every evaluation

    calls = 0;
    auto steady = compiled("testSteady(1)");
    ASSERT_NE(steady, nullptr);
    const int callsAtCompile = calls;
    steady->evaluate(0, 0, 0);
    steady->evaluate(0, 0, 0);
    EXPECT_EQ(calls, callsAtCompile);  // folded into a constant when compiled

    auto three = compiled("testSumOfThree(x,y,z)");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->evaluate(1, 2, 4), 7);
    FormulaError error;
    EXPECT_EQ(Formula::compile("testSumOfThree(x,y)", error), nullptr);
    auto six = compiled("testSumOfSix(1,2,3,4,5,x)");
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(six->evaluate(6, 0, 0), 21);
}

TEST(Formula, BindingsReachTheirContextEveryTimeAndReplaceLibraryFunctions) {
    ASSERT_TRUE(FormulaLibrary::instance().defineFunction("testPrevious", &sumAll, 1, 1));
    double stored[2] = {10, 20};
    Formula::ContextRoutine readStored = [](void* context, double index) {
        return static_cast<double*>(context)[static_cast<int>(index)];
    };
    FormulaError error;
    auto formula = Formula::compile("testPrevious(1)+x", error, {{"testPrevious", readStored, stored}});
    ASSERT_NE(formula, nullptr) << error.text;
    EXPECT_EQ(formula->evaluate(1, 0, 0), 21);
    stored[1] = 30;
    EXPECT_EQ(formula->evaluate(1, 0, 0), 31);  // never folded, though its argument is constant
}

}  // namespace
}  // namespace sarnox
