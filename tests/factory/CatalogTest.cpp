// Tests of catalog files: writing, reading, fetching and comparing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "factory/Catalog.h"
#include "factory/LayoutDtdFolder.h"
#include "factory/XmlParser.h"
#include "factory/XmlPlatform.h"
#include "platform/AtomicFileWriter.h"
#include "support/FileBytes.h"
#include "support/HttpTestServer.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

namespace sarnox {
namespace {

using test::dtdFolder;
using test::readFile;

// Sets only name, type id and version major.minor. Description, email, author, url and display
// path are empty, and the application version is 1.0. The argument order follows the CatalogEntry
// constructor used in the tests below.
CatalogEntry entry(const std::string& type, unsigned major, unsigned minor, const std::string& name = "group") {
    return CatalogEntry(name, type, "", "", "", "", "", major, minor, 1, 0);
}

/// The characters of a UTF-8 text.
size_t catalogTextChars(const std::string& text) {
    size_t chars = 0;
    // Counts UTF-8 characters by skipping continuation bytes (top bits 10). For example,
    // "\xC3\xA9" is two bytes but one character.
    for (char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return chars;
}

/// A catalog text of the given entry elements.
std::string catalogOf(const std::string& entries) {
    // Unlike catalogText, this header declares no encoding, so the tests can also feed
    // hand-written catalogs.
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE Catalog SYSTEM \"Catalog.dtd\">\n<Catalog>\n" + entries + "</Catalog>\n";
}

// Each test gets its own XML platform scope, a notifier whose recorded messages the tests inspect,
// and a fresh temporary folder.
class CatalogTest : public ::testing::Test {
protected:
    XmlPlatformScope platform_;
    test::RecordingNotifier notifier_;
    test::TempDir folder_;
};

TEST_F(CatalogTest, WritesOneLinePerEntryInTheCatalogFormat) {
    const std::vector<CatalogEntry> entries = {
        CatalogEntry("Pad \"big\"", "com.sarnox.groups.pad", "Warm & <soft>", "me@example.org", "O'Brien",
                     "groups/pad.ggrp", "Groups\\tPads", 1, 10, 0, 5701),
    };
    // Attributes come out in a fixed order: type, name, displayPath, author, url, email, version,
    // gizmolVersion. Versions print as major.minor, so (1, 10) gives "1.10" and (0, 5701) gives
    // "0.5701". The description becomes element text, and the C++ "\\t" in displayPath is written
    // as a literal backslash-t.
    EXPECT_EQ(catalogText(entries),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
              "<!DOCTYPE Catalog SYSTEM \"Catalog.dtd\">\n"
              "<Catalog>\n"
              "\t<CatalogEntry type=\"com.sarnox.groups.pad\" name=\"Pad &quot;big&quot;\" displayPath=\"Groups\\tPads\""
              " author=\"O'Brien\" url=\"groups/pad.ggrp\" email=\"me@example.org\" version=\"1.10\""
              " gizmolVersion=\"0.5701\">Warm &amp; &lt;soft&gt;</CatalogEntry>\n"
              "</Catalog>\n");
    EXPECT_EQ(catalogText({}),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
              "<!DOCTYPE Catalog SYSTEM \"Catalog.dtd\">\n"
              "<Catalog>\n"
              "</Catalog>\n");
    // Double quotes, ampersands and angle brackets are escaped and apostrophes are kept. A tab
    // becomes "&#9;", which XML attribute normalisation reads back as a tab instead of a space.
    EXPECT_EQ(catalogEscape("a\"&<>'\tb"), "a&quot;&amp;&lt;&gt;'&#9;b");
}

// The round trip covers the largest unsigned major, CR/LF and quotes in the description,
// multi-byte UTF-8 in the name and a real tab in the display path.
TEST_F(CatalogTest, EntriesSurviveAWriteAndARead) {
    const std::vector<CatalogEntry> entries = {
        CatalogEntry("Pad \"big\" & <small>", "com.sarnox.groups.pad", "line one & <two>\nline \"three\"\r\n",
                     "me@example.org", "O'Brien", "/home/me/groups/pad & co.ggrp", "Groups\\tPads", 4294967295U, 10,
                     0, 5701),
        CatalogEntry("caf\xC3\xA9 \xE2\x98\xBA", "group.unknown.x", "", "", "", "http://host/g.ggrp", "Groups\tcaf", 0,
                     0, 1, 0),
    };
    const std::string path = folder_.file("groups.cache");
    writeCatalog(entries, path);

    // loadCatalog appends and does not replace, so the two entries read land at indexes 1 and 2
    // after the entry already there.
    std::vector<CatalogEntry> read = {entry("already.there", 1, 0)};
    ASSERT_TRUE(loadCatalog("file://" + path, read, dtdFolder));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[1], entries[0]);
    EXPECT_EQ(read[2], entries[1]);
    EXPECT_TRUE(notifier_.messages.empty());

    std::vector<CatalogEntry> empty;
    writeCatalog({}, path);
    EXPECT_TRUE(loadCatalog(path, empty, dtdFolder));
    EXPECT_TRUE(empty.empty());
}

// With no displayPath, the entry is filed as "Groups\t" + name. With no element text, the
// description is empty.
TEST_F(CatalogTest, AnEntryWithoutDisplayPathIsFiledUnderGroups) {
    const std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE Catalog SYSTEM \"Catalog.dtd\">\n<Catalog>\n"
        "<CatalogEntry type=\"t\" name=\"Bells\" author=\"a\" url=\"bells.ggrp\" email=\"e\" version=\"2\" "
        "gizmolVersion=\"0.5701\"/>\n</Catalog>\n";
    const std::vector<CatalogEntry> entries = parseCatalog(text, "fake", dtdFolder);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].displayPath(), "Groups\tBells");
    EXPECT_EQ(entries[0].description(), "");
    unsigned major = 0;
    // Minor is set to 9 beforehand so the check proves that a version of "2" overwrites it with 0
    // rather than leaving it alone.
    unsigned minor = 9;
    entries[0].version(major, minor);
    EXPECT_EQ(major, 2u);
    EXPECT_EQ(minor, 0u);
    entries[0].applicationVersion(major, minor);
    EXPECT_EQ(major, 0u);
    EXPECT_EQ(minor, 5701u);
}

