// Reading and writing the plug-in cache lines: checked fields, round trips, entries that cannot be stored.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "factory/VstCacheFiles.h"

namespace sarnox {
namespace {

// parseCache keeps a line only when it has seven fields, a non-empty path, a four-character id and
// a synth flag of "0" or "1". A repeated path replaces the earlier entry. An id already held by
// another path is refused, so of the eight lines, five are skipped.
TEST(VstCacheFilesTest, CacheLinesAreCheckedAndLaterLinesWin) {
    const std::string text =
        "/p/a.so;a;Alpha;Vendor;;AAAA;0\n"
        "/p/s/b.so;b;Beta;Vendor;s;BBBB;1\n"
        "/p/short.so;short;Short\n"           // too few fields
        "/p/id.so;id;Id;V;;TOOLONG;0\n"       // id not four characters
        "/p/syn.so;syn;Syn;V;;SSSS;yes\n"     // isSynth neither 0 nor 1
        ";empty;E;V;;EEEE;0\n"                // no path
        "/p/twin.so;twin;Twin;V;;BBBB;0\n"    // id another library holds
        "/p/a.so;a;Alpha2;Vendor;;AAA2;0\r\n";  // same path again, CR LF ending
    // ids maps each id to the path that holds it. The first a.so line's "AAAA" is gone once the
    // later a.so line replaces it with "AAA2".
    std::map<std::string, VstPluginInfo> infos;
    std::map<std::string, std::string> ids;
    std::vector<std::string> skipped;
    VstCacheFiles::parseCache(text, infos, ids, &skipped);
    EXPECT_EQ(5u, skipped.size());
    ASSERT_EQ(2u, infos.size());
    EXPECT_EQ("Alpha2", infos["/p/a.so"].effectName);
    EXPECT_TRUE(infos["/p/s/b.so"].isSynth);
    EXPECT_EQ("s", infos["/p/s/b.so"].subFolder);
    EXPECT_EQ((std::map<std::string, std::string>{{"AAA2", "/p/a.so"}, {"BBBB", "/p/s/b.so"}}), ids);
    // cacheLine writes the fields in the order they are parsed, ending in "\n", so a line read in
    // comes back out unchanged.
    EXPECT_EQ("/p/s/b.so;b;Beta;Vendor;s;BBBB;1\n", VstCacheFiles::cacheLine(infos["/p/s/b.so"]));
}

// A field holding ";", "\n" or "\r" would break the line format, so cacheLine returns an empty
// string. fileListLine likewise returns empty when the path holds "," or a line break.
TEST(VstCacheFilesTest, EntriesHoldingTheSeparatorOrALineBreakAreNotWritten) {
    VstPluginInfo info{"/p/a.so", "a", "Alpha", "Vendor", "", "AAAA", false};
    EXPECT_EQ("/p/a.so;a;Alpha;Vendor;;AAAA;0\n", VstCacheFiles::cacheLine(info));
    for (const char* bad : {"A;B", "A\nB", "A\rB"}) {
        VstPluginInfo named = info;
        named.vendor = bad;
        EXPECT_EQ("", VstCacheFiles::cacheLine(named));
    }
    EXPECT_EQ("/p/a.so,12,34\n", VstCacheFiles::fileListLine("/p/a.so", {"12", "34"}));
    EXPECT_EQ("", VstCacheFiles::fileListLine("/p/a,b.so", {"12", "34"}));
    EXPECT_EQ("", VstCacheFiles::fileListLine("/p/a\nb.so", {"12", "34"}));
}

// A file-list line needs a path and two numeric stamps. "/p/c.so,12" has too few fields and "x" is
// not a number, so two lines are skipped. 5000000000 is kept even though it needs more than 32
// bits, and the later "/p/a.so" line wins.
TEST(VstCacheFilesTest, FileListLinesAreChecked) {
    std::map<std::string, VstFileStamp> stamps;
    std::vector<std::string> skipped;
    VstCacheFiles::parseFileList(
        "/p/a.so,12,34\n/p/b.so,5000000000,1700000000\n/p/c.so,12\n/p/d.so,x,1\n/p/a.so,13,35\n", stamps, &skipped);
    EXPECT_EQ(2u, skipped.size());
    EXPECT_EQ((std::map<std::string, VstFileStamp>{{"/p/a.so", {"13", "35"}}, {"/p/b.so", {"5000000000", "1700000000"}}}),
              stamps);
}

}  // namespace
}  // namespace sarnox
