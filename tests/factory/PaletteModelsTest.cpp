// What the palette shows, without a window: the catalog tree, the history rows and the escaped "/History" keys.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "factory/CatalogTree.h"
#include "factory/UsageHistory.h"
#include "factory/UsageHistoryList.h"
#include "platform/AppConfig.h"
#include "support/TempDir.h"

namespace sarnox::test {
namespace {

// Builds a record whose name is the text after the last tab of the path, or the whole path when it
// has no tab. For example, "Groups\tSynths\tPad" gives the name "Pad" and keeps the full path. The
// group flag is set after construction because the three-argument constructor takes only the type
// id, the name and the path.
CatalogRecord record(const std::string& typeId, const std::string& path, bool group = false) {
    const std::size_t tab = path.rfind('\t');
    CatalogRecord made(typeId, tab == std::string::npos ? path : path.substr(tab + 1), path);
    made.isGroup = group;
    return made;
}

/// The child of an item with that text (the first), or null.
const CatalogTree::Item* child(const CatalogTree::Item& item, const std::string& text) {
    // Returns the first match, so among twin leaves with one text only the earlier child is found.
    // Several tests dereference the result unchecked where the item is known to exist.
    for (const CatalogTree::Item& c : item.children)
        if (c.text == text) return &c;
    return nullptr;
}

// Keeps the children's stored order, so comparing with an expected list also checks the sorting.
std::vector<std::string> texts(const CatalogTree::Item& item) {
    std::vector<std::string> out;
    for (const CatalogTree::Item& c : item.children) out.push_back(c.text);
    return out;
}

TEST(CatalogTreeTest, FoldersComeFromTheDisplayPathsAndOnlyDeeperGroupItemsAreItalic) {
    CatalogTree tree;
    tree.add(record("com.sarnox.Mixer", "Audio\tMixer"));
    tree.add(record("group.name", "Groups\tName", true));
    tree.add(record("group.pad", "Groups\tSynths\tPad", true));
    tree.add(record("toplevel.group", "Loose", true));
    tree.add(record("com.sarnox.Alone", "Alone"));

    // The records were added as Mixer, Name, Pad, Loose and Alone, yet the expected top level
    // reads Alone, Audio, Groups, Loose. The tree therefore orders siblings by text rather than by
    // insertion.
    const CatalogTree::Item root = tree.snapshot();
    EXPECT_EQ(root.text, "Available Gizmols");
    EXPECT_EQ(texts(root), (std::vector<std::string>{"Alone", "Audio", "Groups", "Loose"}));

    const CatalogTree::Item* alone = child(root, "Alone");
    ASSERT_NE(alone, nullptr);
    EXPECT_TRUE(alone->isLeaf());
    EXPECT_EQ(alone->typeId, "com.sarnox.Alone");
    EXPECT_FALSE(alone->italic);
    // "Loose" is a group record, but it sits at depth one, where nothing is italic.
    EXPECT_FALSE(child(root, "Loose")->italic) << "nothing directly under the root is italic";

    const CatalogTree::Item* groups = child(root, "Groups");
    ASSERT_NE(groups, nullptr);
    EXPECT_FALSE(groups->isLeaf());
    EXPECT_FALSE(groups->italic);
    // A folder's path is the display path up to and including itself, with tabs between levels, as
    // the Synths check below shows.
    EXPECT_EQ(groups->path, "Groups");
    const CatalogTree::Item* name = child(*groups, "Name");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->italic);
    EXPECT_EQ(name->typeId, "group.name");
    const CatalogTree::Item* synths = child(*groups, "Synths");
    ASSERT_NE(synths, nullptr);
    // No record names "Synths" itself. The folder exists only for group.pad, and being a
    // second-level folder made for a group, it is italic.
    EXPECT_TRUE(synths->italic) << "a folder below the first level made for a group";
    EXPECT_EQ(synths->path, "Groups\tSynths");
    EXPECT_TRUE(child(*synths, "Pad")->italic);
    // Mixer is second-level but not a group record, so depth alone does not make an item italic.
    EXPECT_FALSE(child(*child(root, "Audio"), "Mixer")->italic);
}

TEST(CatalogTreeTest, LeavesAreKeyedByTypeSoTwinsAreTwoItemsAndRemovingOneKeepsTheOther) {
    CatalogTree tree;
    EXPECT_TRUE(tree.add(record("vst.a/1", "Plugins\tReverb")));
    EXPECT_TRUE(tree.add(record("vst.b/2", "Plugins\tReverb")));
    // Adding the same type id under the same path again changes nothing and returns false. Two
    // type ids under one path give two leaves with equal text.
    EXPECT_FALSE(tree.add(record("vst.b/2", "Plugins\tReverb"))) << "the same record again";
    const CatalogTree::Item before = tree.snapshot();
    const CatalogTree::Item* plugins = child(before, "Plugins");
    ASSERT_NE(plugins, nullptr);
    ASSERT_EQ(plugins->children.size(), 2u);
    EXPECT_EQ(plugins->children[0].typeId, "vst.a/1");
    EXPECT_EQ(plugins->children[1].typeId, "vst.b/2");

    EXPECT_TRUE(tree.remove(record("vst.a/1", "Plugins\tReverb")));
    // Removal returns true only while the leaf is present; a second removal reports false.
    EXPECT_FALSE(tree.remove(record("vst.a/1", "Plugins\tReverb")));
    const CatalogTree::Item root = tree.snapshot();
    ASSERT_NE(child(root, "Plugins"), nullptr);
    ASSERT_EQ(child(root, "Plugins")->children.size(), 1u);
    EXPECT_EQ(child(root, "Plugins")->children[0].typeId, "vst.b/2");
}

TEST(CatalogTreeTest, RemovingTheLastTypeOfAFolderRemovesTheFoldersItEmptied) {
    CatalogTree tree;
    tree.add(record("a", "Top\tMiddle\tDeep\tA"));
    tree.add(record("b", "Top\tB"));
    tree.add(record("c", "Other\tC"));

    // Emptying Deep also empties Middle, and both go. Top survives because it still holds B.
    tree.remove(record("a", "Top\tMiddle\tDeep\tA"));
    CatalogTree::Item root = tree.snapshot();
    ASSERT_NE(child(root, "Top"), nullptr) << "still holds B";
    EXPECT_EQ(texts(*child(root, "Top")), std::vector<std::string>{"B"});

    tree.remove(record("b", "Top\tB"));
    root = tree.snapshot();
    EXPECT_EQ(texts(root), std::vector<std::string>{"Other"});
    tree.remove(record("c", "Other\tC"));
    // The root is never removed, even with no children left.
    EXPECT_TRUE(tree.snapshot().children.empty());
    EXPECT_EQ(tree.snapshot().text, "Available Gizmols") << "the root stays";

    // A folder made again after it went is a fresh one
    tree.add(record("a", "Top\tMiddle\tDeep\tA"));
    // Each step of the chain assumes the folder was rebuilt by the add.
    EXPECT_EQ(texts(*child(*child(*child(tree.snapshot(), "Top"), "Middle"), "Deep")),
              std::vector<std::string>{"A"});
}

TEST(UsageHistoryListTest, HigherCountsStandAboveLowerOnesAndRowsAreKeyedByType) {
    UsageHistoryList list;
    list.set("x", "Same name", 1);
    list.set("y", "Same name", 3);
    list.set("z", "Z", 2);
    ASSERT_EQ(list.rows().size(), 3u) << "two types of one name are two rows";
    // Rows are ordered by descending count: y with 3, z with 2, then x with 1.
    EXPECT_EQ(list.rows()[0].typeId, "y");
    EXPECT_EQ(list.rows()[1].typeId, "z");
    EXPECT_EQ(list.rows()[2].typeId, "x");
    // The final count is 5, not the sum 2+3+4+5=14, so set overwrites the count instead of adding
    // to it.
    for (long count = 2; count <= 5; ++count) list.set("x", "Same name", count);
    EXPECT_EQ(list.rows()[0].typeId, "x");
    EXPECT_EQ(list.rows()[0].count, 5);
    EXPECT_EQ(list.find("y")->count, 3);

    list.reset();
    EXPECT_TRUE(list.rows().empty());
    list.set("z", "Z", 1);
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.rows()[0].count, 1);
    // An empty label falls back to the type id for display.
    list.set("unnamed", "", 1);
    EXPECT_EQ(list.find("unnamed")->label, "unnamed") << "a type without a name shows its id";
}