// For each remote entry, the first local entry with the same type id decides. Trace: pad 1.2 loses
// to 1.10 because minors compare as numbers. pad 1.11 is an update. bass 1.5 loses to the first
// bass, 2.0, even though 1.0 is also local. lead 0.3 is equal and dropped, while lead 1.0 is an
// update. new1 and new2 have no local match and become new groups.
TEST_F(CatalogTest, ComparingSortsRemoteEntriesIntoUpdatesAndNewGroups) {
    const std::vector<CatalogEntry> local = {entry("pad", 1, 10), entry("bass", 2, 0), entry("bass", 1, 0),
                                             entry("lead", 0, 3)};
    const std::vector<CatalogEntry> remote = {
        entry("pad", 1, 2, "older: 2 is less than 10"), entry("new1", 0, 0, "new"),
        entry("pad", 1, 11, "newer minor"),             entry("bass", 1, 5, "the first local bass decides"),
        entry("lead", 0, 3, "same version"),            entry("lead", 1, 0, "newer major"),
        entry("new2", 9, 9, "new too"),
    };
    // The results are appended, so "kept" stays first in updates.
    std::vector<CatalogEntry> updates = {entry("kept", 0, 0)};
    std::vector<CatalogEntry> newGroups;
    compareCatalogs(local, remote, updates, newGroups);

    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(updates[0].typeId(), "kept");
    EXPECT_EQ(updates[1].name(), "newer minor");
    EXPECT_EQ(updates[2].name(), "newer major");
    ASSERT_EQ(newGroups.size(), 2u);
    EXPECT_EQ(newGroups[0].typeId(), "new1");
    EXPECT_EQ(newGroups[1].typeId(), "new2");
}

