// Stress test: selections are pasted into, and layouts read beside, a group whose modules another thread processes.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/BoardLayout.h"
#include "engine/EngineLock.h"
#include "engine/GizmolGroup.h"
#include "factory/LayoutTestModules.h"
#include "factory/XMLSerializer.h"

namespace sarnox {
namespace {

using namespace sarnox::test;

/// Runs blocks on its own thread until stopped, pulling the consumer's first output.
class BlockThread {
public:
    explicit BlockThread(Gizmol& consumer) : consumer_(consumer) {
        thread_ = std::thread([this] { run(); });
    }
    ~BlockThread() { stop(); }

    void stop() {
        done_.store(true);
        if (thread_.joinable()) thread_.join();
    }
    long blocks() const { return blocks_.load(); }
    void waitForBlocks(long n) const {
        const long target = blocks() + n;
        while (blocks() < target) std::this_thread::yield();
    }

private:
    void run() {
        std::int64_t t = 0;
        while (!done_.load()) {
            {
                BlockLockGuard block;
                if (block.ownsLock()) {
                    float* samples = nullptr;
                    consumer_.getOutputBuffer(0, t, &samples, nullptr, nullptr, nullptr);
                    t += 64;
                    blocks_.fetch_add(1);
                } else {
                    EngineLock::instance().countSkippedBlock();
                }
            }
            // A short gap between blocks, as between audio callbacks, lets the editing thread in.
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }

    Gizmol& consumer_;
    std::atomic<bool> done_{false};
    std::atomic<long> blocks_{0};
    std::thread thread_;
};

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

    BlockThread blocks(sink);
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
