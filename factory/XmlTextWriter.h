// Builds the bytes of an XML text line by line in the program's file layout: TAB indentation, one element a line.
#pragma once

#include <string>
#include <string_view>

#include "factory/XmlText.h"

namespace sarnox {

/// Spacing of an attribute: the usual `name="value"`, or the media-pool entry's
/// `name ="value"` with a blank before the equals sign.
enum class AttributeSpacing { Plain, BlankBeforeEquals };

/// Ending of an empty-element tag: "/>" or " />".
enum class EmptyTagSpacing { Plain, BlankBeforeSlash };

/// Accumulates an XML text. Every element stands on its own line, which begins
/// with one TAB per depth and ends with "\n"; attributes follow the tag name in
/// the order they are added, each after one blank, their values in double
/// quotes. Values and texts are UTF-8 strings: they are escaped (the four
/// references, TAB, CR and LF in attributes, CR in text) and then put in the
/// writer's byte form, so a file always parses back to the same strings.
///
/// A line is built in three steps: `startTag`, any number of attributes, then
/// one of the endings (`endStartTag` for an element with children, closed later
/// by `endTag`; `endEmptyTag`; `endWithText` for a one-line text element).
class XmlTextWriter {
public:
    explicit XmlTextWriter(XmlOutputEncoding encoding = XmlOutputEncoding::Latin1);

    /// The line `<?xml version="1.0" encoding="ISO-8859-1"?>` (or "UTF-8" for a
    /// UTF-8 writer).
    void writeDeclaration();

    /// The line `<!DOCTYPE root SYSTEM "systemId">`.
    void writeDoctype(std::string_view root, std::string_view systemId);

    /// Opens a line: depth TABs, then "<" and the name.
    XmlTextWriter& startTag(std::string_view name, int depth);

    /// Adds an attribute to the open tag; the value is escaped.
    XmlTextWriter& attribute(std::string_view name, std::string_view value,
                             AttributeSpacing spacing = AttributeSpacing::Plain);
    /// Adds a float attribute (six significant digits, see formatFloat).
    XmlTextWriter& floatAttribute(std::string_view name, double value);
    /// Adds a decimal integer attribute.
    XmlTextWriter& integerAttribute(std::string_view name, long long value);
    XmlTextWriter& unsignedAttribute(std::string_view name, unsigned long long value);
    /// Adds "true" or "false".
    XmlTextWriter& boolAttribute(std::string_view name, bool value);

    /// Ends the open tag with ">" and the line: children follow on lines of their own.
    void endStartTag();
    /// Ends the open tag as an empty element: "/>" (or " />") and the line end.
    void endEmptyTag(EmptyTagSpacing spacing = EmptyTagSpacing::Plain);
    /// Ends the open tag with ">", the escaped text, the end tag and the line
    /// end, with no whitespace around the text: `<CustomData name="a">text</CustomData>`.
    /// An empty text gives the start tag directly followed by the end tag.
    void endWithText(std::string_view text);

    /// The line of an end tag: depth TABs and "</name>".
    void endTag(std::string_view name, int depth);

    /// A line of markup written as it is after depth TABs (ASCII markup such as
    /// `<Automation id="Automation"/>`); no escaping.
    void writeLine(std::string_view markup, int depth);

    /// The bytes written so far.
    const std::string& bytes() const { return bytes_; }
    /// Hands the bytes over and leaves the writer empty.
    std::string takeBytes();

    XmlOutputEncoding encoding() const { return encoding_; }

private:
    void appendEscaped(std::string_view value, XmlEscapeMode mode);
    void indent(int depth);

    XmlOutputEncoding encoding_;
    std::string bytes_;
    std::string openTagName_;  // the tag of the line being built, empty between lines
};

}  // namespace sarnox
