// A fixed-size slot through which any thread hands one status-bar text to the GUI thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>

namespace sarnox {

/// One pending status text. Writers and the reader try a spin flag once and
/// give up when it is taken, so no thread ever waits: a writer that loses its
/// try drops its text (the status bar shows texts, not a log), and the reader
/// looks again on its next idle tick. Texts longer than the slot are cut.
class StatusTextSlot {
public:
    static constexpr std::size_t capacity = 256;

    /// Stores the text as the pending one (replacing an unread one); false
    /// when the slot was busy and the text was dropped.
    /// Any thread; lock-free; does not allocate.
    bool tryPost(const char* text) noexcept {
        if (busy_.test_and_set(std::memory_order_acquire)) return false;
        std::size_t length = text ? std::strlen(text) : 0;
        if (length >= capacity) length = capacity - 1;
        if (length) std::memcpy(text_, text, length);
        text_[length] = '\0';
        pending_ = true;
        busy_.clear(std::memory_order_release);
        return true;
    }

    /// Moves the pending text into `out`; false when none waits or the slot
    /// was busy. GUI thread (allocates into `out`).
    bool take(std::string& out) {
        if (busy_.test_and_set(std::memory_order_acquire)) return false;
        bool had = pending_;
        if (had) out.assign(text_);
        pending_ = false;
        busy_.clear(std::memory_order_release);
        return had;
    }

private:
    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
    bool pending_ = false;
    char text_[capacity] = {};
};

}  // namespace sarnox
