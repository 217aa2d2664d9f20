// The patchbay's drawn objects without OpenGL: geometry, picking, hover texts, lookups and the view.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/GizmolGroup.h"
#include "engine/StaticDSP.h"
#include "patchbay/Body.h"
#include "patchbay/Cable.h"
#include "patchbay/Connector.h"
#include "patchbay/ControlPoint.h"
#include "patchbay/Scene.h"
#include "patchbay/PatchbayFixture.h"
#include "support/ProbeGizmol.h"

namespace sarnox::test {
namespace {

/// Names measured at a fixed 7 units a character.
class FixedMetrics : public FontMetrics {
public:
    // "Gain" measures 4 × 7 = 28 units.
    float advance(const std::string& text) const override { return 7.0f * static_cast<float>(text.size()); }
};

// Each test gets a root group named "main" and a scene over it that measures names with the fixed
// metrics.
class SceneModelTest : public PatchbayFixture {
protected:
    void SetUp() override {
        PatchbayFixture::SetUp();
        root_ = std::make_unique<GizmolGroup>();
        root_->setName("main");
        scene_ = std::make_unique<Scene>(nullptr, root_.get());
        scene_->setFontMetrics(&metrics_);
    }
    void TearDown() override {
        // The scene holds a raw pointer to the root, so it is destroyed first.
        scene_.reset();
        root_.reset();
        PatchbayFixture::TearDown();
    }

    /// A module of the root group with those channels, named, at a stored position.
    ProbeGizmol& module(const ChannelCounts& counts, const std::string& name, float x, float y) {
        auto made = std::make_unique<ProbeGizmol>(counts);
        EXPECT_TRUE(made->init());
        made->setName(name);
        made->setGeometry(Geometry(x, y, 0, 0), 0);
        return static_cast<ProbeGizmol&>(*root_->addChild(std::move(made)));
    }

    // Takes the first object the scene collects for the module and treats it as that module's
    // body, or gives nullptr when none is found.
    Body* bodyOf(Gizmol& m) {
        std::vector<GLObject*> bodies;
        scene_->collectObjectsOf(&m, bodies);
        return bodies.empty() ? nullptr : static_cast<Body*>(bodies.front());
    }

