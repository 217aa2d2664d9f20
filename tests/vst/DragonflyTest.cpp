// A real plug-in: Debian's Dragonfly reverbs load, open and close in the host (skipped where not installed).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "vst/VstTestSupport.h"

namespace sarnox::test {
namespace {

// Library names are appended directly, so the trailing slash is needed.
const char* const dragonflyFolder = "/usr/lib/lxvst/";

using DragonflyTest = VstHostTest;

TEST_F(DragonflyTest, ReverbsLoadOpenAndClose) {
    // Counts the libraries present; the test skips only when none of the four is installed, and
    // checks every one that is.
    int found = 0;
    for (const char* name : {"DragonflyRoomReverb-vst.so", "DragonflyHallReverb-vst.so",
                             "DragonflyPlateReverb-vst.so", "DragonflyEarlyReflections-vst.so"}) {
        const std::string path = std::string(dragonflyFolder) + name;
        struct stat info;
        if (::stat(path.c_str(), &info) != 0) continue;
        ++found;
        SCOPED_TRACE(name);
        auto module = std::make_unique<GizmolVST>("Drgn", "Dragonfly", "", path);
        // init() logs to stdout; the capture lets the expectations check the load line and show
        // the whole log on failure.
        testing::internal::CaptureStdout();
        const bool loaded = module->init();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(loaded) << log;
        EXPECT_TRUE(module->isActive()) << log;
        EXPECT_EQ(module->getChannelCounts().sampleIn, 2u);
        EXPECT_EQ(module->getChannelCounts().sampleOut, 2u);
        EXPECT_GT(module->getNumParams(), 0);
        std::string id;
        // The plug-in's id is read back through the custom data key and must be four characters
        // long.
        EXPECT_TRUE(module->getCustomData("uniqueID", id));
        EXPECT_EQ(id.size(), 4u);
        EXPECT_NE(log.find("VSTPlugin(" + path + ") name(Dragonfly) loaded with "), std::string::npos) << log;
        // Closing also logs; that output is captured only to keep it out of the test's own output.
        testing::internal::CaptureStdout();
        module.reset();
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(notifier.messages.empty());
    }
    if (found == 0) GTEST_SKIP() << "dragonfly-reverb-vst is not installed";
}

}  // namespace
}  // namespace sarnox::test
