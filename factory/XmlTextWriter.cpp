// Builds the bytes of an XML text line by line in the program's file layout: TAB indentation, one element a line.
#include "factory/XmlTextWriter.h"

#include <cassert>

#include "factory/XmlValues.h"

namespace sarnox {

XmlTextWriter::XmlTextWriter(XmlOutputEncoding encoding) : encoding_(encoding) {}

void XmlTextWriter::writeDeclaration() {
    // The asserts hold only in builds without NDEBUG; they require that the declaration is written
    // between lines, never inside an open tag.
    assert(openTagName_.empty() && "a tag is still open");
    // The encoding named here matches encoding_, which appendXmlOutput also uses for every later
    // value, so a reader decodes the bytes the way they were written.
    bytes_ += encoding_ == XmlOutputEncoding::Latin1 ? "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                                     : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
}

void XmlTextWriter::writeDoctype(std::string_view root, std::string_view systemId) {
    assert(openTagName_.empty() && "a tag is still open");
    bytes_ += "<!DOCTYPE ";
    // The root name goes in unescaped, while systemId is escaped because it stands inside double
    // quotes.
    bytes_ += root;
    bytes_ += " SYSTEM \"";
    appendEscaped(systemId, XmlEscapeMode::Attribute);
    bytes_ += "\">\n";
}

XmlTextWriter& XmlTextWriter::startTag(std::string_view name, int depth) {
    assert(openTagName_.empty() && "the previous tag was not ended");
    indent(depth);
    bytes_ += '<';
    bytes_ += name;
    // Keeping the open name lets endWithText write the matching end tag, and lets the asserts
    // check the order startTag, attributes, ending.
    openTagName_ = name;
    return *this;
}

XmlTextWriter& XmlTextWriter::attribute(std::string_view name, std::string_view value, AttributeSpacing spacing) {
    assert(!openTagName_.empty() && "attribute outside a start tag");
    bytes_ += ' ';
    bytes_ += name;
    bytes_ += spacing == AttributeSpacing::BlankBeforeEquals ? " =\"" : "=\"";
    appendEscaped(value, XmlEscapeMode::Attribute);
    bytes_ += '"';
    return *this;
}

XmlTextWriter& XmlTextWriter::floatAttribute(std::string_view name, double value) {
    return attribute(name, formatFloat(value));
}

XmlTextWriter& XmlTextWriter::integerAttribute(std::string_view name, long long value) {
    return attribute(name, formatInteger(value));
}

XmlTextWriter& XmlTextWriter::unsignedAttribute(std::string_view name, unsigned long long value) {
    return attribute(name, formatUnsigned(value));
}

XmlTextWriter& XmlTextWriter::boolAttribute(std::string_view name, bool value) {
    return attribute(name, formatBool(value));
}

void XmlTextWriter::endStartTag() {
    assert(!openTagName_.empty() && "no start tag to end");
    bytes_ += ">\n";
    // An empty openTagName_ marks the line as finished; the next startTag, endTag or writeLine
    // asserts on it.
    openTagName_.clear();
}

void XmlTextWriter::endEmptyTag(EmptyTagSpacing spacing) {
    assert(!openTagName_.empty() && "no start tag to end");
    bytes_ += spacing == EmptyTagSpacing::BlankBeforeSlash ? " />\n" : "/>\n";
    openTagName_.clear();
}

void XmlTextWriter::endWithText(std::string_view text) {
    assert(!openTagName_.empty() && "no start tag to end");
    bytes_ += '>';
    appendEscaped(text, XmlEscapeMode::Text);
    bytes_ += "</";
    // The end tag reuses the remembered name, so a one-line text element needs no name or depth
    // from the caller.
    bytes_ += openTagName_;
    bytes_ += ">\n";
    openTagName_.clear();
}

// endStartTag cleared the open name, so the caller must pass the same name and depth it gave
// startTag to get a matching, aligned end tag.
void XmlTextWriter::endTag(std::string_view name, int depth) {
    assert(openTagName_.empty() && "a tag is still open");
    indent(depth);
    bytes_ += "</";
    bytes_ += name;
    bytes_ += ">\n";
}

void XmlTextWriter::writeLine(std::string_view markup, int depth) {
    assert(openTagName_.empty() && "a tag is still open");
    indent(depth);
    // The markup is not escaped, but it still goes through appendXmlOutput, so it gets the
    // writer's byte form like escaped values.
    appendXmlOutput(bytes_, markup, encoding_);
    bytes_ += '\n';
}

std::string XmlTextWriter::takeBytes() {
    std::string out;
    // Swapping with an empty string hands over the buffer and leaves bytes_ empty, so the same
    // writer can start a new text.
    out.swap(bytes_);
    return out;
}

void XmlTextWriter::appendEscaped(std::string_view value, XmlEscapeMode mode) {
    // Escaping works on the UTF-8 value first, and the escaped result is then turned into the
    // output encoding.
    appendXmlOutput(bytes_, xmlEscape(value, mode), encoding_);
}

void XmlTextWriter::indent(int depth) {
    assert(depth >= 0 && "negative depth");
    // Depth 0 adds nothing, so a line starts at the margin; depth 2 adds two TABs.
    bytes_.append(static_cast<size_t>(depth), '\t');
}

}  // namespace sarnox
