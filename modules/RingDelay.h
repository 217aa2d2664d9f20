// A power-of-two ring of samples written backwards, the storage of the delay line.
#pragma once

#include <algorithm>
#include <memory>

namespace sarnox {

/// A ring buffer of a power-of-two size. The write position moves backwards,
/// so the sample written n samples ago sits at (write position + 1 + n) AND
/// mask, and indices past the ring wrap with the mask.
class RingDelay {
public:
    /// The largest ring setSize makes (2^21 entries); larger requests get this.
    static constexpr int maxSize = 1 << 21;

    /// A ring without a buffer, of size 0.
    RingDelay() = default;

    /// Makes a zeroed buffer of the smallest power of two that is at least n
    /// (at least 1, at most maxSize) and puts the write position at its end.
    /// Nothing happens when the ring already holds more than 2^20 entries.
    /// GUI thread; allocates.
    void setSize(int n) {
        if (size_ > (1 << 20)) return;
        int fresh = 1;
        while (fresh < n && fresh < maxSize) fresh <<= 1;
        buffer_ = std::make_unique<float[]>(static_cast<std::size_t>(fresh));  // value-initialised: zeroed
        size_ = fresh;
        mask_ = fresh - 1;
        writePosition_ = mask_;
    }

    /// Zeroes every entry; the write position stays.
    void clear() {
        if (buffer_) std::fill(buffer_.get(), buffer_.get() + size_, 0.0f);
    }

    int size() const { return size_; }
    int mask() const { return mask_; }
    float* data() { return buffer_.get(); }
    const float* data() const { return buffer_.get(); }
    int writePosition() const { return writePosition_; }
    void setWritePosition(int position) { writePosition_ = position & mask_; }

private:
    std::unique_ptr<float[]> buffer_;
    int size_ = 0;
    int mask_ = -1;
    int writePosition_ = 0;
};

}  // namespace sarnox
