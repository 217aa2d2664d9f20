// Base64 text for byte data kept in a module's custom data, with the byte-sum checksum stored beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sarnox {

/// The sum of the bytes taken as signed 8-bit values (-128 to 127), with
/// 32-bit wrap-around; 0 when length is 0 or below. It detects damage,
/// it protects nothing. Any thread; lock-free.
std::int32_t byteChecksum(const std::uint8_t* data, int length);

/// Writes data as base64 text (RFC 4648 alphabet, "=" padding, no line
/// breaks) into out and returns byteChecksum(data, length). A length of 0 or
/// below gives the empty text and 0. GUI thread; allocates.
std::int32_t base64Encode(const std::uint8_t* data, int length, std::string& out);

/// What base64Decode found wrong with its text.
enum class Base64Error {
    None,
    BadCharacter,    ///< a character outside the alphabet, or text after the padding
    BadLength,       ///< the text is not a whole number of four-character groups
    OutputTooSmall,  ///< the bytes do not fit in the given capacity
};

/// Turns base64 text back into bytes, at most capacity of them: count gets
/// the number of bytes written and checksum their byteChecksum. Decoding
/// stops at the first "=" in the third or fourth place of a group; it also
/// stops, and says why, at a bad character, at the end of text that is not a
/// whole number of groups (after decoding the part group), or when the next
/// byte would not fit. base64DecodedCapacity(text) bytes always fit.
/// Any thread; lock-free.
Base64Error base64Decode(const std::string& text, int& count, std::int32_t& checksum, std::uint8_t* output,
                         std::size_t capacity);

/// Bytes enough for decoding text: three per started group of four characters.
/// Any thread; lock-free.
std::size_t base64DecodedCapacity(const std::string& text);

}  // namespace sarnox
