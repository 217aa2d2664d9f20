// Aligned allocation of sample, frame and complex buffers (one-, two- and three-level arrays).
#include "engine/AlignedMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace sarnox {

namespace {

/// bytes = count * size with an overflow check; 0 on overflow or count 0.
std::size_t byteCount(std::size_t count, std::size_t size) {
    // Gives 0 both for a count of 0 and for an overflowing product, so every caller treats 0 as
    // failure. size must not be 0: it is the divisor, which is why alloc2D checks cols before
    // passing it here.
    if (count == 0 || count > std::numeric_limits<std::size_t>::max() / size) return 0;
    return count * size;
}

void* allocZeroed(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    void* block = nullptr;
    // posix_memalign reports failure through its return value rather than through block, so the
    // result is checked. bufferAlignment (64) is a power of two and a multiple of sizeof(void*),
    // as posix_memalign requires.
    if (::posix_memalign(&block, bufferAlignment, bytes) != 0) return nullptr;
    // Zeroing matters beyond clean samples: allocAligned3D relies on unfilled pointer slots being
    // null when it releases a partly built table.
    std::memset(block, 0, bytes);
    return block;
}

template <typename T>
T** alloc2D(std::size_t rows, std::size_t cols) {
    if (cols == 0) return nullptr;
    // Number of elements first, then bytes. For example, rows 2 and cols 3 give 6 elements, which
    // is 24 bytes of float; an overflow at either step ends in null.
    const std::size_t elements = byteCount(rows, cols);
    const std::size_t bytes = elements ? byteCount(elements, sizeof(T)) : 0;
    if (bytes == 0) return nullptr;
    // The pointer table is allocated before the data block, so a failed data allocation only has
    // the table to undo.
    T** table = static_cast<T**>(allocZeroed(byteCount(rows, sizeof(T*))));
    if (!table) return nullptr;
    T* data = static_cast<T*>(allocZeroed(bytes));
    if (!data) {
        std::free(table);
        return nullptr;
    }
    // Rows share the one data block. With cols 3, row 1 starts 12 bytes in, so only row 0 is sure
    // to be 64-byte aligned.
    for (std::size_t i = 0; i < rows; ++i) table[i] = data + i * cols;
    return table;
}

template <typename T>
void free2D(T** table) {
    if (!table) return;
    // table[0] is data + 0, the start of the single data block, so freeing it frees every row.
    std::free(table[0]);
    std::free(table);
}

}  // namespace

float* allocAlignedFloats(std::size_t n) { return static_cast<float*>(allocZeroed(byteCount(n, sizeof(float)))); }

ComplexSample* allocAlignedComplex(std::size_t n) {
    return static_cast<ComplexSample*>(allocZeroed(byteCount(n, sizeof(ComplexSample))));
}

void freeAligned(void* block) { std::free(block); }

float** allocAligned2D(std::size_t rows, std::size_t cols) { return alloc2D<float>(rows, cols); }

ComplexSample** allocAlignedComplex2D(std::size_t rows, std::size_t cols) {
    return alloc2D<ComplexSample>(rows, cols);
}

void freeAligned2D(float** table) { free2D(table); }

void freeAligned2D(ComplexSample** table) { free2D(table); }

float*** allocAligned3D(std::size_t count, std::size_t n, std::size_t len) {
    if (count == 0 || n == 0 || byteCount(len, sizeof(float)) == 0) return nullptr;
    float*** outer = static_cast<float***>(allocZeroed(byteCount(count, sizeof(float**))));
    if (!outer) return nullptr;
    for (std::size_t c = 0; c < count; ++c) {
        outer[c] = static_cast<float**>(allocZeroed(byteCount(n, sizeof(float*))));
        bool ok = outer[c] != nullptr;
        for (std::size_t i = 0; ok && i < n; ++i) {
            outer[c][i] = allocAlignedFloats(len);
            ok = outer[c][i] != nullptr;
        }
        if (!ok) {
            // Zeroed tables make the partial release safe: free(nullptr) is a no-op.
            freeAligned3D(outer, c + 1, n);
            return nullptr;
        }
    }
    return outer;
}

void freeAligned3D(float*** table, std::size_t count, std::size_t n) {
    if (!table) return;
    for (std::size_t c = 0; c < count; ++c) {
        // A null middle table can only come from a failed allocation during allocAligned3D's
        // cleanup.
        if (!table[c]) continue;
        for (std::size_t i = 0; i < n; ++i) std::free(table[c][i]);
        std::free(table[c]);
    }
    std::free(table);
}

}  // namespace sarnox