// Each case must return false, leave the target list untouched and send exactly one error. "cut
// short" starts with a valid entry, which shows nothing is added when a later part fails.
TEST_F(CatalogTest, ACatalogThatCannotBeHadOrReadIsReportedAndAddsNothing) {
    const std::string header = "<?xml version=\"1.0\"?>\n<!DOCTYPE Catalog SYSTEM \"Catalog.dtd\">\n<Catalog>\n";
    const std::string good = "<CatalogEntry type=\"t\" name=\"n\" author=\"a\" url=\"u\" email=\"e\" version=\"1.0\" "
                             "gizmolVersion=\"0.1\">d</CatalogEntry>\n";
    struct Case {
        const char* what;
        std::string bytes;  // the file's content; empty: no file at all
        const char* title;
    };
    const std::vector<Case> cases = {
        {"no file", "", "Unable to load catalog file"},
        {"not XML", "Not Found", "Unable to parse catalog file"},
        {"cut short", header + good + "<CatalogEntry type=\"t\"", "Unable to parse catalog file"},
        {"missing url", header + good + "<CatalogEntry type=\"t\" name=\"n\" author=\"a\" email=\"e\" version=\"1.0\" "
                        "gizmolVersion=\"0.1\"/>\n</Catalog>\n", "Unable to parse catalog file"},
        {"undeclared element", header + good + "<Group/>\n</Catalog>\n", "Unable to parse catalog file"},
        {"bad version", header + good + "<CatalogEntry type=\"t\" name=\"n\" author=\"a\" url=\"u\" email=\"e\" "
                        "version=\"one.two\" gizmolVersion=\"0.1\"/>\n</Catalog>\n", "Unable to parse catalog file"},
    };
    for (const Case& c : cases) {
        const std::string path = folder_.file("catalog.xml");
        // Removes the previous case's file, so "no file" really has none; files are written only
        // for cases that have bytes.
        std::remove(path.c_str());
        if (!c.bytes.empty()) AtomicFileWriter::writeFile(path, c.bytes);
        notifier_.messages.clear();
        std::vector<CatalogEntry> entries = {entry("kept", 1, 0)};
        EXPECT_FALSE(loadCatalog("file://" + path, entries, dtdFolder)) << c.what;
        EXPECT_EQ(entries.size(), 1u) << c.what;
        ASSERT_EQ(notifier_.messages.size(), 1u) << c.what;
        EXPECT_EQ(notifier_.messages[0].kind, MessageKind::Error);
        EXPECT_EQ(notifier_.messages[0].title, c.title) << c.what;
        // The verb in the message text comes from the title: "parse" for parse failures, otherwise
        // "load".
        const std::string verb = std::string(c.title).find("parse") != std::string::npos ? "parse" : "load";
        // rfind(prefix, 0) == 0 is a starts-with test. The text begins with the verb and the URL
        // on its own line, and any detail follows.
        EXPECT_EQ(notifier_.messages[0].text.rfind("Unable to " + verb + " file://" + path + "\n", 0), 0u)
            << c.what << ": " << notifier_.messages[0].text;
    }

    notifier_.messages.clear();
    std::vector<CatalogEntry> entries;
    // An ftp URL is reported as a load failure, not a parse failure.
    EXPECT_FALSE(loadCatalog("ftp://127.0.0.1/catalog.xml", entries, dtdFolder));
    ASSERT_EQ(notifier_.messages.size(), 1u);
    EXPECT_EQ(notifier_.messages[0].title, "Unable to load catalog file");
}

