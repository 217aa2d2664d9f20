// Stress test: selections are pasted into, and layouts read beside, a group whose modules another thread processes.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/BoardLayout.h"
#include "engine/GizmolGroup.h"
#include "factory/LayoutTestModules.h"
#include "factory/XMLSerializer.h"
#include "support/BlockThread.h"

namespace sarnox {
namespace {

using namespace sarnox::test;

TEST(LayoutPasteThreadTest, PastesJoinAGroupThatIsBeingProcessed) {
    LayoutEnvironment environment;
    TempDir folder;
    BoardLayout layout;
    GizmolGroup& root = *layout.getRootGroup();
    auto producer = std::make_unique<TypedProbe>("test.Probe", "Probe");
    producer->setId("UID_P");
    ASSERT_TRUE(producer->init());
    auto consumer = std::make_unique<TypedProbe>("test.Probe", "Probe");
    consumer->setId("UID_C");
    ASSERT_TRUE(consumer->init());
    root.addChild(std::move(producer));
    Gizmol& sink = *root.addChild(std::move(consumer));
    ASSERT_TRUE(root.addLink(LinkDescription("UID_P", 0, "UID_C", 0)));

    // A copy of the producer with its cable into the consumer.
    std::string selection;
    {
        XMLSerializer copier(1, true);
        selection = copier.selectionText(
            {SelectedObject::body(root.getChild("UID_P")), SelectedObject::cable(LinkDescription("UID_P", 0, "UID_C", 0))});
    }
    // A layout file to read beside the running one.
    {
        XMLSerializer saver(0, false);
        saver.save(layout, folder.file("running.gizmol"));
    }

    BlockThread blocks(64, [&sink](std::int64_t t) {
        float* samples = nullptr;
        sink.getOutputBuffer(0, t, &samples, nullptr, nullptr, nullptr);
    });
    std::vector<std::string> pasted;
    for (int step = 0; step < 40; ++step) {
        XMLSerializer paster(step + 1, false);
        ASSERT_TRUE(paster.pasteSelection(selection, root));
        pasted.push_back(paster.idRemap().at("UID_P"));
        if (step % 3 == 2) {  // a cut of an earlier copy
            root.removeChild(pasted.front()).reset();
            pasted.erase(pasted.begin());
        }
        if (step % 10 == 0) {
            XMLSerializer reader(step + 1, false);
            EXPECT_NE(reader.load(folder.file("running.gizmol")), nullptr);
        }
        if (step % 8 == 0) blocks.waitForBlocks(1);
    }
    blocks.waitForBlocks(2);
    blocks.stop();
    EXPECT_EQ(sink.getInputLinkCount(0), static_cast<std::int32_t>(1 + pasted.size()));
    EXPECT_EQ(root.getChildCount(), 2 + pasted.size());
}

}  // namespace
}  // namespace sarnox
