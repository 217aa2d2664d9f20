// Tests of the global DSP settings and their start-up.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/StaticDSP.h"
#include "platform/FormulaLibrary.h"

namespace sarnox {
namespace {

// Splits captured text at newlines; a final newline does not add an empty element, because getline
// fails at end of stream.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The first call of init() can happen once per process, so the cases that need
// it run in a child process and report through the exit code.
void initLogsInOrderAndRunsOnce() {
    testing::internal::CaptureStdout();
    // A buffer size of 100 is logged as 256 below, so init replaces it with its default.
    StaticDSP::init(48000, 100, 1, 1024, 4, 2);
    std::vector<std::string> lines = linesOf(testing::internal::GetCapturedStdout());
    const std::vector<std::string> expectedStart = {"Initialising StaticDSP databases", "Using SampleRate:48000",
                                                    "Using BufferSize:256", "Using FFTSize:   1024",
                                                    "Using FFTOverlap:4"};
    bool ok = lines.size() > expectedStart.size() + 6;
    for (std::size_t i = 0; ok && i < expectedStart.size(); ++i) ok = lines[i] == expectedStart[i];
    // Only the label and the trailing " Mhz" are checked; the measured speed varies from machine
    // to machine.
    ok = ok && lines[5].rfind("Detecting CPU speed: ", 0) == 0 && lines[5].size() > 24 &&
         lines[5].compare(lines[5].size() - 4, 4, " Mhz") == 0;
    ok = ok && lines[6].rfind("Detecting MMX: ", 0) == 0 && lines[7].rfind("Detecting SSE: ", 0) == 0 &&
         lines[8].rfind("Detecting SSE2:", 0) == 0;
    // The OS lines are checked by prefix only, since the detected text depends on the host.
    ok = ok && lines[9].rfind("win32 custom OS Detection : Linux ", 0) == 0 &&
         lines[10].rfind("generic wx   OS Detection : ", 0) == 0;
    ok = ok && lines[11] == "Math assesments--------" && lines[12] == "Math assesments passed" &&
         lines[13] == "Initialising StaticDSP Done!";
    // On a mismatch, every captured line is printed in brackets to stderr so that stray spaces
    // show, and exit code 1 marks this stage.
    if (!ok) {
        for (const std::string& line : lines) std::fprintf(stderr, "[%s]\n", line.c_str());
        std::exit(1);
    }
    // A second call changes nothing and logs nothing.
    testing::internal::CaptureStdout();
    // Different values, including 739 and a debug level of 1 that turn the flags on in the next
    // test; unchanged settings and flags show that the call was ignored.
    StaticDSP::init(22050, 32, 739, 256, 1, 1);
    std::string second = testing::internal::GetCapturedStdout();
    bool unchanged = second.empty() && StaticDSP::sampleRate == 48000 && StaticDSP::bufferSize == 256 &&
                     StaticDSP::fftSize == 1024 && StaticDSP::fftOverlap == 4 && !StaticDSP::hiddenMode &&
                     !StaticDSP::vstTrace;
    // Exit code 2 marks a failure of the second call, distinct from the 1 used for the log check.
    std::exit(unchanged ? 0 : 2);
}

TEST(StaticDSPTest, InitLogsSettingsInOrderAndASecondCallChangesNothing) {
    // Other tests of this suite may have set the DSP settings already: the child
    // process starts afresh.
    testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // The threadsafe style runs the child from a fresh start of the test binary, and the empty
    // pattern accepts any stderr output.
    EXPECT_EXIT(initLogsInOrderAndRunsOnce(), testing::ExitedWithCode(0), "");
}

TEST(StaticDSPTest, OnlyTheHiddenModeCodeAndDebugOneTurnTheFlagsOn) {
    struct Case {
        int whatIsIt, vstDebug;
        bool hidden, trace;
    };
    // Only whatIsIt 739 turns hiddenMode on and only vstDebug 1 turns vstTrace on; the neighbours
    // 738 and 2 show that nearby values do not.
    const Case cases[] = {{1, 2, false, false}, {739, 0, true, false}, {738, 1, false, true}, {0, 1, false, true}};
    testing::GTEST_FLAG(death_test_style) = "threadsafe";
    for (const Case& c : cases) {
        // Each case runs init in its own child, because only the first call in a process takes
        // effect.
        EXPECT_EXIT(
            {
                testing::internal::CaptureStdout();
                StaticDSP::init(44100, 256, c.whatIsIt, 512, 2, c.vstDebug);
                testing::internal::GetCapturedStdout();
                std::exit(StaticDSP::hiddenMode == c.hidden && StaticDSP::vstTrace == c.trace ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << "whatIsIt " << c.whatIsIt << " vstDebug " << c.vstDebug;
    }
}

TEST(StaticDSPTest, InvalidSettingsFallBackToTheirDefaults) {
    // 44000 is not a listed rate and falls back to 44100; 100, 8192 and 3 fall back to 256, 512
    // and 2.
    StaticDSP::reinitializeForTests(44000, 100, 8192, 3);
    EXPECT_EQ(StaticDSP::sampleRate, 44100);
    EXPECT_EQ(StaticDSP::bufferSize, 256);
    EXPECT_EQ(StaticDSP::fftSize, 512);
    EXPECT_EQ(StaticDSP::fftOverlap, 2);
    // Zero and negative values fall back the same way.
    StaticDSP::reinitializeForTests(0, -1, 0, 0);
    EXPECT_EQ(StaticDSP::sampleRate, 44100);
    EXPECT_EQ(StaticDSP::bufferSize, 256);
    for (int rate : {8000, 9600, 11025, 12000, 16000, 19200, 22050, 24000, 32000, 38400, 44100, 48000, 88200, 96000,
                     192000}) {
        EXPECT_EQ(StaticDSP::validSampleRate(rate), rate);
    }
    // A rate one above a valid rate is not accepted and yields 44100.
    EXPECT_EQ(StaticDSP::validSampleRate(44101), 44100);
}

TEST(StaticDSPTest, DerivedValuesFollowTheSettings) {
    StaticDSP::reinitializeForTests(48000, 64, 1024, 4);
    EXPECT_FLOAT_EQ(StaticDSP::sampleRateF, 48000.0f);
    EXPECT_FLOAT_EQ(StaticDSP::inverseSampleRate, 1.0f / 48000.0f);
    EXPECT_FLOAT_EQ(StaticDSP::nyquist, 24000.0f);
    EXPECT_FLOAT_EQ(StaticDSP::inverseBufferSize, 1.0f / 64.0f);
    // From an FFT size of 1024: half is 512 and double is 2048.
    EXPECT_EQ(StaticDSP::halfFftSize, 512);
    EXPECT_EQ(StaticDSP::doubleFftSize, 2048);
    EXPECT_DOUBLE_EQ(StaticDSP::pi, 3.141592653589793);
    EXPECT_DOUBLE_EQ(StaticDSP::twoPi, 2.0 * 3.141592653589793);
    EXPECT_DOUBLE_EQ(StaticDSP::halfPi, 3.141592653589793 / 2.0);
    // Exact equality holds because both sides are the same literal rounded to float.
    EXPECT_EQ(StaticDSP::piF, 3.14159265f);
    EXPECT_EQ(StaticDSP::quarterPiF, 0.785398163f);
    EXPECT_GT(StaticDSP::secondsPerTick, 0.0);
}

TEST(StaticDSPTest, FramesPerBlockIsAtLeastOne) {
    struct Case {
        int block, fft, overlap, frames;
    };
    // Frames are the block divided by the hop, fft / overlap, at least 1. For example, 256 / (512
    // / 2) = 1, 32 / 4096 gives 0 and is raised to 1, 256 / (256 / 8) = 8, and 128 / (256 / 4) =
    // 2.
    for (const Case& c : {Case{256, 512, 2, 1}, Case{32, 4096, 1, 1}, Case{256, 256, 8, 8}, Case{128, 256, 4, 2}}) {
        StaticDSP::reinitializeForTests(44100, c.block, c.fft, c.overlap);
        EXPECT_EQ(StaticDSP::framesPerBlock, c.frames) << c.block << " " << c.fft << " " << c.overlap;
    }
}

TEST(StaticDSPTest, InitDefinesTheRecursiveFormulaFunctions) {
    StaticDSP::reinitializeForTests(44100, 256, 512, 2);
    for (const char* name : {"prevX", "prevY", "prevZ", "prevR"}) {
        const FormulaLibrary::Definition* definition = FormulaLibrary::instance().find(name);
        ASSERT_NE(definition, nullptr) << name;
        EXPECT_EQ(definition->parameterCount, 1);
        double argument = 5.0;
        // Each function takes one parameter and returns 0 for the argument 5 right after init.
        EXPECT_EQ(definition->function(&argument, 1), 0.0);
    }
}

TEST(StaticDSPTest, NowIsMonotonicSeconds) {
    double first = StaticDSP::now();
    double second = StaticDSP::now();
    // Two calls in a row never go backwards, and the first is already above zero.
    EXPECT_GE(second, first);
    EXPECT_GT(first, 0.0);
}

}  // namespace
}  // namespace sarnox
