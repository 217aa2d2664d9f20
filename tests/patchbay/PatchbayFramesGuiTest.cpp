// The patchbay's frames on the test display: the paint limiter, refused paints, redraw requests during a block.
#include <cmath>
#include <memory>

#include "engine/Gizmol.h"
#include "io/devices/DeviceCallbackState.h"
#include "patchbay/PatchbayWindowFixture.h"
#include "support/ScreenGrab.h"

namespace sarnox::test {
namespace {

class PatchbayFramesTest : public PatchbayWindowFixture {
protected:
    void TearDown() override {
        DeviceCallbackState::setBlockInProgress(false);
        patchbayRedrawRequested.store(false);
        PatchbayWindowFixture::TearDown();
    }

    /// Whether the screen shows the body's fill (0, 0, 0.9) just inside its
    /// right end, where the body is now in the scene.
    bool screenShowsBodyAt(Body& body) {
        double px, py;
        scene().sceneToWindow(body.getPosition().x + body.getWidth() - 6, body.getPosition().y + 8.3, px, py);
        const wxPoint at = patchbay_->ClientToScreen(wxPoint(static_cast<int>(px), static_cast<int>(py)));
        std::vector<unsigned char> rgb;
        if (!grabScreen(at.x, at.y, 1, 1, rgb) || rgb.size() < 3) return false;
        return rgb[0] < 10 && rgb[1] < 10 && std::abs(rgb[2] - 230) < 10;
    }
};

TEST_F(PatchbayFramesTest, TheFrameAfterABurstOfChangesReachesTheScreen) {
    AppConfig::instance().writeLong("/GL/maxFPS", 5);  // a frame at most every 200 ms
    ProbeGizmol& a = module(sampleCounts(1, 1), "a module with a long name", -250, 0);
    makePatchbay(wxPoint(930, 40));
    showPatchbay();
    pumpEvents(300);
    Body& body = *bodyOf(a);
    ASSERT_TRUE(screenShowsBodyAt(body));

    // Many changes in quick succession: the limiter refuses most paints.
    for (int i = 1; i <= 10; ++i) {
        scene().setPan(static_cast<float>(25 * i), 0);
        patchbay_->Refresh();
        pumpEvents(5);
    }
    pumpEvents(600);
    frame_->Raise();
    EXPECT_TRUE(screenShowsBodyAt(body));  // at the last pan, not one before it
}

TEST_F(PatchbayFramesTest, ARedrawRequestWaitsUntilAFrameIsReallyDrawn) {
    module(sampleCounts(1, 1), "a", 0, 0);
    showPatchbay();
    pumpEvents(100);
    const long before = patchbay_->framesDrawn();

    DeviceCallbackState::setBlockInProgress(true);
    patchbayRedrawRequested.store(true);
    patchbay_->onGuiIdle();
    EXPECT_TRUE(patchbayRedrawRequested.load());  // skipped during the block, still asked for
    EXPECT_EQ(patchbay_->framesDrawn(), before);

    DeviceCallbackState::setBlockInProgress(false);
    patchbay_->onGuiIdle();
    EXPECT_FALSE(patchbayRedrawRequested.load());
    EXPECT_EQ(patchbay_->framesDrawn(), before + 1);
}

TEST_F(PatchbayFramesTest, SetGroupBeforeTheFirstFrameOnlyStoresTheGroup) {
    module(sampleCounts(1, 1), "a", 0, 0);
    makePatchbay();
    EXPECT_TRUE(patchbay_->isGlSetUpPending());
    EXPECT_TRUE(scene().children().empty());
    EXPECT_EQ(patchbay_->shownGroup(), root_.get());
    showPatchbay();
    EXPECT_EQ(scene().children().size(), 1u);
}

}  // namespace
}  // namespace sarnox::test
