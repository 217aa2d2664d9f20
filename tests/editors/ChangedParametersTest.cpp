// The editors' record of changed parameters: flags per watched id and the mark that asks for everything.
#include <vector>

#include <gtest/gtest.h>

#include "editors/ChangedParameters.h"

namespace sarnox::test {
namespace {

// Collects the ids that drain passes to its callback, in the order they are passed.
std::vector<int> drained(ChangedParameters& changed) {
    std::vector<int> ids;
    changed.drain([&](int id) { ids.push_back(id); });
    return ids;
}

TEST(ChangedParametersTest, ChangesOfWatchedIdsAreShownOnceEachAscending) {
    // The watched ids are kept once each and in ascending order, so {3, -2, 0, 3} becomes {-2, 0,
    // 3}.
    ChangedParameters changed({3, -2, 0, 3});
    EXPECT_EQ(changed.watchedIds(), (std::vector<int>{-2, 0, 3}));
    EXPECT_FALSE(changed.pending());
    EXPECT_TRUE(drained(changed).empty());
    changed.mark(3);
    changed.mark(-2);
    changed.mark(3);
    EXPECT_TRUE(changed.pending());
    // Three marks give two ids: marking 3 twice counts once, and the drain reports -2 before 3.
    EXPECT_EQ(drained(changed), (std::vector<int>{-2, 3}));
    EXPECT_FALSE(changed.pending());
    EXPECT_TRUE(drained(changed).empty());
}

TEST(ChangedParametersTest, AnIdNotWatchedOrMarkAllAsksForEveryWatchedId) {
    ChangedParameters changed({0, 1, 2});
    // 7 is not among the watched ids, so the drain reports every watched id.
    changed.mark(7);
    EXPECT_EQ(drained(changed), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(drained(changed).empty()) << "the mark is taken by the drain";
    changed.markAll();
    EXPECT_EQ(drained(changed), (std::vector<int>{0, 1, 2}));
}

// Marking 0 again inside the callback is not delivered in the same drain; it stays pending, so the
// next drain reports 0.
TEST(ChangedParametersTest, AChangeMadeWhileDrainingIsKeptForTheNextDrain) {
    ChangedParameters changed({0, 1});
    changed.mark(0);
    std::vector<int> seen;
    changed.drain([&](int id) {
        seen.push_back(id);
        changed.mark(0);  // the refresh's own reading races a new change
    });
    EXPECT_EQ(seen, (std::vector<int>{0}));
    EXPECT_EQ(drained(changed), (std::vector<int>{0}));
}

}  // namespace
}  // namespace sarnox::test
