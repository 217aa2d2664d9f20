// The scene drawn with OpenGL on the test display and read back: background, bodies, connectors, cables, overview.
#include <GL/gl.h>

#include <memory>

#include <wx/frame.h>
#include <wx/glcanvas.h>

#include "engine/GizmolGroup.h"
#include "patchbay/Body.h"
#include "patchbay/Cable.h"
#include "patchbay/Connector.h"
#include "patchbay/PatchbayFixture.h"
#include "patchbay/PatchbayShell.h"
#include "patchbay/Scene.h"
#include "support/GuiTestApp.h"
#include "support/ProbeGizmol.h"

namespace sarnox::test {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

/// RGB of one pixel of the back buffer, window pixels with y down.
struct Pixel {
    int r, g, b;
};

class SceneRenderTest : public PatchbayFixture {
protected:
    void SetUp() override {
        PatchbayFixture::SetUp();
        writeSkin("render", skinText("background.color=40,80,120,255\n"
                                     "cable.sample.color=0,255,0,255\n"
                                     "font.color=255,255,255,255\n"
                                     "defective.color=150,0,0,255\n"));
        writeImage("render", "mute.png", 16, 16, 255, 0, 255);
        writeImage("render", "pass.png", 16, 16, 0, 255, 255);
        ASSERT_TRUE(Skin::instance().load("render"));

        wxGLAttributes attributes;
        attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
        ASSERT_TRUE(wxGLCanvas::IsDisplaySupported(attributes));
        frame_ = new wxFrame(nullptr, wxID_ANY, "scene", wxPoint(1350, 700), wxSize(kWidth, kHeight));
        canvas_ = new wxGLCanvas(frame_, attributes, wxID_ANY, wxDefaultPosition, wxSize(kWidth, kHeight));
        frame_->Show();
        pumpEvents(100);
        context_ = std::make_unique<wxGLContext>(canvas_);
        ASSERT_TRUE(context_->IsOK());
        canvas_->SetCurrent(*context_);
        glViewport(0, 0, kWidth, kHeight);

        root_ = std::make_unique<GizmolGroup>();
        root_->setName("main");
        scene_ = std::make_unique<Scene>(nullptr, root_.get());
        PatchbayShell::setDrawingWithoutShell(true);
    }

    void TearDown() override {
        PatchbayShell::setDrawingWithoutShell(false);
        scene_.reset();
        root_.reset();
        context_.reset();
        if (frame_) frame_->Destroy();
        pumpEvents();
        PatchbayFixture::TearDown();
    }

    ProbeGizmol& module(const ChannelCounts& counts, const std::string& name, float x, float y) {
        auto made = std::make_unique<ProbeGizmol>(counts);
        EXPECT_TRUE(made->init());
        made->setName(name);
        made->setGeometry(Geometry(x, y, 0, 0), 0);
        return static_cast<ProbeGizmol&>(*root_->addChild(std::move(made)));
    }

