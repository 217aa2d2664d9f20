// Tests of the compact element trees the XML parser builds: the same names, attributes, texts and children a
// Xerces DOM of the same text holds, under the same parser set-up, and a small size.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include "factory/DOMTreeErrorReporter.h"
#include "factory/DTDFinder.h"
#include "factory/XmlDom.h"
#include "factory/XmlParser.h"
#include "factory/XmlPlatform.h"
#include "factory/XmlText.h"
#include "factory/XmlTree.h"
#include "support/TempDir.h"

namespace sarnox {
namespace {

/// The text parsed into a DOM with the set-up the program's reader used before
/// its trees: the reference the trees are held to.
class DomReference {
public:
    // The DOM receives the same options as the tree parser. It validates only for
    // XmlValidation::Always, uses no namespaces, schema or XInclude, expands entity references
    // inline and caps entity expansions at 10000. The external DTD is loaded only when the options
    // name one, and finder_ then resolves it from the options' folder.
    DomReference(const std::string& bytes, const XmlParseOptions& options)
        : finder_(options.dtdName, options.dtdFolder) {
        security_.setEntityExpansionLimit(10000);
        const bool validate = options.validation == XmlValidation::Always;
        parser_.setValidationScheme(validate ? xercesc::XercesDOMParser::Val_Always
                                             : xercesc::XercesDOMParser::Val_Never);
        parser_.setDoNamespaces(false);
        parser_.setDoSchema(false);
        parser_.setLoadSchema(false);
        parser_.setDoXInclude(false);
        // Without entity-reference nodes, expanded entity text joins the surrounding text nodes,
        // so getTextContent can be compared directly with elementText.
        parser_.setCreateEntityReferenceNodes(false);
        // Leaving out ignorable whitespace makes a validating parse drop whitespace-only text in
        // element-only content, which the validated cases expect of the tree as well.
        parser_.setIncludeIgnorableWhitespace(false);
        parser_.setErrorHandler(&reporter_);
        parser_.setSecurityManager(&security_);
        // With default resolution off, finder_ is the only source for the DTD.
        parser_.setDisableDefaultEntityResolution(true);
        parser_.setLoadExternalDTD(!options.dtdName.empty());
        if (!options.dtdName.empty()) parser_.setEntityResolver(&finder_);
        const XmlChars id = toXmlChars("fake");
        // The last argument tells the source not to adopt the buffer, so bytes must outlive the
        // parse. They do, because the parse completes inside this constructor.
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), id.c_str(),
                                          false);
        parser_.parse(source);
    }

    const xercesc::DOMElement& root() const { return *parser_.getDocument()->getDocumentElement(); }

private:
    // These members are declared before parser_, so they are built before it and destroyed after
    // it. The parser therefore never points at a destroyed reporter, resolver or security manager.
    DOMTreeErrorReporter reporter_;
    DTDFinder finder_;
    xercesc::SecurityManager security_;
    // mutable lets the const root() call the parser's non-const getDocument.
    mutable xercesc::XercesDOMParser parser_;
};

// Collects only element children, in document order, to match childElements on our side.
std::vector<const xercesc::DOMElement*> domChildren(const xercesc::DOMElement& element) {
    std::vector<const xercesc::DOMElement*> children;
    for (const xercesc::DOMElement* child = element.getFirstElementChild(); child;
         child = child->getNextElementSibling()) {
        children.push_back(child);
    }
    return children;
}

