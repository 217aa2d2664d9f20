// The GUI harness draws with OpenGL on the test display (Mesa's software renderer under Xvfb) and reads it back.
#include <GL/gl.h>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>

#include "support/GuiTestApp.h"

namespace sarnox::test {
namespace {

TEST(OpenGlHarnessTest, CanvasClearedToAColourShowsThatColourOnTheScreen) {
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
    ASSERT_TRUE(wxGLCanvas::IsDisplaySupported(attributes)) << "no OpenGL visual on the test display";

    // Away from where the other GUI tests put their windows (they may run at the same time).
    auto* frame = new wxFrame(nullptr, wxID_ANY, "GL probe", wxPoint(1350, 1000), wxSize(200, 160));
    auto* canvas = new wxGLCanvas(frame, attributes, wxID_ANY, wxDefaultPosition, wxSize(200, 160));
    frame->Show();
    pumpEvents(100);
    wxGLContext context(canvas);
    ASSERT_TRUE(context.IsOK());
    auto clear = [&] {
        canvas->SetCurrent(context);
        glClearColor(0.2f, 0.6f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        canvas->SwapBuffers();
    };
    canvas->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        wxPaintDC dc(canvas);
        clear();
    });
    frame->Raise();
    canvas->Refresh();
    pumpEvents(200);
    clear();
    pumpEvents(50);

    wxImage shot = screenshot(*canvas);
    SCOPED_TRACE(testing::Message() << "pixel (10, 10): " << int(shot.GetRed(10, 10)) << ","
                                    << int(shot.GetGreen(10, 10)) << "," << int(shot.GetBlue(10, 10)));
    EXPECT_TRUE(pixelIs(shot, 10, 10, wxColour(51, 153, 102), 3));
    EXPECT_TRUE(pixelIs(shot, shot.GetWidth() / 2, shot.GetHeight() / 2, wxColour(51, 153, 102), 3));
    frame->Destroy();
    pumpEvents();
}

}  // namespace
}  // namespace sarnox::test
