// Downloads behind a progress dialog: the transfer runs on a worker thread while the calling thread reports, and a
// cancel ends it promptly.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "factory/UrlFetcher.h"
#include "platform/UserNotifier.h"
#include "support/HttpTestServer.h"

namespace sarnox {
namespace {

using Clock = std::chrono::steady_clock;

/// What the user waits at most between Cancel and the end of the transfer, in milliseconds.
constexpr long cancelBoundMs = 1000;

long millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

/// Records the updates and the thread they come from; cancels at the first
/// update that shows `cancelAtValue` (-1: never).
class RecordingProgress : public ProgressReporter {
public:
    explicit RecordingProgress(int cancelAtValue) : cancelAtValue_(cancelAtValue) {}

    bool update(int value, const std::string&) override {
        values.push_back(value);
        threads.push_back(std::this_thread::get_id());
        if (cancelAtValue_ >= 0 && value == cancelAtValue_ && !cancelled) {
            cancelled = true;
            cancelledAt = Clock::now();
        }
        return !cancelled;
    }

    std::vector<int> values;
    std::vector<std::thread::id> threads;
    bool cancelled = false;
    Clock::time_point cancelledAt;

private:
    int cancelAtValue_;
};

class UrlFetcherThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server_.running()) GTEST_SKIP() << server_.error();
    }

    test::HttpTestServer server_;
};

TEST_F(UrlFetcherThreadTest, BehindAProgressDialogTheCallingThreadReportsUntilTheUserCancels) {
    // The stalling server announces 1000 bytes and sends 10: one percent, then nothing for half a minute.
    RecordingProgress progress(10);
    FetchOptions options;
    options.progress = &progress;
    FetchFailure failure = FetchFailure::Other;
    try {
        fetchUrl(server_.url("/stall/Drums.ggrp"), options);
        ADD_FAILURE() << "a cancelled transfer gave a document";
    } catch (const FetchError& error) {
        failure = error.failure();
    }
    const Clock::time_point end = Clock::now();

    EXPECT_EQ(failure, FetchFailure::Cancelled);
    ASSERT_TRUE(progress.cancelled) << "the share received reached the dialog";
    EXPECT_LT(millisecondsBetween(progress.cancelledAt, end), cancelBoundMs);
    for (std::thread::id thread : progress.threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(UrlFetcherThreadTest, BehindAProgressDialogADocumentArrivesWholeAndTheDialogReachesItsMaximum) {
    const std::string bytes(300000, 'g');
    server_.addFile("big.ggrp", bytes);
    RecordingProgress progress(-1);
    FetchOptions options;
    options.progress = &progress;
    EXPECT_EQ(fetchUrl(server_.url("/big.ggrp"), options), bytes);
    ASSERT_FALSE(progress.values.empty());
    EXPECT_EQ(progress.values.back(), fetchProgressMaximum) << "a dialog that hides at its maximum goes";

    // A failure is reported as one, with the dialog closed first as well.
    RecordingProgress failing(-1);
    options.progress = &failing;
    try {
        fetchUrl(server_.url("/missing.ggrp"), options);
        ADD_FAILURE() << "a missing document was fetched";
    } catch (const FetchError& error) {
        EXPECT_EQ(error.httpStatus(), 404);
    }
    ASSERT_FALSE(failing.values.empty());
    EXPECT_EQ(failing.values.back(), fetchProgressMaximum);
}

}  // namespace
}  // namespace sarnox
