// Text conversions between the program's UTF-8 strings, the parser's UTF-16 strings and the bytes of XML files.
#include "factory/XmlText.h"

#include <cstdint>

namespace sarnox {
namespace {

/// Decodes one character of UTF-8 at pos and advances pos. A byte that does not
/// start a well-formed sequence (stray continuation byte, overlong form,
/// surrogate, beyond U+10FFFF, cut short) stands for itself as a Latin-1
/// character, so old 8-bit texts keep their characters.
char32_t decodeUtf8(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(pos);
    if (first < 0x80) {
        ++pos;
        return first;
    }
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // The lead byte sets the sequence length and its payload bits. The minimum is the smallest
    // value that needs that length, which rejects overlong forms: C0 80 decodes to 0, below 0x80,
    // so C0 comes back as U+00C0.
    if ((first & 0xE0) == 0xC0) {
        length = 2;
        value = first & 0x1F;
        minimum = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        value = first & 0x0F;
        minimum = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        value = first & 0x07;
        minimum = 0x10000;
    }
    // A length of 0 means a continuation byte or a byte from F8 to FF. Only one byte is consumed,
    // so the bytes after it are decoded again on their own.
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return first;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return first;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // Surrogates and values past U+10FFFF are refused here, so any value this function returns
    // fits in UTF-16 as one code unit or one surrogate pair.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++pos;
        return first;
    }
    pos += length;
    return value;
}

// Expects c at most 0x10FFFF. Example: U+263A becomes E2 98 BA.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Hex digits are gathered lowest first and then written in reverse. Eight slots hold any 32-bit
// value, and do-while turns 0 into "&#x0;". Example: 0x263A becomes "&#x263A;".
void appendCharacterReference(std::string& out, char32_t c) {
    static const char digits[] = "0123456789ABCDEF";
    char hex[8];
    int count = 0;
    do {
        hex[count++] = digits[c & 0xF];
        c >>= 4;
    } while (c != 0);
    out += "&#x";
    while (count > 0) out.push_back(hex[--count]);
    out.push_back(';');
}

}  // namespace

std::string toStdString(const XMLCh* text) {
    std::string out;
    if (!text) return out;
    const XMLCh* end = text;
    while (*end) ++end;
    appendStdString(out, text, static_cast<size_t>(end - text));
    return out;
}

void appendStdString(std::string& out, const XMLCh* text, size_t length) {
    const XMLCh* const end = text + length;
    for (const XMLCh* p = text; p < end; ++p) {
        char32_t c = *p;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // A high surrogate followed by a low one is combined into one character, for example D83D
        // DE00 into 0x1F600. Without a following low surrogate it becomes U+FFFD, and the next
        // unit is not consumed.
        if (c >= 0xD800 && c <= 0xDBFF) {
            const char32_t low = p + 1 < end ? p[1] : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++p;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
}

std::ostream& printDOMString(std::ostream& stream, const XMLCh* text) {
    return stream << toStdString(text);
}

XmlChars toXmlChars(std::string_view utf8) {
    XmlChars out;
    // The output never has more code units than input bytes: four bytes give at most two units,
    // and a fallback byte gives one.
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t c = decodeUtf8(utf8, pos);
        if (c >= 0x10000) {
            out.push_back(static_cast<XMLCh>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<XMLCh>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<XMLCh>(c));
        }
    }
    return out;
}

std::string latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    // Every Latin-1 byte value is its own code point, so the conversion cannot fail.
    for (char byte : latin1) appendUtf8(out, static_cast<unsigned char>(byte));
    return out;
}

std::string xmlEscape(std::string_view utf8, XmlEscapeMode mode) {
    const bool attribute = mode == XmlEscapeMode::Attribute;
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 8);
    for (char byte : utf8) {
        // The apostrophe is copied unchanged, so values must be written inside double quotes.
        switch (byte) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            // CR is always written as a reference, because the parser would otherwise normalise it
            // in either place.
            case '\r': out += "&#13;"; break;
            case '\t':
                if (attribute) out += "&#9;";
                else out.push_back(byte);
                break;
            case '\n':
                if (attribute) out += "&#10;";
                else out.push_back(byte);
                break;
            default: out.push_back(byte); break;
        }
    }
    return out;
}

void appendXmlOutput(std::string& out, std::string_view utf8, XmlOutputEncoding encoding) {
    out.reserve(out.size() + utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        // Plain ASCII runs are copied as they are.
        const unsigned char byte = static_cast<unsigned char>(utf8[pos]);
        // Bytes from 0x20 to 0x7F are all XML characters and are the same in both encodings, so
        // such runs are copied without decoding. Control bytes and non-ASCII bytes go through
        // decodeUtf8.
        if (byte >= 0x20 && byte < 0x80) {
            size_t end = pos + 1;
            while (end < utf8.size()) {
                const unsigned char next = static_cast<unsigned char>(utf8[end]);
                if (next < 0x20 || next >= 0x80) break;
                ++end;
            }
            out.append(utf8.substr(pos, end - pos));
            pos = end;
            continue;
        }
        const char32_t c = decodeUtf8(utf8, pos);
        // Skipping here drops NUL, the other C0 controls except TAB, LF and CR, and U+FFFE and
        // U+FFFF.
        if (!isXmlChar(c)) continue;
        if (encoding == XmlOutputEncoding::Utf8) {
            appendUtf8(out, c);
        } else if (c <= 0xFF) {
            out.push_back(static_cast<char>(c));
        } else {
            appendCharacterReference(out, c);
        }
    }
}

}  // namespace sarnox