TEST(UsageHistoryTest, TypeIdsAreEscapedIntoOneEntryAndDecodedBack) {
    struct Case {
        std::string typeId;
        std::string entry;
    };
    // Letters, digits, '.', '_' and '-' style characters pass unchanged. '/', space, '=', '%' and
    // each byte above 127 become "%" plus two uppercase hex digits, per byte. So "h\xC3\xA4ll"
    // keeps "h" and "ll" and escapes the two middle bytes.
    const std::vector<Case> cases = {
        {"com.sarnox.Mixer", "com.sarnox.Mixer"},
        {"vst/usr/lib/vst/reverb.so", "vst%2Fusr%2Flib%2Fvst%2Freverb.so"},
        {"AudioDuplex_0", "AudioDuplex_0"},
        {"a b=c%", "a%20b%3Dc%25"},
        {"h\xC3\xA4ll", "h%C3%A4ll"},
        {"..", ".."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UsageHistory::escape(c.typeId), c.entry);
        std::string back;
        ASSERT_TRUE(UsageHistory::unescape(c.entry, back)) << c.entry;
        EXPECT_EQ(back, c.typeId);
    }
    // Rejected are an empty entry, raw characters that escape would encode, truncated or non-hex
    // escapes, lowercase hex, and escapes of characters escape leaves alone. Only the canonical
    // form decodes.
    for (const std::string bad : {"", "a/b", "%2", "%2g", "%2f", "%41", "a b", "%"}) {
        std::string untouched = "kept";
        EXPECT_FALSE(UsageHistory::unescape(bad, untouched)) << bad;
        // On failure the output argument is left as it was.
        EXPECT_EQ(untouched, "kept");
    }
}

