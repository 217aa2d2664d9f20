// Aligned allocation of sample, frame and complex buffers (one-, two- and three-level arrays).
#pragma once

#include <complex>
#include <cstddef>

namespace sarnox {

/// Alignment of every block from these routines (a multiple of 16 bytes).
constexpr std::size_t bufferAlignment = 64;

/// The complex sample of spectral work buffers: two floats, 8 bytes.
using ComplexSample = std::complex<float>;

/// n zeroed floats on an aligned block, or null (n = 0, too large, or out of
/// memory). Release with freeAligned. GUI thread; allocates.
float* allocAlignedFloats(std::size_t n);

/// n zeroed complex values on an aligned block, or null. Release with freeAligned.
/// GUI thread; allocates.
ComplexSample* allocAlignedComplex(std::size_t n);

/// Releases a block of allocAlignedFloats or allocAlignedComplex; null is ignored.
/// GUI thread; frees.
void freeAligned(void* block);

/// A table of rows pointers into one zeroed block of rows * cols floats: row i
/// starts i * cols floats into the block (row 0 is aligned, the others when
/// cols is a multiple of 4). Null when rows or cols is 0 or any allocation
/// fails; nothing stays allocated then. Release with freeAligned2D.
/// GUI thread; allocates.
float** allocAligned2D(std::size_t rows, std::size_t cols);

/// The same with complex elements. Release with freeAligned2D.
/// GUI thread; allocates.
ComplexSample** allocAlignedComplex2D(std::size_t rows, std::size_t cols);

/// Releases the data block (row 0) and then the table; null is ignored.
/// GUI thread; frees.
void freeAligned2D(float** table);
void freeAligned2D(ComplexSample** table);

/// A table of count pointers, each to a table of n pointers, each to its own
/// zeroed aligned block of len floats. Null when any size is 0 or any
/// allocation fails; nothing stays allocated then. Release with freeAligned3D
/// and the same count and n. GUI thread; allocates.
float*** allocAligned3D(std::size_t count, std::size_t n, std::size_t len);

/// Releases every row, every middle table, then the outer table; null is
/// ignored. GUI thread; frees.
void freeAligned3D(float*** table, std::size_t count, std::size_t n);

}  // namespace sarnox
