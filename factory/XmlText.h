// Text conversions between the program's UTF-8 strings, the parser's UTF-16 strings and the bytes of XML files.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include <xercesc/util/XercesDefs.hpp>

namespace sarnox {

/// The parser's string type (UTF-16 code units).
using XmlChars = std::basic_string<XMLCh>;

/// Where an escaped text goes: attribute values need TAB, CR and LF as
/// character references (the parser would turn them into blanks), text
/// content needs only CR (the parser would turn it into LF).
enum class XmlEscapeMode { Attribute, Text };

/// The byte form of a written XML text. Files are ISO-8859-1, with characters
/// beyond it as character references; texts kept in memory (clipboard
/// selections) are UTF-8 without a declaration.
enum class XmlOutputEncoding { Latin1, Utf8 };

/// The parser's string as UTF-8; empty for null. Lone surrogates become U+FFFD.
std::string toStdString(const XMLCh* text);

/// Appends the UTF-8 form of length code units of the parser's string, as
/// toStdString does (a lone surrogate, also one cut off at the end, becomes U+FFFD).
void appendStdString(std::string& out, const XMLCh* text, size_t length);

/// Writes toStdString(text) to the stream and returns the stream.
std::ostream& printDOMString(std::ostream& stream, const XMLCh* text);

/// A UTF-8 string in the parser's form, for element and attribute names,
/// system ids and the like. Bytes that are not UTF-8 are taken as Latin-1.
XmlChars toXmlChars(std::string_view utf8);

/// ISO-8859-1 bytes as UTF-8 (every byte is one character; nothing is lost).
std::string latin1ToUtf8(std::string_view latin1);

/// The text with "&amp;", "&lt;", "&gt;" and "&quot;" put in, and with the
/// line-end and TAB references its place needs (see XmlEscapeMode). Every other
/// byte is copied; the result is still UTF-8.
std::string xmlEscape(std::string_view utf8, XmlEscapeMode mode);

/// Appends the UTF-8 text (markup and escaped values alike) in the byte form of
/// the output: in Latin-1 every character above U+00FF becomes a hexadecimal
/// character reference such as "&#x263A;"; in UTF-8 the text is copied. Either
/// way, characters XML 1.0 cannot hold (NUL and the other C0 controls but TAB,
/// LF and CR, U+FFFE, U+FFFF) are dropped, and bytes that are not UTF-8 are
/// taken as the Latin-1 characters of those bytes, so what is written always
/// parses again.
void appendXmlOutput(std::string& out, std::string_view utf8, XmlOutputEncoding encoding);

/// True for the characters XML 1.0 documents may hold.
constexpr bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace sarnox
