// The process-wide single instance of a service, made on first use.
#pragma once

#include <atomic>
#include <mutex>

/// Base of the program's services (device manager, factory, parameter pool, ...):
/// `T::instance()` makes the one instance on first use and returns it after;
/// `T::release()` deletes it (at shut-down, or between tests), and a later
/// `instance()` makes a fresh one.
///
/// The first use, and every release, happens on the GUI thread; reading an
/// existing instance is lock-free, so the processing thread may do it.
template <typename T>
class Singleton {
public:
    /// The instance, made on first use. Any thread once made; the first call on the GUI thread.
    static T& instance() {
        T* existing = instance_.load(std::memory_order_acquire);
        if (existing) return *existing;
        std::lock_guard<std::mutex> guard(creation_);
        existing = instance_.load(std::memory_order_relaxed);
        if (!existing) {
            existing = new T();
            instance_.store(existing, std::memory_order_release);
        }
        return *existing;
    }

    /// The instance, or null when none was made yet. Any thread; lock-free.
    static T* existingInstance() { return instance_.load(std::memory_order_acquire); }

    /// Deletes the instance when there is one. GUI thread; no block may be running.
    static void release() {
        std::lock_guard<std::mutex> guard(creation_);
        T* existing = instance_.exchange(nullptr, std::memory_order_acq_rel);
        delete existing;
    }

protected:
    /// For a service that something else owns and deletes (the groups library
    /// is owned by the Factory): its destructor calls this, so that a later
    /// instance() makes a new one instead of handing out the deleted object.
    /// Does nothing when self is not the instance. GUI thread.
    static void forgetInstance(const T* self) {
        T* expected = const_cast<T*>(self);
        instance_.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    }

    Singleton() = default;
    virtual ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline std::atomic<T*> instance_{nullptr};
    static inline std::mutex creation_;
};
