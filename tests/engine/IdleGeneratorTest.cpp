// Tests of the idle broadcasters and the editor base.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/GizmolGUI.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/NonGuiIdleGenerator.h"

namespace sarnox {
namespace {

// Logs its name on each broadcast, then runs the optional `during` hook so a test can change the
// listener list mid-broadcast. `log_` is a reference and must outlive the recorder.
struct Recorder : GuiIdleListener {
    Recorder(std::vector<int>& log, int name) : log_(log), name_(name) {}
    void onGuiIdle() override {
        log_.push_back(name_);
        if (during) during();
    }
    std::function<void()> during;
    std::vector<int>& log_;
    int name_;
};

class IdleGeneratorTest : public testing::Test {
protected:
    // Drops the singleton after each test, so entries left by one test do not reach the next.
    void TearDown() override { GuiIdleGenerator::release(); }
    GuiIdleGenerator& generator = GuiIdleGenerator::instance();
    std::vector<int> log;
};

TEST_F(IdleGeneratorTest, BroadcastCallsEveryEntryInOrder) {
    generator.idle();  // no listeners: nothing
    Recorder a(log, 1), b(log, 2);
    generator.addListener(&a);
    generator.addListener(&b);
    // Entries are not de-duplicated: `a` is called twice in each broadcast.
    generator.addListener(&a);
    // Null gives no call in the log, and removing null later reports false, so it is not kept.
    generator.addListener(nullptr);
    generator.idle();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 1}));
    // Only the first entry for `a` goes; its second entry stays and still logs 1 after `b`.
    EXPECT_TRUE(generator.removeListener(&a));
    log.clear();
    generator.idle();
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
    EXPECT_FALSE(generator.removeListener(nullptr));
    Recorder stranger(log, 9);
    // A listener that was never added reports false and leaves the list as it was.
    EXPECT_FALSE(generator.removeListener(&stranger));
}

TEST_F(IdleGeneratorTest, ListenerRemovingItselfMakesTheNextOneMissThisBroadcast) {
    Recorder a(log, 1), b(log, 2), c(log, 3);
    // Removing the entry being called shifts `b` into its slot, and the broadcast moves past that
    // slot.
    a.during = [&] { generator.removeListener(&a); };
    generator.addListener(&a);
    generator.addListener(&b);
    generator.addListener(&c);
    generator.idle();
    // `b` missed the first round; the second round reaches `b` and `c`.
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
    log.clear();
    generator.idle();
    EXPECT_EQ(log, (std::vector<int>{2, 3}));
}

TEST_F(IdleGeneratorTest, ListenerAddedDuringABroadcastIsCalledInTheSameRound) {
    Recorder a(log, 1), late(log, 2);
    a.during = [&] {
        // The size check makes the hook add `late` only on the first call.
        if (log.size() == 1) generator.addListener(&late);
    };
    generator.addListener(&a);
    generator.idle();
    // An entry appended while the broadcast runs is reached in that same broadcast.
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

// The non-GUI generator keeps the same add and remove contract, with `idle()` as the callback.
// There is no fixture here, so the test releases the singleton itself.
TEST(NonGuiIdleGeneratorTest, BroadcastCallsIdle) {
    struct Counter : NonGuiIdleListener {
        void idle() override { ++calls; }
        int calls = 0;
    } counter;
    NonGuiIdleGenerator& generator = NonGuiIdleGenerator::instance();
    generator.addListener(&counter);
    generator.idle();
    generator.idle();
    EXPECT_EQ(counter.calls, 2);
    EXPECT_TRUE(generator.removeListener(&counter));
    EXPECT_FALSE(generator.removeListener(&counter));
    NonGuiIdleGenerator::release();
}

// `Plain` gives the base's pure getters fixed values; the rectangle under test is the one the base
// keeps for itself.
TEST(GizmolGUITest, NewEditorIsHiddenWithTheDefaultRectangle) {
    struct Plain : GizmolGUI {
        int getWidth() override { return 0; }
        int getHeight() override { return 0; }
        int getX() override { return 0; }
        int getY() override { return 0; }
    } editor;
    // A new editor starts at (-1, -1) with zero size.
    EXPECT_EQ(editor.getRect(), Geometry(-1, -1, 0, 0));
    EXPECT_FALSE(editor.isShown());
    editor.show(true);  // the base does nothing
    EXPECT_FALSE(editor.isShown());
    editor.setRect(Geometry(1, 2, 3, 4));
    EXPECT_EQ(editor.getRect(), Geometry(1, 2, 3, 4));
}

}  // namespace
}  // namespace sarnox
