// Tests of GuiHandOver: parameter reactions recorded inside a block and run again at GUI idle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/GuiHandOver.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "engine/ParameterSource.h"

namespace sarnox {
namespace {

/// A source whose reaction to a change is "heavy" (would allocate) and goes through a hand-over.
class HeavySource : public ParameterSource {
public:
    // Registers parameters 0, 1 and 70; the test below shows that a deferred 70 is not replayed by
    // its own id.
    HeavySource() {
        for (int id : {0, 1, 70})
            addParameter(std::make_unique<Parameter>(this, id, "P" + std::to_string(id), 0.0f,
                                                     ParameterWidget::Slider, true, "", 3, 0.0f, 1.0f, 0.1f,
                                                     ParameterCurve::Linear));
    }
    const std::string& getId() const override { return id_; }
    void parameterChanged(int id) override {
        // Outside a block this returns false and the reaction runs at once. Inside a block the id
        // is kept, and later replayed at GUI idle by calling this method again; by then it must
        // reach `ran`, as the idle tests expect.
        if (handOver.deferredToGui(id)) {
            ++deferred;
            return;
        }
        ran.push_back(id);
    }

    std::string id_ = "UID_heavy";
    std::vector<int> ran;  // reactions run whole, in order
    int deferred = 0;
    // Declared last, so it is built after the parameters. Each source adds one GUI idle listener,
    // as the destruction test counts.
    GuiHandOver handOver{*this};
};

TEST(GuiHandOver, OutsideABlockTheReactionRunsAtOnce) {
    HeavySource source;
    // No BlockLockGuard is held, so nothing is deferred.
    source.notifyParameterChanged(1);
    EXPECT_EQ(source.ran, (std::vector<int>{1}));
    EXPECT_FALSE(source.handOver.pending());
    // With nothing pending, an idle broadcast must not run the reaction a second time.
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(source.ran, (std::vector<int>{1}));
}

TEST(GuiHandOver, InsideABlockTheReactionWaitsForTheNextGuiIdleAndRunsOncePerId) {
    HeavySource source;
    {
        BlockLockGuard block;
        // If the guard did not get the lock, the changes would not count as inside a block and the
        // test would prove nothing.
        ASSERT_TRUE(block.ownsLock());
        // Four notifications are each deferred, but only the distinct ids 0 and 1 are kept.
        for (int id : {1, 0, 1, 1}) source.notifyParameterChanged(id);
    }
    EXPECT_TRUE(source.ran.empty());
    EXPECT_EQ(source.deferred, 4);
    EXPECT_TRUE(source.handOver.pending());
    GuiIdleGenerator::instance().idle();
    // Replayed in id order, not arrival order (1 arrived first), and each id once.
    EXPECT_EQ(source.ran, (std::vector<int>{0, 1}));
    EXPECT_FALSE(source.handOver.pending());
    // The first idle emptied the pending set, so a second idle adds nothing.
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(source.ran, (std::vector<int>{0, 1}));
}

TEST(GuiHandOver, IdsBeyondTheRecordedOnesRunTheWholeReactionFirst) {
    HeavySource source;
    {
        BlockLockGuard block;
        source.notifyParameterChanged(1);
        source.notifyParameterChanged(70);
    }
    GuiIdleGenerator::instance().idle();
    // Id -1 stands for the whole reaction and runs before the recorded id 1; 70 is not replayed on
    // its own.
    EXPECT_EQ(source.ran, (std::vector<int>{-1, 1}));
}

TEST(GuiHandOver, ASourceLeavesTheIdleBroadcastWhenDestroyed) {
    GuiIdleGenerator& generator = GuiIdleGenerator::instance();
    // Taken first, so the check does not depend on listeners left by other code.
    const std::size_t before = generator.listenerCount();
    {
        auto source = std::make_unique<HeavySource>();
        EXPECT_EQ(generator.listenerCount(), before + 1);
        // Declared after the source, so the lock is released before the source is destroyed with
        // id 0 still pending.
        BlockLockGuard block;
        source->notifyParameterChanged(0);
    }
    // Destroyed with a change pending: nothing is left to call.
    EXPECT_EQ(generator.listenerCount(), before);
    // Must not reach the destroyed source.
    generator.idle();
}

}  // namespace
}  // namespace sarnox
