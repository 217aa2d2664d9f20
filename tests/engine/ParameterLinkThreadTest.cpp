// Parameter links made, removed and followed while the processing thread sets and notifies values.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "engine/ParameterPool.h"
#include "engine/ParameterSource.h"
#include "engine/VirtualParameter.h"
#include "tests/support/RecordingNotifier.h"

namespace sarnox {
namespace {

// A module whose change hook both threads may run.
class CountingSource : public ParameterSource {
public:
    explicit CountingSource(std::string id) : id_(std::move(id)) { setName(id_); }
    const std::string& getId() const override { return id_; }
    void parameterChanged(int) override { changes.fetch_add(1, std::memory_order_relaxed); }

    Parameter* addReal(int id, ParameterCurve curve) {
        return addParameter(std::make_unique<Parameter>(this, id, "Real", 0.0f, ParameterWidget::Slider, true, "", 3,
                                                        0.0f, 1.0f, 0.0f, curve));
    }
    Parameter* addText(int id) {
        return addParameter(std::make_unique<Parameter>(this, id, "Text", std::string("start"),
                                                        ParameterWidget::TextBox, true, "", ParameterCurve::Linear));
    }
    Parameter* addExported(int id, Parameter* target) {
        return addParameter(std::make_unique<VirtualParameter>(this, id, target));
    }
    std::unique_ptr<Parameter> take(int id) { return takeParameter(id); }
    Parameter* enter(std::unique_ptr<Parameter> parameter) { return addParameter(std::move(parameter)); }

    std::atomic<int> changes{0};

private:
    std::string id_;
};

TEST(ParameterLinkThreadTest, LinkingAndSettingOnTheGuiWhileBlocksNotify) {
    ParameterPool::release();
    test::RecordingNotifier notifier;  // refusals are expected now and then
    CountingSource driver("UID_1"), follower("UID_2"), module("UID_3"), group("UID_4");
    Parameter* knob = driver.addReal(0, ParameterCurve::Linear);
    Parameter* driverText = driver.addText(1);
    Parameter* level = follower.addReal(0, ParameterCurve::Gain10dB);
    Parameter* label = follower.addText(1);
    Parameter* cutoff = module.addReal(0, ParameterCurve::Cube);
    Parameter* exported = group.addExported(0, cutoff);
    ParameterPool& pool = ParameterPool::instance();

    constexpr int kGuiRounds = 400;
    std::atomic<bool> guiDone{false};
    std::atomic<int> blocksRun{0};

    // The processing thread: one block after another, skipping those the GUI
    // holds. It reaches parameters only through their owners' tables, as the
    // modules do.
    std::thread processing([&] {
        int round = 0;
        while (!guiDone.load(std::memory_order_acquire) || blocksRun.load(std::memory_order_relaxed) < 50) {
            {
                BlockLockGuard block;
                if (!block.ownsLock()) {
                    EngineLock::instance().countSkippedBlock();
                } else {
                    ++round;
                    driver.setParameterFloat(0, float(round % 100) / 100.0f);
                    driver.notifyParameterChanged(0);
                    driver.setParameterString(1, std::to_string(round));
                    driver.notifyParameterChanged(1);
                    std::string text;
                    label->getString(text);
                    float value = 0.0f;
                    if (Parameter* current = group.getParameter(0)) current->getFloat(value);
                    std::string name = follower.getName();
                    blocksRun.fetch_add(1, std::memory_order_relaxed);
                }
            }
            // A real processing thread waits for its next period between blocks;
            // without the pause the GUI thread rarely wins the lock.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });

    // The GUI thread: links come and go, values and texts are set and read.
    for (int round = 0; round < kGuiRounds; ++round) {
        pool.link(knob, level);
        pool.link(knob, exported);
        pool.link(driverText, label);
        pool.link(exported, level);  // refused once made, until the exported parameter is retired
        level->setFloat(0.5f);
        exported->setFloat(0.25f);
        label->setString("gui " + std::to_string(round));
        float value = 0.0f;
        level->getFloat(value);
        std::string text;
        label->getString(text);
        follower.setName(round % 2 ? "Follower" : "Renamed");
        pool.unlink(knob, level);
        if (round % 3 == 0) pool.unlink(knob, exported);
        if (round % 5 == 0) pool.unlink(driverText, label);
        if (round % 7 == 0) {
            // The exported parameter is retired and made again.
            pool.unlink(knob, exported);
            pool.removeParameter(exported);
            std::unique_ptr<Parameter> retired = group.take(0);
            retired.reset();
            exported = group.addExported(0, cutoff);
        }
    }
    guiDone.store(true, std::memory_order_release);
    processing.join();

    EXPECT_GE(blocksRun.load(), 50);
    EXPECT_GT(module.changes.load(), 0);
    pool.removeSource(driver);
    pool.removeSource(group);
    ParameterPool::release();
}

}  // namespace
}  // namespace sarnox
