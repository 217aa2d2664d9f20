// A delay-loaded library that is not there, or lacks a function: one logged error, the failure value, no crash.
#include <string>

#include <gtest/gtest.h>

#include "platform/DelayLoadedLibrary.h"

// Functions of libraries that do not exist (or do not have them), as a header would declare them.
extern "C" int gizmol_missing_library_answer(int question);
extern "C" void gizmol_missing_library_forget(const char* text);
extern "C" const char* gizmol_missing_function_text(void);

#define GIZMOL_MISSING_LIBRARY(F)                                                          \
    F(gizmol_missing_library_answer, -7, (int question), (question))                      \
    F(gizmol_missing_library_forget, void(), (const char* text), (text))
#define GIZMOL_MISSING_FUNCTION(F) F(gizmol_missing_function_text, "none", (void), ())
#define GIZMOL_NOTHING_RESOLVED(R)

GIZMOL_DELAY_LOADED_LIBRARY(missing_library, "libgizmol-missing.so.3", GIZMOL_MISSING_LIBRARY,
                            GIZMOL_NOTHING_RESOLVED, nullptr)
// The C library is there, but has no such function.
GIZMOL_DELAY_LOADED_LIBRARY(missing_function, "libc.so.6", GIZMOL_MISSING_FUNCTION, GIZMOL_NOTHING_RESOLVED,
                            nullptr)

namespace sarnox {
namespace {

/// How often `part` occurs in `text`.
int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

TEST(DelayLoadedLibraryTest, AMissingLibraryIsReportedOnceAndEveryCallAnswersItsFailureValue) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(gizmol_missing_library_answer(42), -7);
    gizmol_missing_library_forget("nothing");
    EXPECT_EQ(gizmol_missing_library_answer(43), -7);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(missing_library::library().isLoaded());
    EXPECT_EQ(occurrences(errors, "could not be loaded"), 1) << errors;
    EXPECT_NE(missing_library::library().errorText().find(
                  "the system library libgizmol-missing.so.3 could not be loaded: "),
              std::string::npos)
        << missing_library::library().errorText();
    EXPECT_FALSE(missing_library::library().load());
}

TEST(DelayLoadedLibraryTest, ALibraryLackingAFunctionIsNotUsedAtAll) {
    testing::internal::CaptureStderr();
    EXPECT_STREQ(gizmol_missing_function_text(), "none");
    EXPECT_STREQ(gizmol_missing_function_text(), "none");
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(missing_function::library().isLoaded());
    EXPECT_EQ(missing_function::library().errorText(),
              "the system library libc.so.6 lacks the function gizmol_missing_function_text");
    EXPECT_EQ(occurrences(errors, "gizmol_missing_function_text"), 1) << errors;
}

}  // namespace
}  // namespace sarnox