/// Compares the element and everything below it with the DOM's.
void expectSameAsDom(const xercesc::DOMElement& dom, const XmlElement& ours, const std::string& where) {
    // The path grows by one name per level, for example "/r/t/e", so each failure names the
    // element that differs.
    const std::string path = where + "/" + std::string(ours.name());
    EXPECT_EQ(ours.name(), toStdString(dom.getTagName())) << path;
    // getTextContent joins the text of all descendants, so this requires elementText to include
    // nested text as well, not just direct children.
    EXPECT_EQ(elementText(ours), toStdString(dom.getTextContent())) << path;
    const xercesc::DOMNamedNodeMap* attributes = dom.getAttributes();
    // Attributes are looked up by name, so their order is not compared here; checkCase checks the
    // tree's own order.
    ASSERT_EQ(ours.attributeCount(), attributes->getLength()) << path;
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
        const auto* attribute = static_cast<const xercesc::DOMAttr*>(attributes->item(i));
        const std::string name = toStdString(attribute->getName());
        EXPECT_EQ(attributeValue(ours, name), toStdString(attribute->getValue())) << path << " @" << name;
    }
    const auto domKids = domChildren(dom);
    const auto ourKids = childElements(ours);
    ASSERT_EQ(ourKids.size(), domKids.size()) << path;
    for (size_t i = 0; i < ourKids.size(); ++i) {
        // Each child's parent pointer must lead back to this element.
        EXPECT_EQ(ourKids[i]->parent(), &ours) << path;
        // The comparison recurses once per level; the 20000-deep case checks its tree without it.
        expectSameAsDom(*domKids[i], *ourKids[i], path);
    }
}

class XmlTreeTest : public ::testing::Test {
protected:
    // Held for every test of the fixture, covering both the tree parses and the DOM parses.
    XmlPlatformScope platform_;
};

struct Case {
    const char* what;
    std::string text;
    /// Expected answers of the root: its text and its attributes in order.
    std::string rootText;
    // Listed in the order the tree must report them: written attributes first, then DTD defaults.
    std::vector<std::pair<std::string, std::string>> rootAttributes;
};

// The root is first held to the written expectations, including having no parent or sibling. Only
// then is the whole tree compared with a DOM parsed separately under the same options. The
// "missing" default proves each listed attribute is actually found.
void checkCase(const Case& c, const XmlParseOptions& options) {
    SCOPED_TRACE(c.what);
    const XmlDocument document = parseXmlText(c.text, "fake", options);
    const XmlElement& root = *document.root();
    EXPECT_EQ(elementText(root), c.rootText);
    ASSERT_EQ(root.attributeCount(), c.rootAttributes.size());
    for (size_t i = 0; i < c.rootAttributes.size(); ++i) {
        EXPECT_EQ(root.attributeName(i), c.rootAttributes[i].first) << i;
        EXPECT_EQ(root.attributeValue(i), c.rootAttributes[i].second) << i;
        EXPECT_EQ(attributeOr(root, c.rootAttributes[i].first, "missing"), c.rootAttributes[i].second) << i;
    }
    EXPECT_FALSE(hasAttribute(root, "absent"));
    EXPECT_EQ(root.parent(), nullptr);
    EXPECT_EQ(root.nextSibling(), nullptr);
    const DomReference dom(c.text, options);
    expectSameAsDom(dom.root(), root, "");
}

