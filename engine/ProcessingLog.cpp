// The rate-limited lock-free log of the processing thread, drained to standard output by another thread.
#include "engine/ProcessingLog.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/SpscRing.h"

namespace sarnox {

namespace {

struct LogRecord {
    char text[ProcessingLog::maxLineLength + 1];
};

/// Everything static lives here, constant-initialised before main: the first
/// log() on the processing thread constructs nothing.
struct LogState {
    SpscRing<LogRecord, ProcessingLog::ringCapacity> ring;
    std::atomic_flag producing = ATOMIC_FLAG_INIT;
    std::atomic<std::uint64_t> dropped{0};     // since the program started
    std::atomic<std::uint64_t> unreported{0};  // since the last drain
    // Token bucket, touched only by the producer holding `producing`
    // (and by setRateLimit while no producer runs).
    double linesPerSecond = 50.0;
    double burstLines = 100.0;
    double tokens = 100.0;
    std::int64_t lastRefillNanos = 0;
};

LogState state;

std::mutex drainMutex;  // one drainer at a time

std::mutex threadMutex;
std::condition_variable threadWake;
std::thread drainThread;
bool drainThreadStop = false;

std::int64_t monotonicNanos() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void countDrop() {
    state.dropped.fetch_add(1, std::memory_order_relaxed);
    state.unreported.fetch_add(1, std::memory_order_relaxed);
}

/// Takes a token from the bucket; false when the rate limit is reached.
bool takeToken() {
    const std::int64_t now = monotonicNanos();
    if (state.lastRefillNanos == 0) state.lastRefillNanos = now;
    state.tokens += static_cast<double>(now - state.lastRefillNanos) * 1e-9 * state.linesPerSecond;
    state.lastRefillNanos = now;
    if (state.tokens > state.burstLines) state.tokens = state.burstLines;
    if (state.tokens < 1.0) return false;
    state.tokens -= 1.0;
    return true;
}

/// Runs fill(record) and queues the record when the line may go out.
template <typename Fill>
bool queue(Fill&& fill) {
    if (state.producing.test_and_set(std::memory_order_acquire)) {
        countDrop();  // another thread is pushing right now
        return false;
    }
    bool queued = false;
    if (takeToken()) {
        LogRecord record;
        fill(record);
        queued = state.ring.push(record);
    }
    if (!queued) {
        state.unreported.fetch_add(1, std::memory_order_relaxed);
        state.dropped.fetch_add(1, std::memory_order_relaxed);
    }
    state.producing.clear(std::memory_order_release);
    return queued;
}

}  // namespace

bool ProcessingLog::log(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    bool queued = queue([&](LogRecord& record) {
        int length = std::vsnprintf(record.text, sizeof record.text, format, arguments);
        if (length < 0) record.text[0] = '\0';
    });
    va_end(arguments);
    return queued;
}

bool ProcessingLog::logText(const char* text) {
    return queue([&](LogRecord& record) {
        std::size_t length = text ? strnlen(text, maxLineLength) : 0;
        if (length) std::memcpy(record.text, text, length);
        record.text[length] = '\0';
    });
}

std::size_t ProcessingLog::drain(std::FILE* out) {
    std::lock_guard<std::mutex> guard(drainMutex);
    std::uint64_t dropped = state.unreported.exchange(0, std::memory_order_relaxed);
    if (dropped) std::fprintf(out, "Processing log: %llu lines dropped\n", static_cast<unsigned long long>(dropped));
    std::size_t written = state.ring.drain([out](const LogRecord& record) {
        std::fputs(record.text, out);
        std::fputc('\n', out);
    });
    if (written || dropped) std::fflush(out);
    return written;
}

void ProcessingLog::startDrainThread(double intervalSeconds) {
    std::lock_guard<std::mutex> guard(threadMutex);
    if (drainThread.joinable()) return;
    drainThreadStop = false;
    const auto interval = std::chrono::duration<double>(intervalSeconds > 0.0 ? intervalSeconds : 0.1);
    drainThread = std::thread([interval] {
        std::unique_lock<std::mutex> lock(threadMutex);
        while (!drainThreadStop) {
            threadWake.wait_for(lock, interval);
            lock.unlock();
            drain();
            lock.lock();
        }
    });
}

void ProcessingLog::stopDrainThread() {
    std::thread stopping;
    {
        std::lock_guard<std::mutex> guard(threadMutex);
        if (!drainThread.joinable()) return;
        drainThreadStop = true;
        stopping = std::move(drainThread);
    }
    threadWake.notify_all();
    stopping.join();
    drain();
}

void ProcessingLog::setRateLimit(double linesPerSecond, double burstLines) {
    while (state.producing.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    state.linesPerSecond = linesPerSecond > 0.0 ? linesPerSecond : 0.0;
    state.burstLines = burstLines >= 1.0 ? burstLines : 1.0;
    state.tokens = state.burstLines;
    state.lastRefillNanos = 0;
    state.producing.clear(std::memory_order_release);
}

std::uint64_t ProcessingLog::droppedLines() { return state.dropped.load(std::memory_order_relaxed); }

}  // namespace sarnox
