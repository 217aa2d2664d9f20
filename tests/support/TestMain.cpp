// The main of every test program: starts wxBase's console application object
// (configuration, standard paths and translations want one), then runs the tests.
// GUI test programs (built with GIZMOL_GUI_TEST_MAIN) start the GUI toolkit on
// the X display instead, with the shell's application object.
#include <gtest/gtest.h>
#include <wx/init.h>

#ifdef GIZMOL_GUI_TEST_MAIN
#include "support/GuiTestApp.h"
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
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