    FixedMetrics metrics_;
    std::unique_ptr<GizmolGroup> root_;
    std::unique_ptr<Scene> scene_;
};

TEST_F(SceneModelTest, BodyWidthAndConnectorPlaces) {
    ProbeGizmol& gain = module(sampleCounts(3, 1), "Gain", 10, 20);
    Body* body = Body::create(scene_.get(), &gain, 100, 20, GLVector(), GLColor(0, 0, 0.9f, 1));
    // The 48 is three inputs at pitch 16, which is wider than the single output (16) and the name
    // (33).
    EXPECT_EQ(body->getWidth(), 53.0);  // max(48, 16, 28 + 5) + 5
    EXPECT_EQ(body->getPosition(), GLVector(10, 20, 0));
    // The inputs come first, at child indices 0 to 2, and the one output follows at index 3.
    ASSERT_EQ(body->children().size(), 4u);
    auto* in2 = static_cast<Connector*>(body->children()[2]);
    // x = 10 + 2 × 16 = 42 and y = 20 + 20 = 40, the body's y plus its height.
    EXPECT_EQ(in2->getPosition(), GLVector(10 + 32, 40, 0));  // resting on the top edge, pitch 16
    EXPECT_EQ(in2->getDirection(), Connector::Input);
    EXPECT_EQ(in2->getIndex(), 2);
    auto* out0 = static_cast<Connector*>(body->children()[3]);
    // y = 12 is 8 below the body's y of 20.
    EXPECT_EQ(out0->getPosition(), GLVector(10, 12, 0));  // hanging below the bottom edge
    EXPECT_EQ(out0->getColor(), GLColor(0, 0, 1, 1));

    // A long name widens the body; a rename shows at the next dirty check.
    gain.setName("A much longer module name");
    EXPECT_TRUE(body->isDirty());
    // 25 characters × 7 = 175, plus the two 5-unit margins gives 185, so the name now outweighs
    // the 48 of the inputs.
    EXPECT_EQ(body->getWidth(), 25 * 7 + 5 + 5.0);
}

TEST_F(SceneModelTest, ConnectorHoverTextsSizeAndSelection) {
    ProbeGizmol& m = module(ChannelCounts::inLayoutOrder(1, 0, 1, 0, 0, 0, 0, 0), "M", 0, 0);
    Body* body = Body::create(scene_.get(), &m, 100, 20, GLVector(), GLColor());
    auto* sampleIn = static_cast<Connector*>(body->children()[0]);
    auto* midiIn = static_cast<Connector*>(body->children()[1]);
    EXPECT_EQ(midiIn->getColor(), GLColor(1, 1, 1, 1));
    // A module connector's label is the long name of its channel.
    EXPECT_EQ(sampleIn->getLabel(), m.getInputChannels()[0].longName);

    // A group's pin has no label: the kind and direction words.
    auto* groupPin = new Connector(scene_.get(), root_.get(), 10, 10, Connector::Input, 0, 0, GLVector(5, 5, 0),
                                   GLColor());
    const GLVector before = groupPin->getPosition();
    // Two rounds show that the pin grows from 10 to 14 only once however often it is highlighted,
    // shrinks back when unhighlighted, and keeps its position. Every highlight call records a
    // hover text, including the repeated one, and every unhighlight records an empty text, giving
    // six entries.
    for (int round = 0; round < 2; ++round) {
        groupPin->setHighlighted(true);
        EXPECT_EQ(groupPin->getWidth(), 14.0);
        groupPin->setHighlighted(true);  // no second growth
        EXPECT_EQ(groupPin->getWidth(), 14.0);
        groupPin->setHighlighted(false);
    }
    EXPECT_EQ(groupPin->getPosition(), before);
    EXPECT_EQ(groupPin->getWidth(), 10.0);
    EXPECT_EQ(hoverTexts, (std::vector<std::string>{"Sample input connector", "Sample input connector", "",
                                                    "Sample input connector", "Sample input connector", ""}));

    // Selecting one connector selects its body and the body's other connector: 3 objects but 1
    // body. The free group pin is not included.
    sampleIn->setSelected(true);
    EXPECT_TRUE(body->isSelected());
    EXPECT_TRUE(midiIn->isSelected());
    EXPECT_EQ(scene_->countSelected(), 3);
    EXPECT_EQ(scene_->countSelectedBodies(), 1);
    scene_->deselectAll();
    EXPECT_EQ(scene_->countSelected(), 0);
    // A fixed pin refuses selection.
    groupPin->setFixed(true);
    groupPin->setSelected(true);
    EXPECT_FALSE(groupPin->isSelected());
}

/// Two connectors at chosen places joined by a curve, without bodies.
CableCurve curveOf(Scene& scene, Gizmol& a, Gizmol& b, GLVector out, GLVector in) {
    Connector o(nullptr, &a, 8, 8, Connector::Output, 0, 0, out, GLColor());
    Connector i(nullptr, &b, 8, 8, Connector::Input, 0, 0, in, GLColor());
    return Cable::curveBetween(o, i);
}

TEST_F(SceneModelTest, CableBulgeIsTheDistanceUpTo120) {
    ProbeGizmol& a = module(sampleCounts(0, 1), "A", 0, 0);
    ProbeGizmol& b = module(sampleCounts(1, 0), "B", 0, 0);
    CableCurve far = curveOf(*scene_, a, b, GLVector(0, 200, 0), GLVector(50, 0, 0));
    EXPECT_EQ(far.p[0], GLVector(4, 200, 0));
    EXPECT_EQ(far.p[1], GLVector(4, 80, 0));
    EXPECT_EQ(far.p[2], GLVector(54, 128, 0));
    EXPECT_EQ(far.p[3], GLVector(54, 8, 0));
    CableCurve near = curveOf(*scene_, a, b, GLVector(0, 30, 0), GLVector(50, 0, 0));
    EXPECT_EQ(near.p[1].y, 0.0f);
    EXPECT_EQ(near.p[2].y, 38.0f);
}

TEST_F(SceneModelTest, PointsFourFromTheCurveHitAndFiveDoNot) {
    ProbeGizmol& a = module(sampleCounts(0, 1), "A", 0, 0);
    ProbeGizmol& b = module(sampleCounts(1, 0), "B", 0, 0);
    // A straight vertical cable (searched by y) and a slanted one (searched by x).
    CableCurve vertical = curveOf(*scene_, a, b, GLVector(0, 100, 0), GLVector(0, 0, 0));
    // The vertical curve runs at x = 4, so this point is 0 away and (12, 60) is 8 away.
    EXPECT_TRUE(Cable::curveHitsPoint(vertical, 4, 60));
    EXPECT_FALSE(Cable::curveHitsPoint(vertical, 12, 60));
    CableCurve slanted = curveOf(*scene_, a, b, GLVector(0, 100, 0), GLVector(200, 0, 0));
    const float y = slanted.yAt(0.5f);
    const int x = static_cast<int>(slanted.xAt(0.5f));
    // The probe x must be exactly the curve's x at t = 0.5, so that only the vertical offset
    // matters.
    ASSERT_EQ(static_cast<float>(x), slanted.xAt(0.5f));
    const int iy = static_cast<int>(std::floor(y));
    // Pixel probes are whole numbers. When y is whole, the offsets 4 and 5 are tested exactly.
    // Otherwise the nearest rows near y + 4 are used, and floor(y + 5) + 1 always lies more than 5
    // above y.
    if (static_cast<float>(iy) == y) {
        EXPECT_TRUE(Cable::curveHitsPoint(slanted, x, iy + 4));
        EXPECT_FALSE(Cable::curveHitsPoint(slanted, x, iy + 5));
    } else {
        EXPECT_TRUE(Cable::curveHitsPoint(slanted, x, static_cast<int>(std::ceil(y + 3.5f))));
        EXPECT_FALSE(Cable::curveHitsPoint(slanted, x, static_cast<int>(std::floor(y + 5.0f)) + 1));
    }
}

TEST_F(SceneModelTest, CablesFindTheirEndsPickAndDieWithTheirBodies) {
    ProbeGizmol& a = module(sampleCounts(0, 2), "Osc", -100, 100);
    ProbeGizmol& b = module(sampleCounts(2, 0), "Out", 100, -100);
    ASSERT_TRUE(root_->addLink(LinkDescription(a.getId(), 1, b.getId(), 0)));
    // The result is not checked; the lookup below only requires that no cable exists for channel
    // 5.
    root_->addLink(LinkDescription(a.getId(), 5, b.getId(), 0));  // no such channel: refused or dead
    scene_->buildFromGroup();
    Cable* cable = scene_->findCable(LinkDescription(a.getId(), 1, b.getId(), 0));
    ASSERT_NE(cable, nullptr);
    EXPECT_EQ(scene_->findCable(LinkDescription(a.getId(), 5, b.getId(), 0)), nullptr);
    EXPECT_EQ(cable->getProducerConnector(), scene_->findConnector(a.getId(), Connector::Output, 1));
    // The second output sits at −100 + 16 = −84, and 100 − 8 = 92 hangs below the body.
    EXPECT_EQ(cable->getProducerConnector()->getPosition(), GLVector(-100 + 16, 92, 0));
    // A cable has two end handles: child 0 is bound to the producer end and child 1 to the
    // listener end.
    ASSERT_EQ(cable->children().size(), 2u);
    EXPECT_EQ(static_cast<ControlPoint*>(cable->children()[0])->getConnector(), cable->getProducerConnector());

    cable->setHighlighted(true);
    cable->setHighlighted(false);
    EXPECT_EQ(hoverTexts, (std::vector<std::string>{"Link from Osc to Out", ""}));

    // A rubber band over an end handle but away from the curve selects nothing of the cable.
    std::vector<GLObject*> hits;
    // The rectangle spans handle x − 1 to x + 9 and y + 1 to y + 9, so it covers the handle but
    // not the curve.
    const GLVector handle = cable->children()[0]->getPosition();
    scene_->pickRect(static_cast<int>(handle.x) - 1, static_cast<int>(handle.y) + 1,
                     static_cast<int>(handle.x) + 9, static_cast<int>(handle.y) + 9, hits);
    for (GLObject* hit : hits) EXPECT_NE(hit, cable);
    hits.clear();
    const CableCurve curve = Cable::curveBetween(*cable->getProducerConnector(), *cable->getListenerConnector());
    // A ±2 box around the truncated midpoint must report the cable exactly once.
    const int mx = static_cast<int>(curve.xAt(0.5f)), my = static_cast<int>(curve.yAt(0.5f));
    scene_->pickRect(mx - 2, my - 2, mx + 2, my + 2, hits);
    EXPECT_EQ(std::count(hits.begin(), hits.end(), cable), 1) << curve.xAt(0.5f) << "," << curve.yAt(0.5f);

    // Selecting the cable shows its handles; they follow their connectors, whatever moves them.
    cable->setSelected(true);
    auto* handleObject = static_cast<ControlPoint*>(cable->children()[1]);
    EXPECT_TRUE(handleObject->isSelected());
    // A handle snaps back to its connector however far it is moved.
    handleObject->translate(GLVector(500, 500, 0));
    EXPECT_EQ(handleObject->getPosition(), cable->getListenerConnector()->getPosition());

    // Removing the producer's body removes its cables from the scene at once.
    Body* producer = bodyOf(a);
    // Highlighting the body first shows that removing it also clears the scene's highlight.
    scene_->setHighlightedObject(producer);
    // removeChild hands the body back, and the test then owns and deletes it.
    ASSERT_EQ(scene_->removeChild(producer), producer);
    delete producer;
    EXPECT_EQ(scene_->findCable(LinkDescription(a.getId(), 1, b.getId(), 0)), nullptr);
    EXPECT_EQ(scene_->getHighlighted(), nullptr);
    EXPECT_EQ(scene_->findConnector(a.getId(), Connector::Output, 1), nullptr);
}

TEST_F(SceneModelTest, CableOfReplacedBodiesLivesAndUnlinkedEndsDie) {
    ProbeGizmol& a = module(sampleCounts(0, 1), "A", 0, 100);
    ProbeGizmol& b = module(sampleCounts(1, 0), "B", 0, -100);
    Body* first = Body::create(scene_.get(), &a, 100, 20, GLVector(), GLColor());
    Body::create(scene_.get(), &b, 100, 20, GLVector(), GLColor());
    // The cable is built only from the link's ids and finds its connectors through the existing
    // bodies.
    auto* cable = new Cable(scene_.get(), LinkDescription(a.getId(), 0, b.getId(), 0), GLColor());
    ASSERT_TRUE(cable->isAlive());
    // The body of A is made again: the cable finds the new connector.
    // Taken out without the scene's cable clean-up, as a re-make of the bodies does.
    auto takeOut = [&](GLObject* body) {
        GLObject* removed = scene_->GLObject::removeChild(body);
        scene_->connectorsChanged();
        return removed;
    };
    delete takeOut(first);
    // Re-creating the body for the same module lets the cable, and its producer handle, bind to
    // the new connector.
    Body* again = Body::create(scene_.get(), &a, 100, 20, GLVector(), GLColor());
    EXPECT_TRUE(cable->isAlive());
    EXPECT_EQ(cable->getProducerConnector()->getParent(), again);
    EXPECT_EQ(static_cast<ControlPoint*>(cable->children()[0])->getConnector(), cable->getProducerConnector());
    // Now B's body goes for good: the cable dies and the purge deletes it.
    delete takeOut(bodyOf(b));
    // The count is 1 because the dead cable is the only child purged.
    EXPECT_EQ(scene_->purgeDeadChildren(), 1);
    EXPECT_EQ(scene_->findCable(LinkDescription(a.getId(), 0, b.getId(), 0)), nullptr);
}

TEST_F(SceneModelTest, ConnectorLookupMatchesAScanInChildOrder) {
    ProbeGizmol& a = module(ChannelCounts::inLayoutOrder(2, 2, 1, 1, 0, 0, 0, 0), "A", 0, 0);
    ProbeGizmol& b = module(sampleCounts(1, 3), "B", 50, 0);
    // The root's own channels become fixed pins at the scene's top level, which the scan's first
    // branch covers.
    root_->setChannelCounts(ChannelCounts::inLayoutOrder(1, 1, 1, 0, 0, 0, 0, 0));
    scene_->buildFromGroup();
    auto scan = [&](const std::string& id, int direction, int index) -> Connector* {
        for (GLObject* child : scene_->children()) {
            if (auto* pin = dynamic_cast<Connector*>(child)) {
                if (pin->getModule()->getId() == id && pin->getDirection() == direction && pin->getIndex() == index)
                    return pin;
            } else if (auto* body = dynamic_cast<Body*>(child); body && body->getGizmol()->getId() == id) {
                for (GLObject* p : body->children())
                    if (auto* c = dynamic_cast<Connector*>(p); c && c->getDirection() == direction && c->getIndex() == index)
                        return c;
            }
        }
        return nullptr;
    };
    // 3 ids × 2 directions × 5 indices gives 30 comparisons, including indices past every channel
    // count, where both sides must give nullptr.
    for (const std::string& id : {a.getId(), b.getId(), root_->getId()})
        for (int direction = 0; direction < 2; ++direction)
            for (int index = 0; index < 5; ++index)
                EXPECT_EQ(scene_->findConnector(id, direction, index), scan(id, direction, index))
                    << id << " " << direction << " " << index;
    // The group's MIDI input is found by its channel id (1), not by its place among MIDI channels (0).
    Connector* midi = scene_->findConnector(root_->getId(), Connector::Output, 1);
    ASSERT_NE(midi, nullptr);
    EXPECT_EQ(midi->getKind(), 1);
}

TEST_F(SceneModelTest, GroupConnectorsSitTwentyInsideTheEdges) {
    // Three pins go to the top row and one to the bottom row. The root has no modules, so every
    // scene child is a pin.
    root_->setChannelCounts(ChannelCounts::inLayoutOrder(3, 1, 0, 0, 0, 0, 0, 0));
    scene_->buildFromGroup();
    std::vector<GLVector> top, bottom;
    for (GLObject* child : scene_->children()) {
        auto* pin = dynamic_cast<Connector*>(child);
        ASSERT_NE(pin, nullptr);
        // Group pins are fixed, so they cannot be selected.
        EXPECT_TRUE(pin->isFixed());
        (pin->getDirection() == Connector::Output ? top : bottom).push_back(pin->getPosition());
    }
    // Viewport 0 before any resize: the rows sit at y = -20 and 20.
    EXPECT_EQ(top, (std::vector<GLVector>{{-20, -20, 0}, {0, -20, 0}, {20, -20, 0}}));
    EXPECT_EQ(bottom, (std::vector<GLVector>{{0, 20, 0}}));
}

TEST_F(SceneModelTest, DuplexDeviceGetsTwoBodiesAndMovesKeepTheirGeometry) {
    // A duplex-like module: two stored geometries are used as they stand.
    ProbeGizmol& m = module(sampleCounts(2, 2), "Card", 0, 0);
    m.setGeometries({Geometry(0, -50, 100, 20), Geometry(0, 50, 100, 20)});
    // The last argument picks which stored geometry the body uses and which connectors it gets.
    Body* inputs = new Body(scene_.get(), &m, 100, 20, GLVector(), GLColor(), 0);
    Body* outputs = new Body(scene_.get(), &m, 100, 20, GLVector(), GLColor(), 1);
    EXPECT_EQ(inputs->getPosition(), GLVector(0, -50, 0));
    EXPECT_EQ(outputs->getPosition(), GLVector(0, 50, 0));
    ASSERT_EQ(inputs->children().size(), 2u);  // inputs only
    EXPECT_EQ(static_cast<Connector*>(inputs->children()[0])->getDirection(), Connector::Input);
    ASSERT_EQ(outputs->children().size(), 2u);  // outputs only
    EXPECT_EQ(static_cast<Connector*>(outputs->children()[0])->getDirection(), Connector::Output);
    // Both bodies are searched: the output connectors come from the second body.
    EXPECT_EQ(scene_->findConnector(m.getId(), Connector::Output, 0)->getParent(), outputs);

    // translateSelf keeps the stored size: (0 + 10, 50 + 5) gives (10, 55) with 100 × 20. moveTo
    // stores only the position, with size 0.
    outputs->translateSelf(10, 5, 0);
    EXPECT_EQ(m.getGeometry(1), Geometry(10, 55, 100, 20));
    outputs->moveTo(GLVector(30, 70, 0));
    EXPECT_EQ(m.getGeometry(1), Geometry(30, 70, 0, 0));
    // The connectors stayed behind on translateSelf and moved by the difference on moveTo.
    EXPECT_EQ(outputs->children()[0]->getPosition(), GLVector(20, 57, 0));
    EXPECT_EQ(m.getGeometry(0), Geometry(0, -50, 100, 20));
}

TEST_F(SceneModelTest, BodyHoverPointAndRectanglePicking) {
    ProbeGizmol& m = module(sampleCounts(1, 0), "Filter", 0, 0);
    Body* body = Body::create(scene_.get(), &m, 100, 20, GLVector(), GLColor());
    body->setHighlighted(true);
    body->setHighlighted(false);
    EXPECT_EQ(hoverTexts, (std::vector<std::string>{"Filter", ""}));
    std::vector<GLObject*> hits;
    scene_->pickPoint(static_cast<int>(body->getWidth()), 20, hits);  // the corner is inside
    EXPECT_EQ(hits, std::vector<GLObject*>{body});
    hits.clear();
    scene_->pickPoint(2, 24, hits);  // the input connector above the top edge
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], body->children()[0]);
    hits.clear();
    scene_->pickRect(-10, -10, 0, 0, hits);  // touching the corner only: strict comparisons
    EXPECT_TRUE(hits.empty());
    scene_->pickRect(-10, -10, 1, 1, hits);
    EXPECT_EQ(hits, std::vector<GLObject*>{body});
}