TEST_F(CatalogTest, AFailedWriteIsReportedAndKeepsTheOldCache) {
    // A write into a folder that does not exist throws FileWriteError.
    EXPECT_THROW(writeCatalog({entry("t", 1, 0)}, folder_.file("missing/groups.cache")), FileWriteError);
    const std::string path = folder_.file("groups.cache");
    writeCatalog({entry("old", 1, 0)}, path);
    const std::string before = readFile(path);
    std::filesystem::create_directory(folder_.path() / "blocked");
    // Writing to a path that is an existing directory also throws, and the cache written earlier
    // is then compared byte for byte.
    EXPECT_THROW(writeCatalog({entry("new", 1, 0)}, folder_.file("blocked")), FileWriteError);
    EXPECT_EQ(readFile(path), before);
}

TEST_F(CatalogTest, ARemoteCatalogIsDownloadedAndItsFailuresReported) {
    test::HttpTestServer server;
    // The test is skipped, not failed, when the local HTTP server cannot start.
    if (!server.running()) GTEST_SKIP() << server.error();
    const std::vector<CatalogEntry> published = {
        CatalogEntry("Pad", "com.sarnox.groups.pad", "A pad", "me@example.org", "me", "pad.ggrp", "Groups\\tPads", 1, 2,
                     0, 5701)};
    server.addFile("catalog.xml", catalogText(published));

    std::vector<CatalogEntry> entries;
    ASSERT_TRUE(loadCatalog(server.url("/catalog.xml"), entries, dtdFolder));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], published[0]);

    struct Case {
        std::string url;
        std::string reason;
    };
    // Each failure must put its reason (HTTP status, empty body or connection error) in the
    // message after the "Unable to load <url>" line.
    const std::vector<Case> failures = {
        {server.url("/missing/catalog.xml"), "404"},
        {server.url("/error-page"), "500"},
        {server.url("/empty"), "The server sent nothing"},
        {test::HttpTestServer::closedPortUrl("/catalog.xml"), "Could not connect to host"},
    };
    for (const Case& c : failures) {
        notifier_.messages.clear();
        std::vector<CatalogEntry> none;
        EXPECT_FALSE(loadCatalog(c.url, none, dtdFolder)) << c.url;
        EXPECT_TRUE(none.empty());
        ASSERT_EQ(notifier_.messages.size(), 1u) << c.url;
        EXPECT_EQ(notifier_.messages[0].title, "Unable to load catalog file") << c.url;
        EXPECT_EQ(notifier_.messages[0].text.rfind("Unable to load " + c.url + "\n", 0), 0u) << c.url;
        EXPECT_NE(notifier_.messages[0].text.find(c.reason), std::string::npos) << notifier_.messages[0].text;
    }
}

// One entry with an empty type id rejects the whole remote catalog, even after a valid entry. The
// message's second line names the entry by its name attribute.
TEST_F(CatalogTest, ARemoteEntryWithoutATypeIdRefusesTheCatalogAndIsNamed) {
    test::HttpTestServer server;
    if (!server.running()) GTEST_SKIP() << server.error();
    const std::string good = "<CatalogEntry type=\"com.example.pad\" name=\"Pad\" author=\"a\" url=\"Pad.ggrp\" "
                             "email=\"e\" version=\"1.0\" gizmolVersion=\"0.5701\">d</CatalogEntry>\n";
    const std::string untyped = "<CatalogEntry type=\"\" name=\"Sneaky drums\" author=\"a\" url=\"Drums.ggrp\" "
                                "email=\"e\" version=\"1.0\" gizmolVersion=\"0.5701\">d</CatalogEntry>\n";
    server.addFile("catalog.xml", catalogOf(good + untyped));

    std::vector<CatalogEntry> entries = {entry("kept", 1, 0)};
    EXPECT_FALSE(loadCatalog(server.url("/catalog.xml"), entries, dtdFolder));
    EXPECT_EQ(entries.size(), 1u);
    ASSERT_EQ(notifier_.messages.size(), 1u);
    EXPECT_EQ(notifier_.messages[0].title, "Unable to parse catalog file");
    EXPECT_EQ(notifier_.messages[0].text,
              "Unable to parse " + server.url("/catalog.xml") + "\nThe catalog entry \"Sneaky drums\" has no type id");
}

