// Base64 text for byte data kept in a module's custom data, with the byte-sum checksum stored beside it.
#include "engine/Base64.h"

#include <array>

#include "platform/Log.h"

namespace sarnox {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makePositions() {
    std::array<std::int8_t, 256> positions{};
    for (auto& p : positions) p = -1;
    // Every byte outside the 64 alphabet characters maps to -1, which the decoder treats as
    // BadCharacter.
    for (int i = 0; i < 64; ++i) positions[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return positions;
}

constexpr std::array<std::int8_t, 256> positions = makePositions();

// The cast to unsigned char keeps bytes above 127 at indices 128 to 255, not negative ones.
int positionOf(char c) { return positions[static_cast<unsigned char>(c)]; }

}  // namespace

std::int32_t byteChecksum(const std::uint8_t* data, int length) {
    std::uint32_t sum = 0;  // unsigned arithmetic wraps without overflow
    // Each byte is read as signed, so 0xFF adds -1 and 0x7F adds 127. The unsigned sum wraps, and
    // the final cast turns it back into the signed result.
    for (int i = 0; i < length; ++i) sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(data[i])));
    return static_cast<std::int32_t>(sum);
}

std::int32_t base64Encode(const std::uint8_t* data, int length, std::string& out) {
    out.clear();
    if (length <= 0 || !data) return 0;
    const std::size_t bytes = static_cast<std::size_t>(length);
    // Room for trunc(length * 4/3 + 10) characters; 4 * ceil(length / 3) always fits.
    const std::size_t reserved = static_cast<std::size_t>(length * 1.3333333333333333 + 10);
    out.reserve(reserved);
    // Three bytes make four characters, and a short final group is padded with "=". For example,
    // bytes 0x4D 0x61 give indices 19, 22 and 4, which is "TWE=".
    for (std::size_t i = 0; i < bytes; i += 3) {
        const std::size_t left = bytes - i;
        const unsigned b0 = data[i];
        const unsigned b1 = left > 1 ? data[i + 1] : 0;
        const unsigned b2 = left > 2 ? data[i + 2] : 0;
        out += alphabet[b0 >> 2];
        out += alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out += left > 1 ? alphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=';
        out += left > 2 ? alphabet[b2 & 0x3F] : '=';
    }
    // When the output reaches the reserved size, the result is the empty text and 0, the same as
    // for no input.
    if (out.size() >= reserved) {
        logLine("Base64 encoding error... bad memory estimation");
        out.clear();
        return 0;
    }
    return byteChecksum(data, length);
}

// One started group gives three bytes. For example, 5 characters give (5 + 3) / 4 * 3 = 6.
std::size_t base64DecodedCapacity(const std::string& text) { return (text.size() + 3) / 4 * 3; }

Base64Error base64Decode(const std::string& text, int& count, std::int32_t& checksum, std::uint8_t* output,
                         std::size_t capacity) {
    count = 0;
    checksum = 0;
    std::uint32_t sum = 0;
    std::size_t written = 0;
    Base64Error error = Base64Error::None;

    // Returns false and records OutputTooSmall instead of writing past capacity. Each stored byte
    // (the low 8 bits of value) joins the sum the same way byteChecksum counts it.
    auto put = [&](unsigned value) {
        if (written >= capacity) {
            error = Base64Error::OutputTooSmall;
            return false;
        }
        const std::uint8_t byte = static_cast<std::uint8_t>(value);
        output[written++] = byte;
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(byte)));
        return true;
    };

    const std::size_t length = text.size();
    bool padded = false;
    for (std::size_t offset = 0; offset < length && error == Base64Error::None && !padded; offset += 4) {
        const std::size_t inGroup = length - offset < 4 ? length - offset : 4;
        if (inGroup < 2) {
            error = Base64Error::BadLength;
            break;
        }
        const int i0 = positionOf(text[offset]);
        const int i1 = positionOf(text[offset + 1]);
        if (i0 < 0 || i1 < 0) {
            error = Base64Error::BadCharacter;
            break;
        }
        // The first byte is written before the length is checked, so a two-character tail yields
        // one byte and then BadLength.
        if (!put((i0 << 2) | ((i1 >> 4) & 3))) break;
        if (inGroup < 3) {
            error = Base64Error::BadLength;
            break;
        }
        // An "=" in the third place means the group held one byte; the fourth place must then be
        // "=" too.
        if (text[offset + 2] == '=') {
            padded = true;
            if (inGroup < 4 || text[offset + 3] != '=') error = inGroup < 4 ? Base64Error::BadLength : Base64Error::BadCharacter;
            break;
        }
        const int i2 = positionOf(text[offset + 2]);
        if (i2 < 0) {
            error = Base64Error::BadCharacter;
            break;
        }
        if (!put((i1 << 4) | ((i2 >> 2) & 0x0F))) break;
        if (inGroup < 4) {
            error = Base64Error::BadLength;
            break;
        }
        if (text[offset + 3] == '=') {
            padded = true;
            break;
        }
        const int i3 = positionOf(text[offset + 3]);
        if (i3 < 0) {
            error = Base64Error::BadCharacter;
            break;
        }
        if (!put((i2 << 6) | i3)) break;
    }
    if (error == Base64Error::None && padded) {
        // Padding ends the text: anything after the group holding it is not ours.
        const std::size_t groupEnd = (static_cast<std::size_t>(written) / 3 + 1) * 4;
        if (length > groupEnd) error = Base64Error::BadCharacter;
    }
    // These are set on every path, so on error count and checksum describe the bytes already
    // written.
    count = static_cast<int>(written);
    checksum = static_cast<std::int32_t>(sum);
    return error;
}

}  // namespace sarnox
