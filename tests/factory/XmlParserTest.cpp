// Tests of the XML parser set-ups and the program's DTDs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "factory/LayoutDtdFolder.h"
#include "factory/XmlDom.h"
#include "factory/XmlParser.h"
#include "factory/XmlPlatform.h"
#include "platform/AppConfig.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace sarnox {
namespace {

using test::dtdFolder;
using test::writeFile;

/// A layout that uses every element and attribute of the format.
const std::string validLayout = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<!DOCTYPE BoardLayout SYSTEM "Gizmol.dtd">
<BoardLayout>
	<MediaPool>
		<MediaEntry filename ="/audio/loop.wav" />
	</MediaPool>
	<GizmolGroup id="UID_0" displayName="Main" zoom="1" processingMode="process" version="0.0">
		<Geometry x="0" y="0" w="800" h="600"/>
		<Channel index="0" name="Sample Input Channel 1" direction="input" type="samples"/>
		<Parameter id="-2" userMin="0" userMax="2">Processing</Parameter>
		<CustomData name="empty"></CustomData>
		<Gizmol id="UID_1" type="com.sarnox.Gain" displayName="Gain_0" processingMode="mute">
			<Geometry x="10" y="20" w="60" h="40"/>
			<ChannelConfig numSampleIn="1" numSampleOut="1" numMidiIn="0" numMidiOut="0" numFreqIn="0" numFreqOut="0" numMagIn="0" numMagOut="0"/>
			<Gui state="normal" hidden="true" generic="true">
				<Geometry x="-1" y="-1" w="0" h="0"/>
			</Gui>
			<Parameter id="0">0.5</Parameter>
			<CustomData name="blob">QUJD</CustomData>
		</Gizmol>
		<PolyphonyAdapter id="UID_3" displayName="Voices" polyphony="4">
			<GizmolGroup id="UID_4" zoom="1" processingMode="process" type="com.sarnox.groups.pad" author="me" version="1.2">
				<Geometry x="0" y="0" w="1" h="1"/>
			</GizmolGroup>
		</PolyphonyAdapter>
		<GizmolGroup id="UID_2" displayName="Inner" zoom="0.5" processingMode="passthrough" version="0.0">
			<Geometry x="0" y="0" w="1" h="1"/>
		</GizmolGroup>
		<Link producerId="UID_0" producerChannel="0" listenerId="UID_1" listenerChannel="0"/>
		<Annotation author="me" date="today" gizmolVersion="0.5701">a note &amp; more</Annotation>
		<VirtualParameter id="100" source="UID_1" param="0" displayName="Volume" GUI="slider"/>
	</GizmolGroup>
	<Automation id="Automation"/>
	<ParameterLink producerId="UID_1" producerParamId="0" listenerId="UID_2" listenerParamId="1"/>
	<SyncLink source="UID_1" destination="UID_2"/>
</BoardLayout>
)";

// Replaces only the first occurrence. When the piece is absent, the failure is recorded and the
// text comes back unchanged, so a broken case shows up instead of quietly passing as the valid
// layout.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

