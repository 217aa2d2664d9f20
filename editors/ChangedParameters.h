// ChangedParameters: which parameters an editor must show again at the next GUI idle, marked lock-free from any thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace sarnox {

/// The record of changed parameters between a module's setters and its editor.
///
/// A module's parameters change on the GUI thread and, inside blocks, on the
/// processing thread (and possibly on other threads), so the record must take
/// several producers and must neither allocate nor wait when marked. It holds
/// one flag per parameter id it watches, fixed when the editor is built, and
/// one "everything" mark: a change of an id it does not watch (a parameter
/// added after the editor was built) sets that mark, and the next drain visits
/// every watched id. Several changes of one id before a drain are shown once,
/// with the value the parameter holds then.
class ChangedParameters {
public:
    /// Watches these ids (any order; duplicates count once). GUI thread; takes no lock.
    explicit ChangedParameters(std::vector<int> ids = {}) : ids_(std::move(ids)) {
        std::sort(ids_.begin(), ids_.end());
        ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
        flags_ = std::make_unique<std::atomic<bool>[]>(ids_.size());
        for (std::size_t i = 0; i < ids_.size(); ++i) flags_[i].store(false, std::memory_order_relaxed);
    }
    ChangedParameters(const ChangedParameters&) = delete;
    ChangedParameters& operator=(const ChangedParameters&) = delete;

    /// Records a change of the id (the everything mark for an id not
    /// watched). Any thread; lock-free.
    void mark(int id) {
        auto found = std::lower_bound(ids_.begin(), ids_.end(), id);
        if (found != ids_.end() && *found == id)
            flags_[static_cast<std::size_t>(found - ids_.begin())].store(true, std::memory_order_release);
        else
            everything_.store(true, std::memory_order_release);
        pending_.store(true, std::memory_order_release);
    }

    /// Records that every watched parameter must be shown again. Any thread; lock-free.
    void markAll() {
        everything_.store(true, std::memory_order_release);
        pending_.store(true, std::memory_order_release);
    }

    /// True when some change waits for a drain. Any thread; lock-free.
    bool pending() const { return pending_.load(std::memory_order_acquire); }

    /// Calls visit(id) for every changed id, ascending, clearing its flag
    /// first (a change made during the visit is kept for the next drain);
    /// after the everything mark, for every watched id. Returns how many ids
    /// were visited. GUI thread; takes no lock.
    template <typename Visitor>
    std::size_t drain(Visitor&& visit) {
        if (!pending_.exchange(false, std::memory_order_acq_rel)) return 0;
        const bool everything = everything_.exchange(false, std::memory_order_acq_rel);
        std::size_t visited = 0;
        for (std::size_t i = 0; i < ids_.size(); ++i) {
            const bool changed = flags_[i].exchange(false, std::memory_order_acq_rel);
            if (changed || everything) {
                visit(ids_[i]);
                ++visited;
            }
        }
        return visited;
    }

    /// The ids watched, ascending. Any thread; lock-free.
    const std::vector<int>& watchedIds() const { return ids_; }

private:
    std::vector<int> ids_;  // fixed after construction
    std::unique_ptr<std::atomic<bool>[]> flags_;
    std::atomic<bool> everything_{false};
    std::atomic<bool> pending_{false};
};

}  // namespace sarnox