/// A probe that can follow a tempo source.
class TempoProbe : public ProbeGizmol {
public:
    // Adds the tempo-following capability to a probe with one sample input and one sample output.
    TempoProbe() : ProbeGizmol(sampleCounts(1, 1)) { capabilities_ |= GizmolCapability::FollowsTempo; }
};

TEST_F(SceneModelTest, BodyHoverNamesTheTempoSourceFollowed) {
    auto made = std::make_unique<TempoProbe>();
    ASSERT_TRUE(made->init());
    made->setName("Delay");
    auto& delay = static_cast<TempoProbe&>(*root_->addChild(std::move(made)));
    Body* body = Body::create(scene_.get(), &delay, 100, 20, GLVector(), GLColor());
    // Each highlight rebuilds the hover text, so the first one gives "Delay" and the one after the
    // sync source is set names the root, "main".
    body->setHighlighted(true);
    delay.setSyncSource(root_.get());
    root_->addListener(&delay);
    body->setHighlighted(true);
    body->setHighlighted(false);
    EXPECT_EQ(hoverTexts, (std::vector<std::string>{"Delay", "Delay synched to main", ""}));
}

TEST_F(SceneModelTest, ZoomExtentAndPath) {
    // zoomBy adds its argument with a lower limit of 0.25: −10 clamps to 0.25, then 0.25 + 0.5 =
    // 0.75.
    scene_->zoomBy(-10);
    EXPECT_EQ(root_->getZoom(), 0.25f);
    scene_->zoomBy(0.5f);
    EXPECT_EQ(root_->getZoom(), 0.75f);

    ProbeGizmol& one = module(sampleCounts(0, 0), "One", 100, 100);
    Body::create(scene_.get(), &one, 100, 20, GLVector(), GLColor());
    SceneExtent e = scene_->computeExtent();
    EXPECT_EQ((std::vector<float>{e.minX, e.minY, e.maxX, e.maxY}), (std::vector<float>{100, 100, 115, 115}));
    ProbeGizmol& two = module(sampleCounts(0, 0), "Two", -50, 20);
    Body::create(scene_.get(), &two, 100, 20, GLVector(), GLColor());
    e = scene_->computeExtent();
    EXPECT_EQ((std::vector<float>{e.minX, e.minY, e.maxX, e.maxY}), (std::vector<float>{-50, 0, 100, 100}));

    auto synth = std::make_unique<GizmolGroup>(root_.get());
    synth->setName("synth");
    auto& synthGroup = static_cast<GizmolGroup&>(*root_->addChild(std::move(synth)));
    auto voice = std::make_unique<GizmolGroup>(&synthGroup);
    voice->setName("voice");
    auto& voiceGroup = static_cast<GizmolGroup&>(*synthGroup.addChild(std::move(voice)));
    EXPECT_EQ(scene_->hudText(), "main");
    // The voice group has no children, so the reset scene is empty and the HUD shows the full path
    // of group names.
    scene_->reset(&voiceGroup);
    EXPECT_EQ(scene_->hudText(), "main / synth / voice");
    EXPECT_TRUE(scene_->children().empty());
}