TEST(UsageHistoryTest, CountsLiveUnderHistoryOneEntryPerTypeAndResetDeletesThem) {
    TempDir dir;
    // Points the configuration at a fresh folder, so no counts from elsewhere are seen.
    AppConfig::useFolderForTests((dir.path() / "config").string());
    const std::string plugin = "vst/opt/plug ins/x.so";
    EXPECT_EQ(UsageHistory::count(plugin), 0);
    // Each countUse adds one and returns the new total.
    EXPECT_EQ(UsageHistory::countUse(plugin), 1);
    EXPECT_EQ(UsageHistory::countUse(plugin), 2);
    EXPECT_EQ(UsageHistory::countUse("com.sarnox.Mixer"), 1);
    AppConfig& config = AppConfig::instance();
    EXPECT_EQ(config.readLong("/History/vst%2Fopt%2Fplug%20ins%2Fx.so", 0), 2);
    // Because the id's slashes are escaped, the whole id is one entry directly under /History
    // rather than a chain of groups.
    EXPECT_TRUE(config.groupNames("/History").empty()) << "no group was made from the id's slashes";
    // Its raw space makes the key fail unescape, so all() skips it, as the expected list below
    // shows.
    config.writeLong("/History/stray entry", 7);  // hand-edited: not one of ours

    auto all = UsageHistory::all();
    // all() promises no order, so the result is sorted before comparing.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::pair<std::string, long>>{{"com.sarnox.Mixer", 1}, {plugin, 2}}));

    // Written to the file and read again
    ASSERT_TRUE(config.flush());
    // Pointing at the same folder again reads the flushed file, so the count of 2 shows it
    // persisted.
    AppConfig::useFolderForTests((dir.path() / "config").string());
    EXPECT_EQ(UsageHistory::count(plugin), 2);

    UsageHistory::reset();
    EXPECT_TRUE(UsageHistory::all().empty());
    // After reset the count starts again from nothing.
    EXPECT_EQ(UsageHistory::countUse(plugin), 1);
    AppConfig::useFolderForTests("");
}

}  // namespace
}  // namespace sarnox::test