/// The 1-based line of the first occurrence of a piece of text.
unsigned long lineOf(const std::string& text, const std::string& piece) {
    // The line is one more than the number of "\n" before the piece: a piece on the third line has
    // two line breaks before it, giving 3.
    const size_t at = text.find(piece);
    EXPECT_NE(at, std::string::npos) << piece;
    return 1 + static_cast<unsigned long>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

// Each test holds an XmlPlatformScope for its whole run.
class XmlParserTest : public ::testing::Test {
protected:
    XmlPlatformScope platform_;
};

// The root's five children are MediaPool, GizmolGroup, Automation, ParameterLink and SyncLink, so
// index 1 is the root group. attributeInteger takes the allowed range as its last two arguments,
// and -2 lies inside -1000..1000.
TEST_F(XmlParserTest, AValidLayoutPassesTheLayoutDtd) {
    const XmlDocument document = parseXmlText(validLayout, "fake", XmlParseOptions::layoutFile(dtdFolder));
    EXPECT_EQ(elementName(*document.root()), "BoardLayout");
    const auto children = childElements(*document.root());
    ASSERT_EQ(children.size(), 5u);
    EXPECT_EQ(elementName(*children[1]), "GizmolGroup");
    EXPECT_EQ(attributeOr(*children[1], "id"), "UID_0");
    EXPECT_FALSE(hasAttribute(*children[1], "author"));
    const auto annotation = childElements(*children[1], "Annotation");
    ASSERT_EQ(annotation.size(), 1u);
    EXPECT_EQ(elementText(*annotation[0]), "a note & more");
    const auto groupData = childElements(*children[1], "CustomData");
    ASSERT_EQ(groupData.size(), 1u);
    EXPECT_EQ(elementText(*groupData[0]), "");
    const auto moduleData = childElements(*childElements(*children[1], "Gizmol")[0], "CustomData");
    ASSERT_EQ(moduleData.size(), 1u);
    EXPECT_EQ(elementText(*moduleData[0]), "QUJD");
    EXPECT_EQ(attributeDouble(*childElements(*children[1], "Geometry")[0], "w"), 800.0);
    EXPECT_EQ(attributeInteger(*childElements(*children[1], "Parameter")[0], "id", -1000, 1000), -2);
}

// A group's elementText joins the texts of its descendants in document order. Here that is
// "Processing", the CustomData's "\t \n", the parameter's " 0.5\n", "QUJD" and then the
// annotation, with none of the indentation between elements.
TEST_F(XmlParserTest, AValidatedLayoutKeepsNoWhitespaceBetweenElementsButAllOfItsTexts) {
    // The indentation between elements is not kept in memory; the text of a parameter,
    // a custom data or an annotation is kept as written, spaces and line ends included.
    std::string spaced = replaced(validLayout, ">0.5</Parameter>", "> 0.5\n</Parameter>");
    spaced = replaced(spaced, "\"empty\"></CustomData>", "\"empty\">\t \n</CustomData>");
    spaced = replaced(spaced, "a note &amp; more", "  a note\n\t&amp; more ");
    const XmlDocument document = parseXmlText(spaced, "fake", XmlParseOptions::layoutFile(dtdFolder));
    const auto group = childElements(*document.root(), "GizmolGroup");
    ASSERT_EQ(group.size(), 1u);
    // The group's text is its elements' texts and nothing between them.
    EXPECT_EQ(elementText(*group[0]), "Processing\t \n 0.5\nQUJD  a note\n\t& more ");
    const auto module = childElements(*group[0], "Gizmol");
    ASSERT_EQ(module.size(), 1u);
    EXPECT_EQ(elementText(*module[0]), " 0.5\nQUJD");
    EXPECT_EQ(elementText(*childElements(*module[0], "Parameter")[0]), " 0.5\n");
    EXPECT_EQ(elementText(*childElements(*group[0], "CustomData")[0]), "\t \n");
    EXPECT_EQ(elementText(*childElements(*group[0], "Annotation")[0]), "  a note\n\t& more ");

    // A selection is not validated: its whitespace stays, and is skipped by the readers.
    const XmlDocument selection = parseXmlText("<GizmolSelection>\n\t<Link producerId=\"a\" producerChannel=\"0\" "
                                               "listenerId=\"b\" listenerChannel=\"0\"/>\n</GizmolSelection>",
                                               "fake", XmlParseOptions::selection());
    EXPECT_EQ(childElements(*selection.root()).size(), 1u);
    EXPECT_EQ(elementText(*selection.root()), "\n\t\n");
}

// The added settings are accepted by the layout DTD and read back as plain attribute strings.
TEST_F(XmlParserTest, ThePolyphonySettingsAreOptionalAttributesOfTheAdapter) {
    const std::string withSettings =
        replaced(validLayout, "polyphony=\"4\"",
                 "polyphony=\"4\" noteProtection=\"3\" stealingPriority=\"4\" retrigger=\"true\" processingMode=\"mute\"");
    const XmlDocument document = parseXmlText(withSettings, "fake", XmlParseOptions::layoutFile(dtdFolder));
    const auto group = childElements(*document.root(), "GizmolGroup");
    const auto adapter = childElements(*group[0], "PolyphonyAdapter");
    ASSERT_EQ(adapter.size(), 1u);
    EXPECT_EQ(attributeOr(*adapter[0], "stealingPriority"), "4");
    EXPECT_EQ(attributeOr(*adapter[0], "retrigger"), "true");
}

// The reported line depends on the error. A missing required attribute points to its start tag. An
// element out of place, an extra voice or an unclosed tag is only found when the enclosing element
// closes, so those point to the closing tag.
TEST_F(XmlParserTest, InvalidLayoutsAreReportedWithLineAndColumn) {
    struct Case {
        const char* what;
        std::string text;
        std::string lineMarker;  // text on the line the error is reported on
    };
    const std::vector<Case> cases = {
        {"a module without its type", replaced(validLayout, " type=\"com.sarnox.Gain\"", ""), "<Gizmol id=\"UID_1\""},
        {"an undeclared element", replaced(validLayout, "<Automation id", "<Unknown/>\n\t<Automation id"), "<Unknown/>"},
        {"a parameter before the module's geometry",
         replaced(validLayout, "<Geometry x=\"10\"", "<Parameter id=\"1\">1</Parameter>\n\t\t\t<Geometry x=\"10\""),
         "</Gizmol>"},
        {"an adapter with two voices",
         replaced(validLayout, "\t\t</PolyphonyAdapter>", "\t\t\t<Gizmol id=\"UID_9\" type=\"t\"/>\n\t\t</PolyphonyAdapter>"),
         "</PolyphonyAdapter>"},
        {"a layout without a root group",
         replaced(replaced(validLayout, "<GizmolGroup id=\"UID_0\"", "<Ignored id=\"UID_0\""), "\t</GizmolGroup>\n\t<Auto",
                  "\t</Ignored>\n\t<Auto"),
         "<Ignored id=\"UID_0\""},
        {"an unclosed tag", replaced(validLayout, "<Parameter id=\"0\">0.5</Parameter>", "<Parameter id=\"0\">0.5"),
         "</Gizmol>"},
        {"a geometry without its height", replaced(validLayout, " w=\"60\" h=\"40\"", " w=\"60\""), "w=\"60\"/>"},
    };
    // A case that parses is a failure. Every rejection must be a Parse failure that carries the
    // given system id, the expected line and a non-zero column.
    for (const Case& c : cases) {
        try {
            parseXmlText(c.text, "fake", XmlParseOptions::layoutFile(dtdFolder));
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const XmlParseError& error) {
            EXPECT_EQ(error.failure(), XmlFailure::Parse) << c.what;
            EXPECT_EQ(error.systemId(), "fake") << c.what;
            EXPECT_EQ(error.line(), lineOf(c.text, c.lineMarker)) << c.what << ": " << error.what();
            EXPECT_GT(error.column(), 0u) << c.what;
            EXPECT_STRNE(error.what(), "") << c.what;
        }
    }
}

TEST_F(XmlParserTest, TheErrorReporterWritesTheFileLineAndColumnToStandardError) {
    const std::string text = "<?xml version=\"1.0\"?>\n<a>\n<b>\n</a>\n";
    ::testing::internal::CaptureStderr();
    try {
        parseXmlText(text, "broken.gizmol", XmlParseOptions::selection());
        ADD_FAILURE() << "accepted";
    } catch (const XmlParseError& error) {
        EXPECT_EQ(error.line(), 4u);
        EXPECT_EQ(error.column(), 3u);
    }
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written.rfind("Fatal Error at file \"broken.gizmol\", line 4, column 3\n   Message: ", 0), 0u) << written;
    EXPECT_EQ(written.back(), '\n');
}