TEST_F(XmlTreeTest, AnUnvalidatedTextReadsAsItsDomDid) {
    // CDATA content is kept literally as "<c>&amp;", while comments and processing instructions
    // add no text. In attribute values, tab and CRLF each become one blank, giving "l2 t n", but
    // &#10; survives as LF. In text, both CRLF and a lone CR become LF. The internal-subset entity
    // expands into markup, so each &e; adds a b child and the text "xyz". The d and f defaults
    // follow the written z, and the implied i adds nothing.
    const std::vector<Case> cases = {
        {"references, CDATA, comments and instructions",
         "<a x=\"1\" y='two &amp; &#x263A; &lt;'>t1<b>t2<c/></b>t3<![CDATA[<c>&amp;]]>t4<!-- not text -->t5"
         "<?pi data?></a>",
         "t1t2t3<c>&amp;t4t5",
         {{"x", "1"}, {"y", "two & \xE2\x98\xBA <"}}},
        {"whitespace between elements is text without a validating parse", "<a>\n <b> </b>\n\t<c/>\n</a>",
         "\n  \n\t\n",
         {}},
        {"attribute values are normalised, text line ends are LF",
         "<a v=\"l1&#10;l2\tt\r\nn\" w=\"\">one\r\ntwo\rthree</a>", "one\ntwo\nthree",
         {{"v", "l1\nl2 t n"}, {"w", ""}}},
        {"the internal subset's entities and defaults",
         "<!DOCTYPE a [<!ENTITY e \"x<b k='&#38;#38;'>y</b>z\"><!ATTLIST a d CDATA \"def\" f CDATA #FIXED \"fix\" "
         "i CDATA #IMPLIED>]>\n<a z=\"1\">1&e;2&e;</a>",
         "1xyz2xyz",
         {{"z", "1"}, {"d", "def"}, {"f", "fix"}}},
        {"Latin-1 and characters beyond the basic plane",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a n=\"caf\xE9 &#x1F3B5;\">\xE9<b>&#x1F3B5;</b></a>",
         "\xC3\xA9\xF0\x9F\x8E\xB5",
         {{"n", "caf\xC3\xA9 \xF0\x9F\x8E\xB5"}}},
        {"an empty element", "<only/>", "", {}},
    };
    for (const Case& c : cases) checkCase(c, XmlParseOptions::selection());
}

// Whitespace-only text between the e elements of r is dropped, but t has mixed content, so " a \n
// b " is kept, with &#32; as a blank. n is an NMTOKEN, so its value is trimmed to "tok". The
// written v beats the default, the fixed f is appended after the written attributes, and the
// implied o adds nothing.
TEST_F(XmlTreeTest, AValidatedTextDropsElementOnlyWhitespaceAndTakesTheDtdDefaults) {
    test::TempDir dtds;
    // The temporary stream is flushed and closed at the end of this statement, so the DTD is
    // complete before any parse.
    std::ofstream(dtds.file("Gizmol.dtd"))
        << "<!ELEMENT r (e*, t?)>\n"
           "<!ATTLIST r v CDATA \"dv\" f CDATA #FIXED \"ff\" n NMTOKEN #IMPLIED o CDATA #IMPLIED>\n"
           "<!ELEMENT e EMPTY>\n<!ATTLIST e k CDATA #REQUIRED>\n"
           "<!ELEMENT t (#PCDATA | e)*>\n";
    const std::vector<Case> cases = {
        {"defaults after the written attributes, tokens trimmed, mixed content kept",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"Gizmol.dtd\">\n<r n=\"  tok  \" v=\"mine\">\n  <e k=\"1\"/>\n"
         "  <e k=\"2\"/>\n  <t> a <e k=\"3\"/>\n b&#32;</t>\n</r>\n",
         " a \n b ",
         {{"n", "tok"}, {"v", "mine"}, {"f", "ff"}}},
        {"only defaults", "<!DOCTYPE r SYSTEM \"Gizmol.dtd\"><r>\n</r>", "", {{"v", "dv"}, {"f", "ff"}}},
    };
    for (const Case& c : cases) checkCase(c, XmlParseOptions::layoutFile(dtds.path().string()));
}

// Version 1.1 is accepted, but 1.5 throws XmlParseError with failure Load and exactly this
// message.
TEST_F(XmlTreeTest, AnXmlDeclarationOfAnUnknownVersionIsRefusedAsTheDomRefusedIt) {
    EXPECT_EQ(elementName(*parseXmlText("<?xml version=\"1.1\"?><a/>", "fake", XmlParseOptions::selection()).root()),
              "a");
    try {
        parseXmlText("<?xml version=\"1.5\"?>\n<a/>", "fake", XmlParseOptions::selection());
        // Reached only when the parse throws nothing.
        ADD_FAILURE() << "version 1.5 was accepted";
    } catch (const XmlParseError& error) {
        EXPECT_EQ(error.failure(), XmlFailure::Load);
        EXPECT_STREQ(error.what(), "implementation does not support the requested type of object or operation");
    }
}

