// A patchbay window in a frame of its own, with a root group, a command processor and helpers to build modules.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "engine/GizmolGroup.h"
#include "engine/ParameterPool.h"
#include "patchbay/Body.h"
#include "patchbay/Cable.h"
#include "patchbay/Connector.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PatchbayCommandProcessor.h"
#include "patchbay/PatchbayFixture.h"
#include "patchbay/PatchbayShell.h"
#include "patchbay/Scene.h"
#include "support/GuiTestApp.h"
#include "support/ProbeGizmol.h"

namespace sarnox::test {

/// Per test: a root group "main", the command processor, and a 600×500
/// patchbay in a frame that is shown only when a test asks (the OpenGL set-up
/// then happens at the first frame). Motion is never dropped by the mouse
/// limiter unless a test writes "/GL/maxMouseFPS" before makePatchbay.
class PatchbayWindowFixture : public PatchbayFixture {
protected:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 500;

    void SetUp() override {
        PatchbayFixture::SetUp();
        AppConfig::instance().writeLong("/GL/maxMouseFPS", 1000000);
        root_ = std::make_unique<GizmolGroup>();
        root_->setName("main");
        commands_ = std::make_unique<PatchbayCommandProcessor>();
        PatchbayShell::setDrawingWithoutShell(true);
    }

    void TearDown() override {
        if (commands_) commands_->ClearCommands();
        if (frame_) frame_->Destroy();
        pumpEvents(20);
        commands_.reset();
        root_.reset();
        ParameterPool::instance().clear();
        PatchbayShell::setDrawingWithoutShell(false);
        PatchbayFixture::TearDown();
    }

    /// Makes the frame and the patchbay showing the root group, hidden. Tests
    /// that read the screen back put it where no other test program's window
    /// lies (the GUI suites may share one display).
    void makePatchbay(wxPoint place = wxPoint(40, 40)) {
        frame_ = new wxFrame(nullptr, wxID_ANY, "patchbay", place, wxDefaultSize);
        patchbay_ = new Patchbay(frame_, commands_.get(), wxDefaultPosition, wxSize(kWidth, kHeight));
        frame_->SetClientSize(kWidth, kHeight);
        patchbay_->setGroup(root_.get());
    }

    /// Shows the frame and waits for the first frame (the OpenGL set-up).
    void showPatchbay() {
        if (!patchbay_) makePatchbay();
        frame_->Show();
        frame_->Raise();
        for (int i = 0; i < 100 && patchbay_->isGlSetUpPending(); ++i) {
            patchbay_->Refresh();
            pumpEvents(20);
        }
        ASSERT_FALSE(patchbay_->isGlSetUpPending());
        ASSERT_EQ(scene().viewportWidth(), kWidth);
    }

    Scene& scene() { return *patchbay_->getScene(); }

    /// A module of a group with those channels, named, at a stored position.
    ProbeGizmol& module(const ChannelCounts& counts, const std::string& name, float x, float y,
                        GizmolGroup* group = nullptr) {
        auto made = std::make_unique<ProbeGizmol>(counts);
        EXPECT_TRUE(made->init());
        made->setName(name);
        made->setGeometry(Geometry(x, y, 0, 0), 0);
        return static_cast<ProbeGizmol&>(*(group ? group : root_.get())->addChild(std::move(made)));
    }

    /// A group inside the root with its own sample channels.
    GizmolGroup& subgroup(const std::string& name, float x, float y, std::uint32_t ins = 1, std::uint32_t outs = 1) {
        auto made = std::make_unique<GizmolGroup>(root_.get());
        made->setName(name);
        EXPECT_TRUE(made->setChannelCounts(sampleCounts(ins, outs)));
        made->setGeometry(Geometry(x, y, 0, 0), 0);
        return static_cast<GizmolGroup&>(*root_->addChild(std::move(made)));
    }

    Body* bodyOf(Gizmol& m) {
        std::vector<GLObject*> bodies;
        scene().collectObjectsOf(&m, bodies);
        return bodies.empty() ? nullptr : static_cast<Body*>(bodies.front());
    }

    Connector* pin(Gizmol& m, int direction, int index) {
        return scene().findConnector(m.getId(), direction, index);
    }

    std::vector<Cable*> cables() {
        std::vector<Cable*> found;
        for (GLObject* child : scene().children())
            if (auto* cable = dynamic_cast<Cable*>(child)) found.push_back(cable);
        return found;
    }

    std::unique_ptr<GizmolGroup> root_;
    std::unique_ptr<PatchbayCommandProcessor> commands_;
    wxFrame* frame_ = nullptr;
    Patchbay* patchbay_ = nullptr;
};

}  // namespace sarnox::test