TEST_F(CatalogTest, TheShownTextsOfARemoteCatalogAreCutWhenRead) {
    struct Cut {
        std::string text;
        size_t maxChars;
        std::string cut;
    };
    const std::string smile = "\xE2\x98\xBA";
    // Over the bound, boundedCatalogText keeps maxChars - 3 characters and adds "...". Trace:
    // "abcdef" at 5 becomes "ab...". Five three-byte smiles fit exactly, so characters are
    // counted, not bytes; six become two smiles plus "...". Cutting the result again must change
    // nothing.
    const std::vector<Cut> cuts = {
        {"", 5, ""},
        {"abcde", 5, "abcde"},
        {"abcdef", 5, "ab..."},
        {smile + smile + smile + smile + smile, 5, smile + smile + smile + smile + smile},
        {smile + smile + smile + smile + smile + smile, 5, smile + smile + "..."},
    };
    for (const Cut& c : cuts) {
        EXPECT_EQ(boundedCatalogText(c.text, c.maxChars), c.cut) << c.text;
        EXPECT_EQ(boundedCatalogText(c.cut, c.maxChars), c.cut) << "cut again: " << c.text;
    }

    // A 5 MB name, an author of two-byte characters, an e-mail at its bound, a long description.
    const std::string name(5000000, 'N');
    std::string author;
    for (int i = 0; i < 300; ++i) author += "\xC3\xA9";
    const std::string email = std::string(250, 'e') + "@x.org";
    const std::string description = std::string(5000, 'd') + " & more";
    // Without "displayPath": the entry is filed under its cut name.
    const std::string text =
        catalogOf("<CatalogEntry type=\"t\" name=\"" + name + "\" author=\"" + author + "\" url=\"Big.ggrp\" email=\"" +
                  email + "\" version=\"1.0\" gizmolVersion=\"0.5701\">" + catalogEscape(description) +
                  "</CatalogEntry>\n");
    // The default source cuts the shown texts while parsing. The description was escaped on
    // writing and is compared unescaped.
    const std::vector<CatalogEntry> remote = parseCatalog(text, "fake", dtdFolder);
    ASSERT_EQ(remote.size(), 1u);
    struct Field {
        const char* what;
        std::string read;
        std::string written;
        size_t maxChars;
    };
    const std::vector<Field> fields = {
        {"name", remote[0].name(), name, kCatalogMaxNameChars},
        {"author", remote[0].author(), author, kCatalogMaxNameChars},
        {"email", remote[0].email(), email, kCatalogMaxNameChars},
        {"description", remote[0].description(), description, kCatalogMaxDescriptionChars},
    };
    // Every field read must fit its bound. A field that fitted comes back unchanged. A cut field
    // is exactly maxChars long, ends in "...", and the rest is a prefix of what was written.
    for (const Field& f : fields) {
        EXPECT_LE(catalogTextChars(f.read), f.maxChars) << f.what;
        if (catalogTextChars(f.written) <= f.maxChars) {
            EXPECT_EQ(f.read, f.written) << f.what;
            continue;
        }
        EXPECT_EQ(catalogTextChars(f.read), f.maxChars) << f.what;
        ASSERT_GE(f.read.size(), 3u) << f.what;
        const std::string kept = f.read.substr(0, f.read.size() - 3);
        EXPECT_EQ(f.read.substr(kept.size()), "...") << f.what;
        EXPECT_EQ(f.written.compare(0, kept.size(), kept), 0) << f.what;
    }
    // The default display path is built from the cut name, not the 5 MB original.
    EXPECT_EQ(remote[0].displayPath(), "Groups\t" + remote[0].name());

    // The library's own cache is read as it was written.
    const std::vector<CatalogEntry> library = parseCatalog(text, "fake", dtdFolder, CatalogSource::Library);
    ASSERT_EQ(library.size(), 1u);
    EXPECT_EQ(library[0].name(), name);
    EXPECT_EQ(library[0].description(), description);
}

}  // namespace
}  // namespace sarnox