TEST_F(XmlParserTest, TheDtdComesFromTheDtdFolderWhereverTheFileLiesAndIsReadAnewEachTime) {
    test::TempDir files;
    test::TempDir dtds;
    const std::string layout = files.file("layout.gizmol");
    writeFile(layout, "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"Gizmol.dtd\">\n<a x=\"1\"/>\n");
    writeFile(files.file("Gizmol.dtd"), "<!ELEMENT b EMPTY>");  // beside the file: never read
    writeFile(dtds.file("Gizmol.dtd"), "<!ELEMENT a EMPTY>\n<!ATTLIST a x CDATA #REQUIRED>\n");
    const XmlParseOptions options = XmlParseOptions::layoutFile(dtds.path().string());
    EXPECT_EQ(attributeOr(*parseXmlFile(layout, options).root(), "x"), "1");

    writeFile(dtds.file("Gizmol.dtd"), "<!ELEMENT a EMPTY>\n<!ATTLIST a y CDATA #REQUIRED>\n");
    try {
        parseXmlFile(layout, options);
        ADD_FAILURE() << "the changed DTD was not used";
    } catch (const XmlParseError& error) {
        EXPECT_EQ(error.failure(), XmlFailure::Parse);
        EXPECT_EQ(error.systemId(), layout);
        EXPECT_EQ(error.line(), 3u);
    }
}

