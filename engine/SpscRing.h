// The lock-free single-producer/single-consumer ring with its overflow policy.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace sarnox {

/// What a full ring does with a value it cannot take.
enum class RingOverflow {
    /// Drops the value and counts it (droppedCount()).
    DropAndCount,
    /// Drops the value and raises a flag telling the consumer that it has
    /// missed values and must resynchronise everything (takeResyncRequest()).
    Resync,
};

/// A fixed ring between exactly one producer thread and one consumer thread.
///
/// Capacity is a power of two; the ring holds up to Capacity values. The
/// producer publishes a value with a release store of its head, the consumer
/// takes it after an acquire load, so a value is complete when it is seen.
/// Nothing allocates or waits. The producer and the consumer may each be a
/// different thread over time, as long as a hand-over orders the two (a thread
/// start or join, or the engine lock).
///
/// T must be trivially copyable: values are copied, never constructed or
/// destroyed in place.
template <typename T, std::size_t Capacity, RingOverflow Policy = RingOverflow::DropAndCount>
class SpscRing {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "SpscRing capacity must be a power of two");
    static_assert(std::is_trivially_copyable<T>::value, "SpscRing holds trivially copyable values");

public:
    static constexpr std::size_t capacity = Capacity;
    static constexpr RingOverflow policy = Policy;

    constexpr SpscRing() = default;
    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    /// Adds a value; false when the ring is full (the value is dropped and
    /// counted, and under RingOverflow::Resync a resynchronisation is asked
    /// for). Producer thread; lock-free.
    bool push(const T& value) {
        const std::uint64_t head = head_.load(std::memory_order_relaxed);
        const std::uint64_t tail = tail_.load(std::memory_order_acquire);
        if (head - tail >= Capacity) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            if (Policy == RingOverflow::Resync) resync_.store(true, std::memory_order_release);
            return false;
        }
        slots_[head & (Capacity - 1)] = value;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    /// Takes the oldest value; false when the ring is empty. Consumer thread; lock-free.
    bool pop(T& value) {
        const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
        const std::uint64_t head = head_.load(std::memory_order_acquire);
        if (tail == head) return false;
        value = slots_[tail & (Capacity - 1)];
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    /// Takes every value present, oldest first, calling visit(const T&) on
    /// each; returns how many. Consumer thread; lock-free.
    template <typename Visitor>
    std::size_t drain(Visitor&& visit) {
        std::size_t count = 0;
        T value;
        while (pop(value)) {
            visit(static_cast<const T&>(value));
            ++count;
        }
        return count;
    }

    /// Drops every value present. Consumer thread; lock-free.
    void clear() { tail_.store(head_.load(std::memory_order_acquire), std::memory_order_release); }

    /// Values present (exact on either side for its own end, a snapshot otherwise).
    /// Any thread; lock-free.
    std::size_t size() const {
        const std::uint64_t tail = tail_.load(std::memory_order_acquire);
        const std::uint64_t head = head_.load(std::memory_order_acquire);
        return static_cast<std::size_t>(head - tail);
    }

    /// True when no value is present. Any thread; lock-free.
    bool empty() const { return size() == 0; }

    /// Values dropped because the ring was full, since the start. Any thread; lock-free.
    std::uint64_t droppedCount() const { return dropped_.load(std::memory_order_relaxed); }

    /// Values dropped since the last call, and resets that count. Consumer thread; lock-free.
    std::uint64_t takeDroppedCount() { return dropped_.exchange(0, std::memory_order_relaxed); }

    /// True once after values were dropped under RingOverflow::Resync: the
    /// consumer must rebuild its whole view (values still in the ring are
    /// older than the loss and may be drained or cleared). Consumer thread; lock-free.
    bool takeResyncRequest() { return resync_.exchange(false, std::memory_order_acquire); }

private:
    alignas(64) std::atomic<std::uint64_t> head_{0};  // written by the producer
    alignas(64) std::atomic<std::uint64_t> tail_{0};  // written by the consumer
    alignas(64) std::atomic<std::uint64_t> dropped_{0};
    std::atomic<bool> resync_{false};
    alignas(64) T slots_[Capacity] = {};
};

}  // namespace sarnox
