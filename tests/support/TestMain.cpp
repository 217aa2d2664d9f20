// The main of every test program: starts wxBase's console application object
// (configuration, standard paths and translations want one), then runs the tests.
#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer wx;
    if (!wx.IsOk()) {
        std::fprintf(stderr, "wxBase could not be initialised\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