// The demo layout is validated against the DTD in its own folder, and the element count rules out
// an almost empty file passing.
TEST_F(XmlTreeTest, TheProgramsDemoLayoutReadsAsItsDomDid) {
    const std::string path = std::string(GIZMOL_DATA_DIR) + "/layouts/demo.gizmol";
    std::string bytes;
    std::string error;
    ASSERT_TRUE(readFileBytes(path, bytes, error)) << error;
    const XmlParseOptions options = XmlParseOptions::layoutFile(std::string(GIZMOL_DATA_DIR) + "/layouts");
    const XmlDocument document = parseXmlText(bytes, "fake", options);
    const DomReference dom(bytes, options);
    expectSameAsDom(dom.root(), *document.root(), "");
    EXPECT_GT(document.tree().elements().size(), 10u);
}

TEST_F(XmlTreeTest, TheDemoLayoutsModulesAllShowInTheFirstStartsPatchbay) {
    // A layout without a view rectangle opens in a patchbay of 600 x 500 with
    // the origin in its middle and y up: every box of the demo lies inside.
    const std::string path = std::string(GIZMOL_DATA_DIR) + "/layouts/demo.gizmol";
    std::string bytes;
    std::string error;
    ASSERT_TRUE(readFileBytes(path, bytes, error)) << error;
    const XmlDocument document =
        parseXmlText(bytes, "demo", XmlParseOptions::layoutFile(std::string(GIZMOL_DATA_DIR) + "/layouts"));
    const XmlElement* root = findElement(*document.root(), "GizmolGroup");
    ASSERT_NE(root, nullptr);
    const std::vector<const XmlElement*> modules = childElements(*root, "Gizmol");
    ASSERT_FALSE(modules.empty());
    for (const XmlElement* module : modules) {
        const std::vector<const XmlElement*> geometries = childElements(*module, "Geometry");
        ASSERT_FALSE(geometries.empty());
        const XmlElement& box = *geometries.front();
        // x and y are the left and top edges with y up, so a box spans x to x+w and y-h to y. Each
        // box must lie within ±300 by ±250; for example x = -300 with w = 600 just fits.
        const double x = std::stod(attributeOr(box, "x")), y = std::stod(attributeOr(box, "y"));
        const double w = std::stod(attributeOr(box, "w")), h = std::stod(attributeOr(box, "h"));
        const std::string name = attributeOr(*module, "displayName");
        EXPECT_GE(x, -300.0) << name;
        EXPECT_LE(x + w, 300.0) << name;
        EXPECT_LE(y, 250.0) << name;
        EXPECT_GE(y - h, -250.0) << name;
    }
}

