// The latch by which the processing thread asks the GUI thread to stop processing after a failed block.
#pragma once

#include <atomic>

namespace sarnox {

/// A device whose block failed must not stop processing from its own callback
/// (stopping joins the very thread it runs on, and the box that explains the
/// stop belongs to the GUI thread). It raises this latch instead; the main
/// window takes it on its next idle tick, stops processing and shows the reason.
class ProcessingStopRequest {
public:
    /// Asks for a stop. The reason is a text with static storage (a literal),
    /// shown to the user; a later request before the GUI took the first one
    /// keeps the first reason. Any thread; lock-free; does not allocate.
    static void raise(const char* reason) noexcept {
        const char* expected = nullptr;
        reason_.compare_exchange_strong(expected, reason ? reason : "", std::memory_order_acq_rel);
    }

    /// The pending request's reason, clearing the latch; null when none waits.
    /// GUI thread; lock-free.
    static const char* take() noexcept { return reason_.exchange(nullptr, std::memory_order_acq_rel); }

    /// True when a request waits. Any thread; lock-free.
    static bool pending() noexcept { return reason_.load(std::memory_order_acquire) != nullptr; }

private:
    static inline std::atomic<const char*> reason_{nullptr};
};

}  // namespace sarnox
