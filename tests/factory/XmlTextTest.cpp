// Tests of the text conversions and escaping between the program, the parser and XML files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "factory/XmlDom.h"
#include "factory/XmlParser.h"
#include "factory/XmlPlatform.h"
#include "factory/XmlText.h"
#include "factory/XmlTextWriter.h"

namespace sarnox {
namespace {

// Attribute mode turns tab, CR and LF into character references, because attribute normalisation
// would otherwise read each of them back as a blank. Text mode keeps tab and LF literal and
// escapes only CR, which line-end handling would otherwise turn into LF. Apostrophes stay literal
// in both modes, since values are quoted with double quotes. UTF-8 bytes pass through unchanged.
TEST(XmlTextTest, EscapesTheFourReferencesAndTheWhitespaceAttributesWouldLose) {
    EXPECT_EQ(xmlEscape("a\"b&c<d>e'f", XmlEscapeMode::Attribute), "a&quot;b&amp;c&lt;d&gt;e'f");
    EXPECT_EQ(xmlEscape("\t\r\n", XmlEscapeMode::Attribute), "&#9;&#13;&#10;");
    EXPECT_EQ(xmlEscape("\t\r\n", XmlEscapeMode::Text), "\t&#13;\n");
    EXPECT_EQ(xmlEscape("caf\xC3\xA9", XmlEscapeMode::Text), "caf\xC3\xA9");
}

// Each case runs one input through both output encodings. Latin-1 output writes code points up to
// U+00FF as single bytes and anything higher as a hexadecimal reference. Both encodings drop C0
// controls other than tab, LF and CR, and also U+FFFE and U+FFFF, which XML 1.0 cannot carry. A
// byte that starts no valid UTF-8 sequence (overlong, surrogate or cut short) is read as one
// Latin-1 character. In UTF-8 output such a byte therefore grows to two bytes: C0 AF becomes C3 80
// C2 AF.
TEST(XmlTextTest, WritesLatin1WithCharacterReferencesBeyondItAndDropsWhatXmlCannotHold) {
    struct Case {
        std::string utf8;
        std::string latin1;
        std::string utf8Out;
    };
    const std::vector<Case> cases = {
        {"plain", "plain", "plain"},
        {"caf\xC3\xA9", "caf\xE9", "caf\xC3\xA9"},                          // é is Latin-1
        {"\xE2\x98\xBA", "&#x263A;", "\xE2\x98\xBA"},                        // ☺ is not
        {"\xF0\x9F\x98\x80", "&#x1F600;", "\xF0\x9F\x98\x80"},               // beyond the BMP
        {std::string("a\0b\x01" "c\x1F", 6), "abc", "abc"},                  // C0 controls dropped
        {"\xEF\xBF\xBE\xEF\xBF\xBF", "", ""},                                // U+FFFE, U+FFFF dropped
        {"caf\xE9 ok", "caf\xE9 ok", "caf\xC3\xA9 ok"},                      // a stray byte is Latin-1
        {"\xC0\xAF", "\xC0\xAF", "\xC3\x80\xC2\xAF"},                        // overlong form: two bytes
        {"\xED\xA0\x80", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},        // encoded surrogate
        {"\xE2\x98", "\xE2\x98", "\xC3\xA2\xC2\x98"},                        // cut short
        {"\t\n\r", "\t\n\r", "\t\n\r"},
    };
    for (const Case& c : cases) {
        std::string latin1;
        // Each output starts empty, so the comparison sees only the bytes this call appended; the
        // input is streamed on failure to name the case.
        appendXmlOutput(latin1, c.utf8, XmlOutputEncoding::Latin1);
        EXPECT_EQ(latin1, c.latin1) << c.utf8;
        std::string utf8;
        appendXmlOutput(utf8, c.utf8, XmlOutputEncoding::Utf8);
        EXPECT_EQ(utf8, c.utf8Out) << c.utf8;
    }
}

// toXmlChars yields UTF-16 units: é and ☺ take one unit each, while U+1F600 takes a high and a low
// surrogate, starting with 0xD83D. That makes five units for four characters. toStdString converts
// back to UTF-8, reads null as an empty string and replaces an unpaired surrogate with U+FFFD (EF
// BF BD). latin1ToUtf8 maps each byte to its own code point, so 0xFF becomes C3 BF.
TEST(XmlTextTest, ConvertsBetweenUtf8AndTheParsersStrings) {
    const std::string text = "a\xC3\xA9\xE2\x98\xBA\xF0\x9F\x98\x80";
    const XmlChars chars = toXmlChars(text);
    ASSERT_EQ(chars.size(), 5u);  // a, é, ☺ and a surrogate pair
    EXPECT_EQ(chars[2], 0x263A);
    EXPECT_EQ(chars[3], 0xD83D);
    EXPECT_EQ(toStdString(chars.c_str()), text);
    EXPECT_EQ(toStdString(nullptr), "");
    const XMLCh loneSurrogate[] = {u'x', 0xD800, u'y', 0};
    EXPECT_EQ(toStdString(loneSurrogate), "x\xEF\xBF\xBDy");
    EXPECT_EQ(latin1ToUtf8("caf\xE9\xFF"), "caf\xC3\xA9\xC3\xBF");
}

/// Every string written through the writer reads back the same, in an
/// attribute and as text, in both byte forms.
TEST(XmlTextTest, WrittenValuesReadBackUnchanged) {
    XmlPlatformScope platform;
    const std::vector<std::string> values = {
        "",
        "name with \"quotes\" & <angles> and 'apostrophes'",
        "tab\there, line\nbreak, crlf\r\nand a lone cr\r.",
        "  leading and trailing blanks  ",
        "caf\xC3\xA9 \xC2\xA0 \xC3\xBF",
        "smile \xE2\x98\xBA and \xF0\x9F\x8E\xB5",
        "&amp; written literally, &#9; too",
        "]]> and <![CDATA[",
    };
    // The Latin-1 pass must write ☺ and U+1F3B5 as references and still read them back as the
    // original UTF-8.
    for (XmlOutputEncoding encoding : {XmlOutputEncoding::Latin1, XmlOutputEncoding::Utf8}) {
        XmlTextWriter writer(encoding);
        writer.writeDeclaration();
        writer.startTag("Root", 0).endStartTag();
        for (const std::string& value : values) {
            // Each value is written once as an attribute and once as text, so both escape modes
            // face the same parse. The values include tab, CR, LF, edge blanks, literal references
            // and "]]>", which normalisation, reference expansion or the ban on "]]>" in text
            // would alter or reject if written raw.
            writer.startTag("Item", 1).attribute("value", value).endWithText(value);
        }
        writer.endTag("Root", 0);

        // No DOCTYPE is written, so the parse runs without a DTD and keeps every character of the
        // values.
        const XmlDocument document = parseXmlText(writer.bytes(), "fake", XmlParseOptions::selection());
        const auto items = childElements(*document.root(), "Item");
        ASSERT_EQ(items.size(), values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(attributeOr(*items[i], "value"), values[i]) << i;
            EXPECT_EQ(elementText(*items[i]), values[i]) << i;
        }
    }
}

// The file declares ISO-8859-1, so the raw byte E9 reads as é, while &#x263A; and &lt; are
// resolved. The tree therefore holds UTF-8 whatever the file's encoding.
TEST(XmlTextTest, ReadsLatin1FilesIntoUtf8) {
    XmlPlatformScope platform;
    const std::string file =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Root name=\"caf\xE9\">\xE9&#x263A;&lt;</Root>\n";
    const XmlDocument document = parseXmlText(file, "fake", XmlParseOptions::selection());
    EXPECT_EQ(attributeOr(*document.root(), "name"), "caf\xC3\xA9");
    EXPECT_EQ(elementText(*document.root()), "\xC3\xA9\xE2\x98\xBA<");
}

}  // namespace
}  // namespace sarnox
