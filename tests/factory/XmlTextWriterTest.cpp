// Tests of the XML text writer's lines.
#include <gtest/gtest.h>

#include "factory/XmlTextWriter.h"

namespace sarnox {
namespace {

// With no encoding argument the writer declares ISO-8859-1. The number given to startTag and
// endTag is the nesting depth, written as that many tabs. endStartTag ends the line so children
// start on new lines, while endWithText puts the text and the closing tag on the same line.
TEST(XmlTextWriterTest, WritesTheLayoutFileLinesByteForByte) {
    XmlTextWriter writer;
    writer.writeDeclaration();
    writer.writeDoctype("BoardLayout", "Gizmol.dtd");
    writer.startTag("BoardLayout", 0).endStartTag();
    writer.startTag("MediaPool", 1).endStartTag();
    writer.startTag("MediaEntry", 2)
        .attribute("filename", "/audio/a&b.wav", AttributeSpacing::BlankBeforeEquals)
        .endEmptyTag(EmptyTagSpacing::BlankBeforeSlash);
    writer.endTag("MediaPool", 1);
    // floatAttribute writes 1.0 as "1", while attribute keeps the string "1.0" exactly as given.
    writer.startTag("GizmolGroup", 1)
        .attribute("id", "UID_0")
        .attribute("displayName", "Main")
        .floatAttribute("zoom", 1.0)
        .attribute("processingMode", "process")
        .attribute("version", "1.0")
        .endStartTag();
    // floatAttribute keeps six significant digits with no trailing zeros: 1234.5678 becomes
    // 1234.57, and -1, 0.5 and 0 stay as written.
    writer.startTag("Geometry", 2)
        .floatAttribute("x", 1234.5678)
        .floatAttribute("y", -1)
        .floatAttribute("w", 0.5)
        .floatAttribute("h", 0)
        .endEmptyTag();
    writer.startTag("Parameter", 2)
        .integerAttribute("id", -2)
        .floatAttribute("userMin", 0)
        .floatAttribute("userMax", 2)
        .endWithText("Mute");
    // An empty text still gets an explicit closing tag, not a self-closing one.
    writer.startTag("CustomData", 2).attribute("name", "empty").endWithText("");
    writer.startTag("Channel", 2)
        .unsignedAttribute("index", 65535)
        .attribute("name", "Sample Input Channel 1")
        .attribute("direction", "input")
        .attribute("type", "samples")
        .endEmptyTag();
    // boolAttribute writes the words true and false.
    writer.startTag("Gui", 2).attribute("state", "normal").boolAttribute("hidden", true).boolAttribute("generic", false)
        .endStartTag();
    writer.endTag("Gui", 2);
    writer.endTag("GizmolGroup", 1);
    // writeLine indents by the depth and appends a newline, but leaves the given markup unescaped,
    // so its quotes stay raw.
    writer.writeLine("<Automation id=\"Automation\"/>", 1);
    writer.endTag("BoardLayout", 0);

    EXPECT_EQ(writer.bytes(),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
              "<!DOCTYPE BoardLayout SYSTEM \"Gizmol.dtd\">\n"
              "<BoardLayout>\n"
              "\t<MediaPool>\n"
              "\t\t<MediaEntry filename =\"/audio/a&amp;b.wav\" />\n"
              "\t</MediaPool>\n"
              "\t<GizmolGroup id=\"UID_0\" displayName=\"Main\" zoom=\"1\" processingMode=\"process\" version=\"1.0\">\n"
              "\t\t<Geometry x=\"1234.57\" y=\"-1\" w=\"0.5\" h=\"0\"/>\n"
              "\t\t<Parameter id=\"-2\" userMin=\"0\" userMax=\"2\">Mute</Parameter>\n"
              "\t\t<CustomData name=\"empty\"></CustomData>\n"
              "\t\t<Channel index=\"65535\" name=\"Sample Input Channel 1\" direction=\"input\" type=\"samples\"/>\n"
              "\t\t<Gui state=\"normal\" hidden=\"true\" generic=\"false\">\n"
              "\t\t</Gui>\n"
              "\t</GizmolGroup>\n"
              "\t<Automation id=\"Automation\"/>\n"
              "</BoardLayout>\n");
}

// A UTF-8 writer passes ☺ through as bytes. takeBytes hands over the buffer and leaves it empty,
// so a later declaration starts a new buffer, this time naming UTF-8.
TEST(XmlTextWriterTest, ASelectionWriterWritesUtf8AndTakeBytesEmptiesIt) {
    XmlTextWriter writer(XmlOutputEncoding::Utf8);
    writer.startTag("GizmolSelection", 0).attribute("parentGroup", "UID_\xE2\x98\xBA").endStartTag();
    writer.endTag("GizmolSelection", 0);
    EXPECT_EQ(writer.takeBytes(), "<GizmolSelection parentGroup=\"UID_\xE2\x98\xBA\">\n</GizmolSelection>\n");
    EXPECT_TRUE(writer.bytes().empty());
    writer.writeDeclaration();
    EXPECT_EQ(writer.bytes(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
}

}  // namespace
}  // namespace sarnox