// With no folder given, the DTD is looked for under "layouts" in the base directory as set at the
// moment of the parse. The second setting ends in "/", yet the message still names otherBase's
// "layouts/Gizmol.dtd". The config folder is reset at the end.
TEST_F(XmlParserTest, WithoutAFolderTheDtdComesFromTheBaseDirectoryAsItIsAtEachParse) {
    test::TempDir config;
    test::TempDir base;
    test::TempDir otherBase;
    AppConfig::useFolderForTests(config.path().string());
    std::filesystem::create_directory(base.path() / "layouts");
    std::filesystem::copy_file(dtdFolder + "/Gizmol.dtd", base.path() / "layouts" / "Gizmol.dtd");

    AppConfig::instance().writeString("/base_dir", base.path().string());
    EXPECT_NO_THROW(parseXmlText(validLayout, "fake", XmlParseOptions::layoutFile()));

    AppConfig::instance().writeString("/base_dir", otherBase.path().string() + "/");
    try {
        parseXmlText(validLayout, "fake", XmlParseOptions::layoutFile());
        ADD_FAILURE() << "the DTD of the former base directory was used";
    } catch (const XmlParseError& error) {
        EXPECT_EQ(error.failure(), XmlFailure::Load);
        EXPECT_NE(std::string(error.what()).find(otherBase.file("layouts/Gizmol.dtd")), std::string::npos)
            << error.what();
    }
    AppConfig::useFolderForTests(std::string());
}

// A DTD that cannot be found is a Load failure, not a Parse failure, and the message names the
// full path that was tried.
TEST_F(XmlParserTest, AMissingDtdIsALoadFailureNamingWhereItWasLookedFor) {
    test::TempDir empty;
    try {
        parseXmlText(validLayout, "fake", XmlParseOptions::layoutFile(empty.path().string()));
        ADD_FAILURE() << "accepted without its DTD";
    } catch (const XmlParseError& error) {
        EXPECT_EQ(error.failure(), XmlFailure::Load);
        EXPECT_NE(std::string(error.what()).find(empty.file("Gizmol.dtd")), std::string::npos) << error.what();
    }
}

// A layout is only valid against its own DTD, so having no DOCTYPE or naming "Catalog.dtd" are
// both rejected.
TEST_F(XmlParserTest, ValidationFailsWithoutADoctypeOrWithAnotherDtd) {
    const std::string withoutDoctype = replaced(validLayout, "<!DOCTYPE BoardLayout SYSTEM \"Gizmol.dtd\">\n", "");
    const std::string otherDtd = replaced(validLayout, "\"Gizmol.dtd\"", "\"Catalog.dtd\"");
    for (const std::string& text : {withoutDoctype, otherDtd}) {
        EXPECT_THROW(parseXmlText(text, "fake", XmlParseOptions::layoutFile(dtdFolder)), XmlParseError);
    }
}

