// The rate-limited lock-free log of the processing thread, drained to standard output by another thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace sarnox {

/// Log lines from the processing side.
///
/// The processing thread may not write to a stream (that allocates and
/// locks), so it formats a line into a fixed record and pushes it on a
/// lock-free ring; a thread that may block — the GUI's idle loop, a timer, or
/// the drain thread started here — writes the lines to standard output with
/// drain(). Lines beyond the rate limit, lines that find the ring full and
/// lines pushed while another thread is pushing are dropped and counted; the
/// next drain reports how many.
class ProcessingLog {
public:
    /// Longest line kept (longer lines are cut), without the terminating 0.
    static constexpr std::size_t maxLineLength = 247;
    /// Lines the ring holds between two drains.
    static constexpr std::size_t ringCapacity = 256;

    /// Formats a line (printf style, a line break is added on output) and
    /// queues it. False when it was dropped. Keep formats simple (integers,
    /// strings, fixed floats): they must not need the allocator.
    /// Processing thread only; does not allocate.
    static bool log(const char* format, ...) __attribute__((format(printf, 1, 2)));

    /// Queues a line as it is. False when it was dropped.
    /// Processing thread only; does not allocate.
    static bool logText(const char* text);

    /// Writes every queued line to out (standard output by default), preceded
    /// by "Processing log: <n> lines dropped" when lines were dropped since the
    /// last drain; returns the number of lines written. Never on the processing
    /// thread. GUI thread (or the drain thread).
    static std::size_t drain(std::FILE* out = stdout);

    /// Starts a thread that drains every interval (does nothing when one
    /// runs). GUI thread.
    static void startDrainThread(double intervalSeconds = 0.1);

    /// Stops the drain thread after a last drain. GUI thread.
    static void stopDrainThread();

    /// Sets the rate limit: on average linesPerSecond lines, with bursts of up
    /// to burstLines (defaults 50 and 100). GUI thread, while no line is pushed.
    static void setRateLimit(double linesPerSecond, double burstLines);

    /// Lines dropped since the program started. Any thread; lock-free.
    static std::uint64_t droppedLines();
};

}  // namespace sarnox
