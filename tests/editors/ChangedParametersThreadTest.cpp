// The editors' record of changed parameters marked from several threads while the GUI side drains it.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "editors/ChangedParameters.h"

namespace sarnox::test {
namespace {

// Each producer writes a value, then marks its id; the consumer reads the
// value of each id it drains. After the producers end and a last drain, the
// consumer has seen every producer's last value: no change is lost.
TEST(ChangedParametersThreadTest, EveryLastChangeOfSeveralProducersIsSeen) {
    constexpr int producers = 3;
    constexpr int rounds = 20000;
    ChangedParameters changed({0, 1, 2, 100});
    std::atomic<int> values[producers] = {};
    int seen[producers] = {};
    std::atomic<bool> done{false};

    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&, p] {
            for (int i = 1; i <= rounds; ++i) {
                values[p].store(i, std::memory_order_relaxed);
                changed.mark(p);
                if (i % 1000 == 0) changed.mark(55);  // not watched: everything
            }
        });
    std::thread finisher([&] {
        for (std::thread& thread : threads) thread.join();
        done.store(true);
    });
    auto drain = [&] {
        changed.drain([&](int id) {
            if (id < producers) seen[id] = values[id].load(std::memory_order_relaxed);
        });
    };
    while (!done.load()) drain();
    finisher.join();
    drain();
    for (int p = 0; p < producers; ++p) EXPECT_EQ(seen[p], rounds) << "producer " << p;
    EXPECT_FALSE(changed.pending());
}

}  // namespace
}  // namespace sarnox::test