// A missing file, a directory and a named pipe are all Load failures whose message names the path.
// An empty file is rejected too.
TEST_F(XmlParserTest, FilesThatCannotBeReadAreLoadFailures) {
    test::TempDir folder;
    // A named pipe is refused at once, not waited on
    const std::string pipe = folder.file("pipe.gizmol");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {folder.file("missing.gizmol"), folder.path().string(), pipe}) {
        try {
            parseXmlFile(path, XmlParseOptions::layoutFile(dtdFolder));
            ADD_FAILURE() << path;
        } catch (const XmlParseError& error) {
            EXPECT_EQ(error.failure(), XmlFailure::Load);
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
    writeFile(folder.file("empty.gizmol"), "");
    EXPECT_THROW(parseXmlFile(folder.file("empty.gizmol"), XmlParseOptions::selection()), XmlParseError);
}

// A value one byte over kLayoutMaxValueBytes is refused both as an attribute in a layout and as
// text in a selection. Both are Load failures whose message must contain "a value of more than 16
// MiB".
TEST_F(XmlParserTest, LayoutsAndSelectionsAreHeldToTheirSizeAndValueCaps) {
    // One attribute value past the cap: refused before the parser spends memory on it.
    const std::string longValue(XmlParseOptions::kLayoutMaxValueBytes + 1, 'x');
    const std::string longAttribute =
        replaced(validLayout, "displayName=\"Main\"", "displayName=\"" + longValue + "\"");
    const std::string longText = "<GizmolSelection>" + longValue + "</GizmolSelection>";
    struct Case {
        std::string text;
        XmlParseOptions options;
        const char* message;
    };
    for (const Case& c : {Case{longAttribute, XmlParseOptions::layoutFile(dtdFolder), "a value of more than 16 MiB"},
                          Case{longText, XmlParseOptions::selection(), "a value of more than 16 MiB"}}) {
        try {
            parseXmlText(c.text, "fake", c.options);
            ADD_FAILURE() << c.message;
        } catch (const XmlParseError& error) {
            EXPECT_EQ(error.failure(), XmlFailure::Load);
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    // Just under the cap, a value is read.
    const std::string atCap(XmlParseOptions::kLayoutMaxValueBytes, 'y');
    // A value 64 bytes under the cap parses without error.
    EXPECT_NO_THROW(parseXmlText("<GizmolSelection a=\"" + atCap.substr(0, atCap.size() - 64) + "\"/>", "fake",
                                 XmlParseOptions::selection()));

    // A file past the size cap is refused before it is read.
    test::TempDir folder;
    const std::string big = folder.file("big.gizmol");
    writeFile(big, validLayout);
    // truncate extends the file with zero bytes to one byte past kLayoutMaxBytes. The file is
    // refused by its size with a message containing "too large".
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(XmlParseOptions::kLayoutMaxBytes + 1)), 0);
    try {
        parseXmlFile(big, XmlParseOptions::layoutFile(dtdFolder));
        ADD_FAILURE() << "a file past the size cap was read";
    } catch (const XmlParseError& error) {
        EXPECT_NE(std::string(error.what()).find("too large"), std::string::npos) << error.what();
    }
}

/// A listening socket on the loopback address that tells whether anyone connected.
class ConnectionWatch {
public:
    // Binding to port 0 lets the system pick a free port, which getsockname then reads back. The
    // socket is non-blocking, so accept() returns at once when nobody has connected.
    ConnectionWatch() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on the loopback address";
        }
        port_ = ntohs(address.sin_port);
    }
    ~ConnectionWatch() { ::close(fd_); }
    int port() const { return port_; }
    // Accepts and closes one pending connection if there is one. With nothing pending, the
    // non-blocking accept fails and false is returned.
    bool connected() {
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0) return false;
        ::close(client);
        return true;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(XmlParserTest, TheParserFetchesNothingButItsOwnDtd) {
    test::TempDir folder;
    const std::string secret = folder.file("secret.txt");
    writeFile(secret, "do not read");
    ConnectionWatch server;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/x.dtd";

    // The four texts are: 0 names the DTD by a URL on the watch's port, 1 names it by absolute
    // path, 2 declares an external entity pointing at the secret file, and 3 pulls a parameter
    // entity from the URL.
    const std::vector<std::string> layoutTexts = {
        replaced(validLayout, "\"Gizmol.dtd\"", "\"" + url + "\""),
        replaced(validLayout, "\"Gizmol.dtd\"", "\"" + dtdFolder + "/Gizmol.dtd\""),
        replaced(validLayout, "\"Gizmol.dtd\">", "\"Gizmol.dtd\" [<!ENTITY s SYSTEM \"" + secret + "\">]>"),
        replaced(validLayout, "\"Gizmol.dtd\">", "\"Gizmol.dtd\" [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]>"),
    };
    // Texts 0, 1 and 3 must be rejected; text 2 is tried separately below.
    for (size_t i : {0, 1, 3}) {
        EXPECT_THROW(parseXmlText(layoutTexts[i], "fake", XmlParseOptions::layoutFile(dtdFolder)), XmlParseError) << i;
    }
    // An external entity declared but not used is never read; used, it ends the parse.
    EXPECT_NO_THROW(parseXmlText(layoutTexts[2], "fake", XmlParseOptions::layoutFile(dtdFolder)));
    // Using "&s;" in the annotation makes the declared entity needed, and that ends the parse.
    const std::string entityUse = replaced(layoutTexts[2], "a note &amp; more", "&s;");
    EXPECT_THROW(parseXmlText(entityUse, "fake", XmlParseOptions::layoutFile(dtdFolder)), XmlParseError);

    // A selection is never validated and loads no DTD at all, even one it names.
    const std::string selection = "<!DOCTYPE GizmolSelection SYSTEM \"" + url + "\">\n<GizmolSelection/>";
    EXPECT_EQ(elementName(*parseXmlText(selection, "fake", XmlParseOptions::selection()).root()), "GizmolSelection");
    const std::string selectionEntity =
        "<!DOCTYPE GizmolSelection [<!ENTITY s SYSTEM \"" + secret + "\">]>\n<GizmolSelection>&s;</GizmolSelection>";
    EXPECT_THROW(parseXmlText(selectionEntity, "fake", XmlParseOptions::selection()), XmlParseError);

    // Checked only after every parse: a connection from any of them would still wait in the listen
    // queue, so nothing pending shows no request reached the server.
    EXPECT_FALSE(server.connected());
}

