// A listener list that a broadcast walks by position and that tolerates removal during the walk.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace sarnox {

/// A vector of non-owning listener pointers for the clock and the FFT hop broadcasts.
///
/// The broadcast walks the entries by position and reads the length again after
/// every call. A listener removed while a broadcast walks the list leaves an empty
/// entry behind instead of shifting the others (the walk would skip one); the walk
/// erases every empty entry it meets and carries on with the entry that moves into
/// its place. Adding during a walk appends, and the running walk reaches it.
///
/// The list does no locking of its own: its owner changes it and walks it under the
/// engine lock.
template <typename Listener>
class BroadcastList {
public:
    /// Appends a listener; null is ignored, duplicates are kept.
    /// GUI thread; caller holds the engine lock.
    void add(Listener* listener) {
        if (listener) entries_.push_back(listener);
    }

    /// Removes the first entry equal to the listener. False for null or when none matches.
    /// GUI thread; caller holds the engine lock.
    bool remove(Listener* listener) {
        if (!listener) return false;
        auto found = std::find(entries_.begin(), entries_.end(), listener);
        if (found == entries_.end()) return false;
        if (walkDepth_ > 0)
            *found = nullptr;  // the walk erases it without losing its place
        else
            entries_.erase(found);
        return true;
    }

    /// Calls call(listener) on every listener in order, erasing empty entries on the way
    /// (erasing never allocates). Processing thread only; does not allocate.
    template <typename Call>
    void forEach(Call&& call) {
        ++walkDepth_;
        for (std::size_t i = 0; i < entries_.size();) {
            Listener* listener = entries_[i];
            if (!listener) {
                // Only the outermost walk erases, so an inner walk never moves an
                // entry under an outer one.
                if (walkDepth_ == 1) {
                    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                ++i;
                continue;
            }
            call(listener);
            ++i;
        }
        --walkDepth_;
    }

    /// Number of entries, empty ones included. GUI thread; caller holds the engine lock.
    std::size_t size() const { return entries_.size(); }

    /// The entries as they stand (empty ones included). GUI thread; caller holds the engine lock.
    const std::vector<Listener*>& entries() const { return entries_; }

private:
    std::vector<Listener*> entries_;
    int walkDepth_ = 0;
};

}  // namespace sarnox
