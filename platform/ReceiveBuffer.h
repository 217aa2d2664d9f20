// The growing buffer downloads write into (the write callback of libcurl transfers).
#pragma once

#include <cstddef>

namespace sarnox {

/// Bytes received so far, always followed by a 0 byte (so text can be read
/// in place). Starts empty; release with freeReceiveBuffer.
struct ReceiveBuffer {
    static constexpr std::size_t defaultMaxSize = 64u * 1024u * 1024u;

    char* data = nullptr;  ///< null until the first bytes arrive
    std::size_t size = 0;  ///< bytes held, without the 0 byte
    std::size_t capacity = 0;
    std::size_t maxSize = defaultMaxSize;  ///< a transfer that would grow past this fails
};

/// Appends itemSize * itemCount bytes and returns how many, or 0 — which
/// makes libcurl fail the transfer — when the product overflows, the buffer
/// would pass its maxSize or memory runs out; the held bytes stay as they
/// were then. Appending nothing returns 0 and changes nothing. Any thread, one
/// buffer on one thread at a time.
std::size_t appendReceivedData(const void* source, std::size_t itemSize, std::size_t itemCount,
                               ReceiveBuffer* buffer);

/// The same with libcurl's write-callback signature (CURLOPT_WRITEFUNCTION,
/// with the ReceiveBuffer as CURLOPT_WRITEDATA). Any thread, as above.
std::size_t writeToReceiveBuffer(char* source, std::size_t itemSize, std::size_t itemCount, void* buffer);

/// Frees the bytes and empties the buffer (keeping its maxSize). Any thread, as above.
void freeReceiveBuffer(ReceiveBuffer* buffer);

}  // namespace sarnox