    /// Sets the scene up (once), draws a frame and reads the back buffer.
    void drawFrame() {
        canvas_->SetCurrent(*context_);
        scene_->initGL();
        scene_->resizeViewport(kWidth, kHeight);
        scene_->drawFrame();
        glFinish();
        pixels_.assign(static_cast<std::size_t>(kWidth) * kHeight * 3, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
    }

    /// A pixel of the frame read, x from the left and y from the top.
    Pixel at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 3;
        return Pixel{pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }

    /// The window pixel (y down) of a scene point at zoom 1 and no pan.
    static int px(float x) { return static_cast<int>(kWidth / 2 + x); }
    static int py(float y) { return static_cast<int>(kHeight / 2 - y); }

    static ::testing::AssertionResult near(const Pixel& p, int r, int g, int b, int tolerance = 6) {
        if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "pixel " << p.r << "," << p.g << "," << p.b << " wanted " << r << ","
                                             << g << "," << b;
    }

    wxFrame* frame_ = nullptr;
    wxGLCanvas* canvas_ = nullptr;
    std::unique_ptr<wxGLContext> context_;
    std::unique_ptr<GizmolGroup> root_;
    std::unique_ptr<Scene> scene_;
    std::vector<unsigned char> pixels_;
};

TEST_F(SceneRenderTest, BodiesConnectorsCableAndOverviewAtTheirPixels) {
    ProbeGizmol& source = module(ChannelCounts::inLayoutOrder(0, 1, 0, 0, 0, 0, 0, 0), "a", -150, 40);
    ProbeGizmol& sink = module(ChannelCounts::inLayoutOrder(1, 0, 1, 0, 0, 0, 1, 0), "b", 60, -80);
    ASSERT_TRUE(root_->addLink(LinkDescription(source.getId(), 0, sink.getId(), 0)));
    scene_->buildFromGroup();
    std::vector<GLObject*> bodies;
    drawFrame();

    EXPECT_TRUE(near(at(5, 5), 40, 80, 120));  // background
    EXPECT_TRUE(near(at(kWidth / 2, 5), 40, 80, 120));

    // Body of the source: fill (0, 0, 0.9) in the band between its second and third lines, right of the name.
    Body* body = nullptr;
    scene_->collectObjectsOf(&source, bodies);
    ASSERT_EQ(bodies.size(), 1u);
    body = static_cast<Body*>(bodies[0]);
    const float right = -150 + static_cast<float>(body->getWidth());
    EXPECT_TRUE(near(at(px(right - 6), py(40 + 8.3f)), 0, 0, 230, 8));

    // Input connectors of the sink on its top edge: sample blue, MIDI white, magnitude orange.
    EXPECT_TRUE(near(at(px(60 + 4), py(-80 + 20 + 4)), 0, 0, 255));
    EXPECT_TRUE(near(at(px(60 + 16 + 4), py(-80 + 20 + 4)), 255, 255, 255));
    EXPECT_TRUE(near(at(px(60 + 32 + 4), py(-80 + 20 + 4)), 255, 128, 0, 8));
    // The source's output connector below its bottom edge.
    EXPECT_TRUE(near(at(px(-150 + 4), py(40 - 4)), 0, 0, 255));

    // The cable in the skin's sample cable colour, where the curve passes at its middle.
    Cable* cable = scene_->findCable(LinkDescription(source.getId(), 0, sink.getId(), 0));
    ASSERT_NE(cable, nullptr);
    const CableCurve curve = Cable::curveBetween(*cable->getProducerConnector(), *cable->getListenerConnector());
    const int cx = px(curve.xAt(0.5f)), cy = py(curve.yAt(0.5f));
    bool green = false;
    for (int dx = -1; dx <= 1 && !green; ++dx)
        for (int dy = -1; dy <= 1 && !green; ++dy) green = near(at(cx + dx, cy + dy), 0, 255, 0, 40);
    EXPECT_TRUE(green) << cx << "," << cy;

    // The overview box: a grey frame 10 to 50 pixels inside the lower-right corner.
    bool grey = false;
    for (int x : {kWidth - 51, kWidth - 50, kWidth - 49})
        grey = grey || near(at(x, kHeight - 30), 128, 128, 128, 12);
    EXPECT_TRUE(grey);
    EXPECT_TRUE(near(at(kWidth - 30, kHeight - 60), 40, 80, 120));  // outside the box
}

TEST_F(SceneRenderTest, InactiveModulesAndModeMarks) {
    ProbeGizmol& muted = module(sampleCounts(0, 0), "m", -100, 0);
    muted.setProcessingMode(ProcessingMode::Mute);
    ProbeGizmol& dead = module(sampleCounts(4, 0), "d", 50, 0);  // wide enough to sample right of the name
    dead.setActive(false);
    scene_->buildFromGroup();
    drawFrame();
    std::vector<GLObject*> bodies;
    scene_->collectObjectsOf(&muted, bodies);
    const float w = static_cast<float>(static_cast<Body*>(bodies[0])->getWidth());
    // The mute mark (magenta image) just right of the top-right corner.
    EXPECT_TRUE(near(at(px(-100 + w + 10), py(10)), 255, 0, 255, 10));
    // The inactive module's body is filled in the skin's defective colour.
    bodies.clear();
    scene_->collectObjectsOf(&dead, bodies);
    const float dw = static_cast<float>(static_cast<Body*>(bodies[0])->getWidth());
    EXPECT_TRUE(near(at(px(50 + dw - 6), py(8.3f)), 150, 0, 0, 8));

    // Without the processing-mode flag no mark is drawn.
    scene_->setDisplayFlags(0);
    drawFrame();
    EXPECT_TRUE(near(at(px(-100 + w + 10), py(10)), 40, 80, 120));
}

/// A probe that can follow a tempo source.
class SilentTempoProbe : public ProbeGizmol {
public:
    SilentTempoProbe() : ProbeGizmol(sampleCounts(0, 0)) { capabilities_ |= GizmolCapability::FollowsTempo; }
};

TEST_F(SceneRenderTest, TempoTakerWithoutSourceShowsAGreySLeftOfItsBodyWhileSyncMarksAreOn) {
    auto made = std::make_unique<SilentTempoProbe>();
    ASSERT_TRUE(made->init());
    made->setName("t");
    made->setGeometry(Geometry(0, 0, 0, 0), 0);
    root_->addChild(std::move(made));
    scene_->buildFromGroup();
    // Grey pixels in the band left of the body, on the line y = 10.
    auto greyLeftOfBody = [&] {
        int grey = 0;
        for (int x = px(-20); x < px(-3); ++x)  // clear of the body border
            for (int y = py(24); y < py(8); ++y) {
                const Pixel p = at(x, y);
                if (std::abs(p.r - p.g) < 12 && std::abs(p.g - p.b) < 12 && p.r > 70 && p.r < 160) ++grey;
            }
        return grey;
    };
    drawFrame();
    EXPECT_GT(greyLeftOfBody(), 3);
    scene_->setDisplayFlags(Scene::ShowProcessingModes);
    drawFrame();
    EXPECT_EQ(greyLeftOfBody(), 0);
}

TEST_F(SceneRenderTest, NothingIsDrawnWhileDrawingIsDisabledAndSetUpLogsOnce) {
    module(sampleCounts(0, 0), "x", 0, 0);
    scene_->buildFromGroup();
    std::string first = stdoutOf([&] { drawFrame(); });
    EXPECT_NE(first.find("Entering OpenGL scene init\n"), std::string::npos);
    EXPECT_NE(first.find("OpenGL Renderer  : "), std::string::npos);
    EXPECT_NE(first.find("Not using OpenGL Light0\n"), std::string::npos);
    EXPECT_NE(first.find("Loading Textures...\n"), std::string::npos);
    EXPECT_NE(first.find("Exiting  OpenGL scene init\n"), std::string::npos);
    EXPECT_NE(first.find("Free Memory:"), std::string::npos);
    EXPECT_EQ(first.find("Unable to load font"), std::string::npos) << first;
    EXPECT_TRUE(scene_->hasFont(Scene::MainFont));
    std::string second = stdoutOf([&] { drawFrame(); });
    EXPECT_EQ(second.find("Entering OpenGL scene init"), std::string::npos);

    // A frame with drawing disabled leaves the buffer as it is: clear it red and look.
    PatchbayShell::setDrawingWithoutShell(false);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    scene_->drawFrame();
    glFinish();
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
    EXPECT_TRUE(near(at(kWidth / 2, kHeight / 2), 255, 0, 0));
}

TEST_F(SceneRenderTest, ZoomAndPanMoveTheBodies) {
    module(sampleCounts(0, 0), "z", 20, 20);
    scene_->buildFromGroup();
    root_->setZoom(2.0f);
    scene_->setPosition(GLVector(-40, -40, 0));  // pan
    drawFrame();
    std::vector<GLObject*> bodies;
    scene_->collectObjectsOf(root_->getChild(root_->getChildIds()[0]), bodies);
    const float w = static_cast<float>(static_cast<Body*>(bodies[0])->getWidth());
    // Scene point (20 + w - 3, 28.3) lands at ((x - 40) * 2, (y - 40) * 2).
    EXPECT_TRUE(near(at(px((20 + w - 3 - 40) * 2), py((28.3f - 40) * 2)), 0, 0, 230, 8));
}

}  // namespace
}  // namespace sarnox::test