// Ten levels, each holding ten references to the level below, so "&e9;" would expand to 10^9
// copies of "ha". The parser must stop it with a Parse failure.
TEST_F(XmlParserTest, EntityExpansionIsBounded) {
    std::string text = "<!DOCTYPE GizmolSelection [\n<!ENTITY e0 \"ha\">\n";
    for (int level = 1; level <= 9; ++level) {
        const std::string previous = "&e" + std::to_string(level - 1) + ";";
        std::string value;
        for (int i = 0; i < 10; ++i) value += previous;
        text += "<!ENTITY e" + std::to_string(level) + " \"" + value + "\">\n";
    }
    text += "]>\n<GizmolSelection>&e9;</GizmolSelection>";
    try {
        parseXmlText(text, "fake", XmlParseOptions::selection());
        ADD_FAILURE() << "a billion expansions were accepted";
    } catch (const XmlParseError& error) {
        EXPECT_EQ(error.failure(), XmlFailure::Parse);
    }
    // A few entities of a document's own subset still work.
    const std::string small = "<!DOCTYPE a [<!ENTITY n \"name\">]>\n<a v=\"&n;\">&n;&n;</a>";
    const XmlDocument document = parseXmlText(small, "fake", XmlParseOptions::selection());
    EXPECT_EQ(attributeOr(*document.root(), "v"), "name");
    EXPECT_EQ(elementText(*document.root()), "namename");
}

TEST_F(XmlParserTest, TheCatalogDtdAcceptsCatalogsAndRejectsBrokenOnes) {
    const std::string catalog = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<!DOCTYPE Catalog SYSTEM "Catalog.dtd">
<Catalog>
	<CatalogEntry type="t" name="n" displayPath="Groups\tPads" author="a" url="u" email="e" version="1.2" gizmolVersion="0.5701">text</CatalogEntry>
	<CatalogEntry type="t2" name="n2" author="a" url="u" email="e" version="1.2" gizmolVersion="0.5701"></CatalogEntry>
</Catalog>
)";
    const XmlDocument document = parseXmlText(catalog, "fake", XmlParseOptions::catalog(dtdFolder));
    EXPECT_EQ(childElements(*document.root(), "CatalogEntry").size(), 2u);

    const std::string missingUrl = replaced(catalog, " url=\"u\" email=\"e\" version=\"1.2\" gizmolVersion=\"0.5701\">text",
                                            " email=\"e\" version=\"1.2\" gizmolVersion=\"0.5701\">text");
    const std::string nested = replaced(catalog, ">text<", "><CatalogEntry/><");
    for (const std::string& text : {missingUrl, nested}) {
        try {
            parseXmlText(text, "fake", XmlParseOptions::catalog(dtdFolder));
            ADD_FAILURE() << text;
        } catch (const XmlParseError& error) {
            EXPECT_EQ(error.failure(), XmlFailure::Parse);
            EXPECT_EQ(error.line(), 4u) << error.what();
        }
    }
}

}  // namespace
}  // namespace sarnox
