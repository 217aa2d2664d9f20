// The growing buffer downloads write into (the write callback of libcurl transfers).
#include "platform/ReceiveBuffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace sarnox {

std::size_t appendReceivedData(const void* source, std::size_t itemSize, std::size_t itemCount,
                               ReceiveBuffer* buffer) {
    if (!buffer || itemSize == 0 || itemCount == 0) return 0;
    if (itemCount > std::numeric_limits<std::size_t>::max() / itemSize) return 0;
    const std::size_t n = itemSize * itemCount;
    // Two comparisons keep size + n from overflowing: with maxSize 64 MiB and 60 MiB held, 5 MiB
    // more fails because 60 > 64 - 5.
    if (n > buffer->maxSize || buffer->size > buffer->maxSize - n) return 0;
    const std::size_t needed = buffer->size + n + 1;  // with the terminating 0
    if (needed > buffer->capacity) {
        // Capacity starts at 4096 and doubles until it holds needed; near the top of size_t it
        // jumps straight to needed instead of overflowing.
        std::size_t capacity = buffer->capacity ? buffer->capacity : 4096;
        while (capacity < needed) capacity = capacity > std::numeric_limits<std::size_t>::max() / 2 ? needed : capacity * 2;
        const std::size_t limit = buffer->maxSize + 1;
        // Doubling can overshoot maxSize + 1, the most a full buffer and its 0 need, so it is cut
        // back: maxSize 10000 and needed 9000 give 16384, trimmed to 10001.
        if (capacity > limit && needed <= limit) capacity = limit;
        void* grown = std::realloc(buffer->data, capacity);
        // A failed realloc leaves the old block, so data, size and capacity stay as they were.
        if (!grown) return 0;
        buffer->data = static_cast<char*>(grown);
        buffer->capacity = capacity;
    }
    std::memcpy(buffer->data + buffer->size, source, n);
    buffer->size += n;
    buffer->data[buffer->size] = '\0';
    return n;
}

std::size_t writeToReceiveBuffer(char* source, std::size_t itemSize, std::size_t itemCount, void* buffer) {
    return appendReceivedData(source, itemSize, itemCount, static_cast<ReceiveBuffer*>(buffer));
}

void freeReceiveBuffer(ReceiveBuffer* buffer) {
    if (!buffer) return;
    std::free(buffer->data);
    buffer->data = nullptr;
    buffer->size = 0;
    buffer->capacity = 0;
}

}  // namespace sarnox