TEST_F(SceneModelTest, DriverStringsChooseTheDefaults) {
    struct Case {
        const char* vendor;
        const char* renderer;
        long fontSize;
        long lights;
    };
    // Only the exact vendor words shown give size 14 and lights on. Mesa, and the lower-case
    // "nvidia" with "radeon", fall back to 12 and lights off.
    const Case cases[] = {{"NVIDIA Corporation", "GeForce", 14, 1},
                          {"AMD", "Radeon RX", 14, 1},
                          {"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", 12, 0},
                          {"nvidia", "radeon", 12, 0}};
    for (const Case& c : cases) {
        const GlSettings s = Scene::readGlSettings(GlDriverStrings{"", c.vendor, c.renderer, ""});
        EXPECT_EQ(s.fontSize, c.fontSize) << c.vendor;
        EXPECT_EQ(s.italicSize, c.fontSize) << c.vendor;
        EXPECT_EQ(s.hudFontSize, 12) << c.vendor;
        EXPECT_EQ(s.antialiasedLines, c.lights) << c.vendor;
        EXPECT_EQ(s.useLights, c.lights) << c.vendor;
    }
    // A stored /GL/useLights of 0 gives useLights 0 for these strings.
    AppConfig::instance().writeLong("/GL/useLights", 0);
    EXPECT_EQ(Scene::readGlSettings(GlDriverStrings{"", "ATI", "Radeon", ""}).useLights, 0);
}

TEST_F(SceneModelTest, DisplayFlagsComeFromTheAbsoluteKeys) {
    EXPECT_EQ(scene_->getDisplayFlags(), Scene::ShowSyncMarks | Scene::ShowProcessingModes);
    AppConfig::instance().writeLong("/show_masterslaves", 0);
    AppConfig::instance().writeLong("/show_processingmodes", 2);
    // A new scene is made because the flags are read from the keys when a scene is constructed,
    // and the stored values 0 and 2 leave neither flag set.
    Scene other(nullptr, root_.get());
    EXPECT_EQ(other.getDisplayFlags(), 0);
}

}  // namespace
}  // namespace sarnox::test
