// Tests of the Base64 codec and its byte-sum checksum.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Base64.h"

namespace sarnox {
namespace {

// Each char becomes one byte, so a UTF-8 literal yields its raw bytes.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

struct Decoded {
    Base64Error error;
    std::vector<std::uint8_t> bytes;
    std::int32_t checksum;
};

Decoded decode(const std::string& text, std::size_t capacity) {
    // Eight guard bytes of 0xEE follow the capacity. If any of them changes after the call,
    // base64Decode wrote beyond the capacity it was given.
    std::vector<std::uint8_t> output(capacity + 8, 0xEE);  // guard bytes after the capacity
    int count = -1;
    std::int32_t checksum = -1;
    Base64Error error = base64Decode(text, count, checksum, output.data(), capacity);
    for (std::size_t i = capacity; i < output.size(); ++i) EXPECT_EQ(output[i], 0xEE) << "wrote past the capacity";
    // The vector is cut to the count the decoder reported, so bytes holds only what was decoded.
    output.resize(static_cast<std::size_t>(count));
    return {error, output, checksum};
}

TEST(Base64Test, EncodesWithPaddingAndChecksum) {
    struct Case {
        std::vector<std::uint8_t> data;
        const char* text;
        std::int32_t checksum;
    };
    // The checksum sums the bytes as signed 8-bit values. "abc" gives 97+98+99 = 294, 0xFF counts
    // as -1, and 0x80, 0x7F, 0x00, 0xFB give -128+127+0-5. A length of 1 or 2 mod 3 pads with "=="
    // or "=".
    const Case cases[] = {{{}, "", 0},
                          {bytesOf("abc"), "YWJj", 294},
                          {{0xFF}, "/w==", -1},
                          {bytesOf("ab"), "YWI=", 195},
                          {bytesOf("a"), "YQ==", 97},
                          {{0x80, 0x7F, 0x00, 0xFB}, "gH8A+w==", -128 + 127 - 5}};
    for (const Case& c : cases) {
        // Starting from "old" shows that encoding replaces the text rather than appending to it.
        std::string text = "old";
        EXPECT_EQ(base64Encode(c.data.data(), static_cast<int>(c.data.size()), text), c.checksum);
        EXPECT_EQ(text, c.text);
    }
    std::string text = "old";
    // A negative length encodes nothing, returns a checksum of 0 and still clears the text.
    EXPECT_EQ(base64Encode(nullptr, -3, text), 0);
    EXPECT_EQ(text, "");
}

TEST(Base64Test, DecodesAndStopsAtPadding) {
    Decoded abc = decode("YWJj", 3);
    EXPECT_EQ(abc.error, Base64Error::None);
    EXPECT_EQ(abc.bytes, bytesOf("abc"));
    EXPECT_EQ(abc.checksum, 294);
    Decoded ff = decode("/w==", 3);
    EXPECT_EQ(ff.error, Base64Error::None);
    EXPECT_EQ(ff.bytes, std::vector<std::uint8_t>{0xFF});
    EXPECT_EQ(ff.checksum, -1);
    EXPECT_EQ(decode("YQ==", 3).bytes, bytesOf("a"));
    EXPECT_EQ(decode("YWI=", 3).bytes, bytesOf("ab"));
    EXPECT_EQ(decode("", 0).error, Base64Error::None);
}

TEST(Base64Test, RoundTripKeepsBytesAndChecksum) {
    std::vector<std::uint8_t> data(1000);
    // i*37 + (i>>3), cut to 8 bits, varies the bytes. Lengths 1 to 5 cover every remainder mod 3,
    // and 999 and 1000 test long inputs.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 37 + (i >> 3));
    for (std::size_t length : {1u, 2u, 3u, 4u, 5u, 999u, 1000u}) {
        std::string text;
        std::int32_t written = base64Encode(data.data(), static_cast<int>(length), text);
        // Padding always makes the encoded length a multiple of four.
        EXPECT_EQ(text.size() % 4, 0u);
        Decoded back = decode(text, base64DecodedCapacity(text));
        EXPECT_EQ(back.error, Base64Error::None);
        EXPECT_EQ(back.bytes, std::vector<std::uint8_t>(data.begin(), data.begin() + length));
        EXPECT_EQ(back.checksum, written);
        EXPECT_EQ(written, byteChecksum(data.data(), static_cast<int>(length)));
    }
}

TEST(Base64Test, ReportsDamagedText) {
    struct Case {
        const char* text;
        Base64Error error;
        std::size_t bytesBefore;
    };
    // bytesBefore counts what was written before the error. "YW*j" still yields 'a' from "YW",
    // "YWJjYW" yields four bytes before reporting BadLength, and any character after '=' is
    // BadCharacter.
    const Case cases[] = {{"YW*j", Base64Error::BadCharacter, 1},   {"YWJj YWJj", Base64Error::BadCharacter, 3},
                          {"Y\xC3\xA9Jj", Base64Error::BadCharacter, 0}, {"YWJjY", Base64Error::BadLength, 3},
                          {"YWJjYW", Base64Error::BadLength, 4},    {"YWJjYWJ", Base64Error::BadLength, 5},
                          {"YQ=A", Base64Error::BadCharacter, 1},   {"YQ==YWJj", Base64Error::BadCharacter, 1},
                          {"YQ=", Base64Error::BadLength, 1},       {"=QID", Base64Error::BadCharacter, 0}};
    for (const Case& c : cases) {
        Decoded result = decode(c.text, 16);
        EXPECT_EQ(result.error, c.error) << c.text;
        EXPECT_EQ(result.bytes.size(), c.bytesBefore) << c.text;
    }
}

TEST(Base64Test, NeverWritesPastTheCapacity) {
    // Six bytes into a capacity of four fills exactly "abca", then reports OutputTooSmall without
    // touching the guards. "YWJj" needs a capacity of exactly three.
    Decoded result = decode("YWJjYWJj", 4);
    EXPECT_EQ(result.error, Base64Error::OutputTooSmall);
    EXPECT_EQ(result.bytes, bytesOf("abca"));
    EXPECT_EQ(decode("YWJj", 0).error, Base64Error::OutputTooSmall);
    EXPECT_EQ(decode("YWJj", 3).error, Base64Error::None);
}

}  // namespace
}  // namespace sarnox
