// Tests of the processor and operating-system descriptions.
#include <sys/utsname.h>

#include <gtest/gtest.h>
#include <wx/utils.h>

#include "platform/SystemInfo.h"

namespace sarnox {
namespace {

TEST(SystemInfoTest, OsTextNamesTheKernelReleaseAndBuild) {
    struct utsname names;
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(osVersionText(),
              std::string(names.sysname) + " " + names.release + " (build " + names.version + ")");
}

TEST(SystemInfoTest, OsDescriptionIsTheToolkitsText) {
    EXPECT_EQ(osDescription(), wxGetOsDescription().utf8_string());
}

TEST(SystemInfoTest, ProcessorFeaturesAreConsistent) {
#if defined(__x86_64__)
    // Every x86-64 processor runs SSE2, and with it SSE and MMX.
    EXPECT_TRUE(hasSse2());
    EXPECT_TRUE(hasSse());
    EXPECT_TRUE(hasMmx());
#endif
    if (hasSse2()) EXPECT_TRUE(hasSse());
    EXPECT_GE(processorMHz(), 0.0);
}

}  // namespace
}  // namespace sarnox
