// The main of every test program: starts wxBase's console application object
// (configuration, standard paths and translations want one), then runs the tests.
// GUI test programs (built with GIZMOL_GUI_TEST_MAIN) start the GUI toolkit on
// the X display instead, with the shell's application object.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/init.h>

#include <filesystem>
#include <string>

#ifdef GIZMOL_GUI_TEST_MAIN
#include "support/GuiTestApp.h"
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The module factory starts the plug-in factory, which scans the plug-in
    // folder. Unless a test names one ("/VST/Path"), that is an empty folder
    // of the build, the first the plug-in path variable names; the scan runs
    // the build's query program.
    const std::string noPlugins = std::string(GIZMOL_TEST_BINARY_DIR) + "/fixtures/no-plugins";
    std::filesystem::create_directories(noPlugins);
    ::setenv("LXVST_PATH", noPlugins.c_str(), 1);
#ifdef GIZMOL_PLUGIN_QUERY_PATH
    ::setenv("GIZMOL_PLUGIN_QUERY", GIZMOL_PLUGIN_QUERY_PATH, 1);
#endif
#ifdef GIZMOL_GUI_TEST_MAIN
    return sarnox::test::runGuiTests(argc, argv);
#else
    wxInitializer wx;
    if (!wx.IsOk()) {
        std::fprintf(stderr, "wxBase could not be initialised\n");
        return 1;
    }
    return RUN_ALL_TESTS();
#endif
}
