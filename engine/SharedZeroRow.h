// One read-only row of zeros per length, shared by every sample input that reads silence.
#pragma once

#include <cstddef>
#include <memory>

namespace sarnox {

/// A row of zeros on pages of its own, mapped read-only, shared by every holder
/// that asks for the same number of floats: the unlinked sample inputs of all
/// modules of one block size read it instead of a zeroed row each. A module
/// that wrote into an input it should only read faults at once on it, instead
/// of putting its writes into every other unlinked input.
class SharedZeroRow {
public:
    /// The row of `floats` zeros (at least one), the same one for every holder
    /// while any holder keeps it; null when the pages cannot be had.
    /// GUI thread; allocates (takes a mutex of its own).
    static std::shared_ptr<const SharedZeroRow> acquire(std::size_t floats);

    /// Unmaps the pages. GUI thread; frees.
    ~SharedZeroRow();

    SharedZeroRow(const SharedZeroRow&) = delete;
    SharedZeroRow& operator=(const SharedZeroRow&) = delete;

    /// The zeros, page-aligned. The pointer is not const only because input
    /// tables hand out float*: nothing may write through it.
    /// Any thread; lock-free.
    float* row() const { return row_; }

    /// Floats in the row. Any thread; lock-free.
    std::size_t size() const { return floats_; }

    /// Rows of this length held by anyone now (tests). GUI thread; takes a mutex of its own.
    static bool isHeld(std::size_t floats);

private:
    SharedZeroRow(float* row, std::size_t floats, std::size_t bytes) : row_(row), floats_(floats), bytes_(bytes) {}

    float* row_;
    std::size_t floats_;
    std::size_t bytes_;  // mapped bytes, whole pages
};

}  // namespace sarnox