// The parent walk from the leaf counts 20000 n elements plus top, which gives depth + 1 steps. The
// tree holds top, the n chain, leaf and last: depth + 3 elements.
TEST_F(XmlTreeTest, DeepNestingIsWalkedWithoutRecursion) {
    constexpr int depth = 20000;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<n>";
    text += "<leaf v=\"x\">t</leaf>";
    for (int i = 0; i < depth; ++i) text += "</n>";
    const std::string wrapped = "<top>" + text + "<last/></top>";
    const XmlDocument document = parseXmlText(wrapped, "fake", XmlParseOptions::selection());
    const XmlElement& root = *document.root();
    const XmlElement* leaf = findElement(root, "leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(attributeOr(*leaf, "v"), "x");
    // The root's text includes the leaf's "t" from 20001 levels down.
    EXPECT_EQ(elementText(root), "t");
    int up = 0;
    for (const XmlElement* at = leaf; at->parent(); at = at->parent()) ++up;
    EXPECT_EQ(up, depth + 1);
    // last is the second child of top, after the first n.
    EXPECT_EQ(findElement(root, "last"), childElements(root)[1]);
    EXPECT_EQ(findElement(root, "missing"), nullptr);
    // findElement also matches the element it starts from.
    EXPECT_EQ(findElement(root, "top"), &root);
    EXPECT_EQ(document.tree().elements().size(), static_cast<size_t>(depth) + 3);
}

// Each voice has four modules of seven elements each (Gizmol, ChannelConfig, Gui, Geometry and
// three Parameter) and six links. With BoardLayout and GizmolGroup added, that makes 2 + 1000 × 34
// = 34002 elements.
TEST_F(XmlTreeTest, AVoiceOfTheReferenceLayoutTakesAFewKilobytes) {
    // Voices as the benchmark's reference layout writes them: four modules and six links each.
    const std::string module =
        "\t\t<Gizmol id=\"UID_%\" type=\"com.sarnox.Oscillator\" displayName=\"Oscillator_%\" processingMode=\"process\">\n"
        "\t\t\t<ChannelConfig numSampleIn=\"4\" numSampleOut=\"1\" numMidiIn=\"0\" numMidiOut=\"0\" numFreqIn=\"0\" "
        "numFreqOut=\"0\" numMagIn=\"0\" numMagOut=\"0\"/>\n"
        "\t\t\t<Gui state=\"normal\" hidden=\"true\" generic=\"true\">\n"
        "\t\t\t\t<Geometry x=\"-1\" y=\"-1\" w=\"-1\" h=\"-1\"/>\n\t\t\t</Gui>\n"
        "\t\t\t<Parameter id=\"-2\" userMin=\"0\" userMax=\"2\">0</Parameter>\n"
        "\t\t\t<Parameter id=\"0\" userMin=\"0\" userMax=\"5\">0</Parameter>\n"
        "\t\t\t<Parameter id=\"1\" userMin=\"0\" userMax=\"0\">1</Parameter>\n\t\t</Gizmol>\n";
    const std::string link =
        "\t\t<Link producerId=\"UID_%\" producerChannel=\"0\" listenerId=\"UID_%\" listenerChannel=\"1\"/>\n";
    const auto numbered = [](std::string text, int number) {
        // Every % is replaced with the number; the search resumes where the replacement began, and
        // digits hold no %.
        for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) {
            text.replace(at, 1, std::to_string(number));
        }
        return text;
    };
    constexpr int voices = 1000;
    std::string layout =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE BoardLayout SYSTEM \"Gizmol.dtd\">\n<BoardLayout>\n"
        "\t<GizmolGroup id=\"UID_0\" displayName=\"Voices\" zoom=\"1\" processingMode=\"process\" version=\"1.0\">\n";
    std::string links;
    for (int voice = 0; voice < voices; ++voice) {
        for (int i = 0; i < 4; ++i) layout += numbered(module, 1000000 + voice * 4 + i);
        // Links use i % 4, so the fifth and sixth links of a voice reuse its first two module ids.
        for (int i = 0; i < 6; ++i) links += numbered(link, 1000000 + voice * 4 + i % 4);
    }
    layout += links + "\t</GizmolGroup>\n</BoardLayout>\n";

    const XmlDocument document =
        parseXmlText(layout, "fake", XmlParseOptions::layoutFile(std::string(GIZMOL_DATA_DIR) + "/layouts"));
    EXPECT_EQ(document.tree().elements().size(), 2u + voices * (4 * 7 + 6));
    // Heap bytes are divided by the voice count, which must stay under 5000; the figure is also
    // recorded as a test property.
    const size_t bytesPerVoice = document.tree().heapBytes() / voices;
    EXPECT_LT(bytesPerVoice, 5000u) << "the text takes " << layout.size() / voices << " bytes per voice";
    RecordProperty("treeBytesPerVoice", static_cast<int>(bytesPerVoice));
}

}  // namespace
}  // namespace sarnox
