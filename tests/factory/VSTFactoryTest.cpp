// The VST factory on a folder of test plug-ins: scan out of process, the two caches, later starts and the palette records.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include "factory/VSTFactory.h"
#include "factory/VstCacheFiles.h"
#include "vst/VstTestSupport.h"

namespace sarnox::test {
namespace {

namespace fs = std::filesystem;

class VSTFactoryTest : public VstHostTest {
protected:
    // The plug-in folder is created before any factory starts, so a scan always finds an existing
    // directory. Both settings point at folders owned by this fixture, so every test starts with
    // no caches and an empty folder. The crash variable is set for the whole test and removed
    // again in TearDown.
    void SetUp() override {
        VstHostTest::SetUp();
        fs::create_directories(plugins_.path());
        AppConfig::instance().writeString("/VST/Path", plugins_.path().string());
        AppConfig::instance().writeString("/base_dir", base_.path().string());
        setenv("GIZMOL_TEST_PLUGIN_CRASH_IN", "main", 1);
    }
    // The variable is removed before the base class tears down, the reverse of the order SetUp
    // used, so it never reaches a later test.
    void TearDown() override {
        unsetenv("GIZMOL_TEST_PLUGIN_CRASH_IN");
        VstHostTest::TearDown();
    }
    // Copies a built test plug-in to a path relative to the scanned folder and creates the folders
    // in between. overwrite_existing lets a path be filled again with another plug-in, as the scan
    // test does with "z/gain-copy.so" to change a library in place. The full path is returned
    // because that is the form the factory reports and caches.
    std::string put(const std::string& plugin, const std::string& relative) {
        const fs::path target = plugins_.path() / relative;
        fs::create_directories(target.parent_path());
        fs::copy_file(testPluginPath(plugin), target, fs::copy_options::overwrite_existing);
        return target.string();
    }
    std::string folder() const { return plugins_.path().string(); }
    // Both cache files live in the base folder. They are read as text so a test can compare whole
    // lines.
    std::string cache() const { return VstCacheFiles::readText(base_.file("vst.cache")); }
    std::string fileList() const { return VstCacheFiles::readText(base_.file("vstfilelist.cache")); }
    // Long enough for a sanitizer-built query program to start on a busy machine: the one plug-in
    // that hangs costs the whole time-out.
    std::unique_ptr<VSTFactory> start() { return std::make_unique<VSTFactory>(GIZMOL_PLUGIN_QUERY_PATH, 10000); }

    // plugins_ is the folder the factory scans; base_ is where "vst.cache" and "vstfilelist.cache"
    // are written.
    TempDir plugins_;
    TempDir base_;
};

// Even with nothing to scan, "vst.cache" is created and holds nothing. Exactly one message box
// reports a count of zero; the two spaces after the number are part of the expected text.
TEST_F(VSTFactoryTest, AnEmptyFolderWritesEmptyCachesAndReportsNothingFound) {
    auto factory = start();
    EXPECT_EQ("", cache());
    EXPECT_EQ("", fileList());
    EXPECT_TRUE(fs::exists(base_.file("vst.cache")));
    ASSERT_EQ(1u, notifier.messages.size());
    EXPECT_EQ("Sarnox Gizmol", notifier.messages[0].title);
    EXPECT_EQ("0  VST plugin(s) found", notifier.messages[0].text);
    EXPECT_TRUE(factory->catalog().empty());
}

// Eight copied libraries plus one text file named ".so" make nine files to examine. Only the synth
// ("TGan") and odd-id ("A_B_") end up registered; every other file either fails in the query
// program or loses on its id.
TEST_F(VSTFactoryTest, AScanRegistersPluginsAndReportsEveryProblem) {
    const std::string gain = put("gain", "gain.so");
    const std::string copy = put("gain", "z/gain-copy.so");
    const std::string synth = put("synth", "Synths/Analog/.analog.so");
    const std::string common = put("common-id", "common-id.so");
    const std::string odd = put("unprintable-id", "odd-id.so");
    const std::string fault = put("crash-fault", "crash-fault.so");
    const std::string hang = put("crash-hang", "crash-hang.so");
    const std::string exits = put("crash-exit", "crash-exit.so");
    // The file is named only ".so" and holds text. It is still counted and written to the file
    // list, but it registers nothing and is not named among the problems.
    const std::string text = folder() + "/.so";
    std::ofstream(text) << "text\n";
    // The whole scan runs inside the constructor, so standard output is captured around start() to
    // get the query log.
    testing::internal::CaptureStdout();
    auto factory = start();
    const std::string log = testing::internal::GetCapturedStdout();

    // Listing order: ".so", "Synths/...", "common-id.so", "crash-*", "gain.so", "odd-id.so", "z/...";
    // the synth registers the shared id first.
    EXPECT_EQ(std::vector<std::string>{"Updating VST plugins cache"}, notifier.progressTitles);
    // Nine progress steps: the eight libraries and the text file, reported as values 0 through 8.
    EXPECT_EQ(std::vector<int>{9}, notifier.progressMaximums);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}), notifier.progressValues);
    ASSERT_EQ(1u, notifier.messages.size());
    EXPECT_EQ("Sarnox Gizmol", notifier.messages[0].title);
    // The synth is listed before gain.so and gain-copy.so, so it takes "TGan" and both gain copies
    // become "Duplicate ID". common-id's id "Gain" is reported as "Common ID". The three crash
    // plug-ins each appear with the kind of failure the query program saw, including the 10-second
    // time-out that start() passes.
    EXPECT_EQ("2  VST plugin(s) found\n\nThese VST problems were encountered: \n\n"
              "exited with status 3 in :  " + exits + "\n"
              "Access Violation in :  " + fault + "\n"
              "did not answer within 10 seconds in :  " + hang + "\n"
              "Common ID  : Gain ( " + common + " )\n"
              "Duplicate ID : TGan ( " + gain + " )\n"
              "Duplicate ID : TGan ( " + copy + " )\n",
              notifier.messages[0].text);
    // Fields of a cache line are path; file stem; effect name; vendor; sub-folder under the
    // scanned folder; id; synth flag. For "Synths/Analog/.analog.so" that gives ".analog",
    // "Synths/Analog" and 1. odd-id sits at the top level, so its sub-folder field is empty.
    EXPECT_EQ(synth + ";.analog;Test Effect;Sarnox Tests;Synths/Analog;TGan;1\n" +
                  odd + ";odd-id;Test Effect;Sarnox Tests;;A_B_;0\n",
              cache());
    // Every file looked at is listed, the text file and the failures included.
    const std::string listed = fileList();
    // One line per examined file, which is nine again, the same as the progress maximum.
    EXPECT_EQ(9, std::count(listed.begin(), listed.end(), '\n')) << listed;
    // A leading "\n" is added so the first line can match like the others, and the trailing ","
    // keeps one path from matching as the prefix of a longer one.
    for (const std::string& path : {text, common, fault, hang, exits, gain, copy})
        EXPECT_NE(std::string::npos, ("\n" + listed).find("\n" + path + ",")) << path << " missing from\n" << listed;

    // The query log: the header, then one row per plug-in under it.
    const std::string header = "Updating VST cache .. in " + base_.file("vst.cache") +
                               " with 9 new entries.\n"
                               "dll,longId,uniqueID,vendor,effname,product,numParams,numInputs,numOutputs,isSynth,"
                               "canReceiveMidi,canSendMidi,canSendVstTimeInfo,canReceiveVstTimeInfo,canReplace\n";
    // Plug-in rows follow the header, so each row is searched for from the header's position on.
    const std::size_t at = log.find(header);
    ASSERT_NE(std::string::npos, at) << log;
    // Read against the header, the synth row says 1 parameter, 0 inputs, 2 outputs, isSynth 1 and
    // canReceiveMidi 1. The common-id row that follows says 2 inputs and is not a synth.
    EXPECT_NE(std::string::npos,
              log.find(synth + ",5447616e,TGan,Sarnox Tests,Test Effect,Test Product,1,0,2,1,1,0,0,0,1\n", at))
        << log;
    EXPECT_NE(std::string::npos,
              log.find(common + ",4761696e,Gain,Sarnox Tests,Test Effect,Test Product,1,2,2,0,0,0,0,0,1\n", at))
        << log;

    // The four sort settings.
    auto pathOf = [&](const std::string& id) {
        for (const CatalogRecord& record : factory->catalog())
            if (record.typeId == id) return record.displayPath;
        return std::string("(none)");
    };
    ASSERT_EQ(2u, factory->catalog().size());
    // With the default settings, instruments go under "VST Instruments" and effects under "VST",
    // then the vendor, then the effect name, all separated by tabs.
    EXPECT_EQ("VST Instruments\tSarnox Tests\tTest Effect", pathOf("TGan"));
    EXPECT_EQ("VST\tSarnox Tests\tTest Effect", pathOf("A_B_"));
    // With company names off, the sub-folder path takes the vendor's place, so the synth sits
    // under "Synths\tAnalog". odd-id has no sub-folder, so it sits directly under "VST".
    AppConfig::instance().writeLong("/VST/Sort By Company Names", 0);
    factory->rebuildCatalog();
    EXPECT_EQ("VST Instruments\tSynths\tAnalog\tTest Effect", pathOf("TGan"));
    EXPECT_EQ("VST\tTest Effect", pathOf("A_B_"));
    // With internal names also off, the file stem replaces the effect name as the last level.
    AppConfig::instance().writeLong("/VST/Sort By Internal Names", 0);
    factory->rebuildCatalog();
    EXPECT_EQ("VST Instruments\tSynths\tAnalog\t.analog", pathOf("TGan"));
    EXPECT_EQ("VST\todd-id", pathOf("A_B_"));
    // With company names on again but internal names still off, the levels are vendor then stem,
    // and the sub-folder is not used.
    AppConfig::instance().writeLong("/VST/Sort By Company Names", 1);
    factory->rebuildCatalog();
    EXPECT_EQ("VST Instruments\tSarnox Tests\t.analog", pathOf("TGan"));
    ASSERT_EQ(2u, factory->catalog().size());

    // Names count on per type and survive deletions.
    auto first = factory->create("TGan");
    ASSERT_TRUE(first);
    EXPECT_EQ(".analog_0", first->getName());
    first.reset();
    EXPECT_EQ(".analog_1", factory->create("TGan")->getName());
    EXPECT_EQ("odd-id_0", factory->create("A_B_")->getName());
    EXPECT_EQ(nullptr, factory->create("Gain"));
    EXPECT_EQ(nullptr, factory->create("none"));

    // The next start reads the caches and queries nothing; a removed library is forgotten,
    // a changed one queried again.
    notifier.messages.clear();
    // Removing the synth frees "TGan". Copying the synth over gain-copy.so changes a library whose
    // path is already in the file list, so only that one library is queried again. It now holds
    // "TGan" with sub-folder "z" and stem "gain-copy".
    fs::remove(synth);
    fs::remove(copy);
    put("synth", "z/gain-copy.so");
    auto second = start();
    ASSERT_EQ(1u, notifier.messages.size());
    EXPECT_EQ("2  VST plugin(s) found", notifier.messages[0].text);
    EXPECT_EQ(odd + ";odd-id;Test Effect;Sarnox Tests;;A_B_;0\n" +
                  copy + ";gain-copy;Test Effect;Sarnox Tests;z;TGan;1\n",
              cache());
    // The deleted synth's path is dropped from the file list as well as from "vst.cache".
    EXPECT_EQ(std::string::npos, fileList().find(synth));

    // Nothing changed: no scan, no box, neither cache touched.
    notifier.messages.clear();
    // The modification time is taken before this start, so an equal time afterwards shows that
    // "vst.cache" was not rewritten.
    const auto cacheTime = fs::last_write_time(base_.file("vst.cache"));
    auto unchanged = start();
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(2u, unchanged->catalog().size());
    EXPECT_EQ(cacheTime, fs::last_write_time(base_.file("vst.cache")));

    // With "/VST/AlwaysScan" 0 a new library is not seen until a rescan.
    AppConfig::instance().writeLong("/VST/AlwaysScan", 0);
    put("gain", "new.so");
    auto third = start();
    EXPECT_TRUE(notifier.messages.empty());
    // Only the two plug-ins from the caches: odd-id and gain-copy.
    EXPECT_EQ(2u, third->pluginInfos().size());
    third->rescan();
    ASSERT_EQ(1u, notifier.messages.size());
    EXPECT_NE(std::string::npos, third->lastReport().find("Duplicate ID : TGan ( " + folder() + "/new.so )"))
        << third->lastReport();
}

// Output printed while a plug-in loads, or a helper process it starts, does not stop it from
// registering. Cache lines come out in path order, so "forks" comes before "prints", just as
// "Synths/..." came before "odd-id.so" above.
TEST_F(VSTFactoryTest, PluginsThatPrintOrStartAHelperWhenLoadedAreRegistered) {
    const std::string prints = put("prints", "prints.so");
    const std::string forks = put("forks", "forks.so");
    auto factory = start();
    ASSERT_EQ(1u, notifier.messages.size());
    EXPECT_EQ("2  VST plugin(s) found", notifier.messages[0].text);
    EXPECT_EQ(forks + ";forks;Test Effect;Sarnox Tests;;TFrk;0\n" + prints + ";prints;Test Effect;Sarnox Tests;;TPrt;0\n",
              cache());
}

// The library is examined and written as the first line of the file list (found at position 0). It
// gets no cache line, is not counted and is not in the catalog.
TEST_F(VSTFactoryTest, APluginWhoseLineCannotBeStoredIsNotRegistered) {
    // ";" separates the fields of a "vst.cache" line and is never escaped.
    const std::string path = put("gain", "semi;colon.so");
    auto factory = start();
    ASSERT_EQ(1u, notifier.messages.size());
    EXPECT_EQ("0  VST plugin(s) found", notifier.messages[0].text);
    EXPECT_TRUE(factory->catalog().empty());
    EXPECT_EQ("", cache());
    EXPECT_EQ(0u, fileList().find(path + ","));
}

// With an empty "/base_dir", cachePath() is empty and each start scans again. That is why two
// starts give two messages, and the second start's catalog still has the one plug-in.
TEST_F(VSTFactoryTest, WithoutABaseDirectoryNoCachesAreKeptAndEveryStartScans) {
    AppConfig::instance().writeString("/base_dir", "");
    put("gain", "gain.so");
    // The caches would be "/vst.cache" and "/vstfilelist.cache": neither is made nor touched.
    auto stampOf = [](const char* path) {
        std::error_code error;
        const auto time = fs::last_write_time(path, error);
        return error ? std::string("absent") : std::to_string(time.time_since_epoch().count());
    };
    const std::string before = stampOf("/vst.cache") + stampOf("/vstfilelist.cache");
    auto first = start();
    auto second = start();
    EXPECT_EQ("", first->cachePath());
    ASSERT_EQ(2u, notifier.messages.size());
    EXPECT_EQ("1  VST plugin(s) found", notifier.messages[1].text);
    EXPECT_EQ(1u, second->catalog().size());
    EXPECT_EQ(before, stampOf("/vst.cache") + stampOf("/vstfilelist.cache"));
}

// With "/VST/Path" empty, findVstFolder() takes the first existing folder from LXVST_PATH, then
// VST_PATH, then the usual folders under HOME, and writes its choice back to "/VST/Path".
TEST_F(VSTFactoryTest, TheFolderIsTheFirstThatExistsOfThePathVariablesAndTheUsualFolders) {
    TempDir home;
    const std::string missing = plugins_.path().string() + "/missing";
    fs::create_directories(home.path() / ".vst");
    fs::create_directories(home.path() / ".lxvst");
    // The environment is saved as copied text because a pointer returned by getenv may not stay
    // valid after setenv. It is put back at the end, since the loop uses only EXPECTs and always
    // reaches the restore.
    const char* saved[3] = {std::getenv("LXVST_PATH"), std::getenv("VST_PATH"), std::getenv("HOME")};
    const std::string savedText[3] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
    setenv("HOME", home.path().c_str(), 1);
    struct Case {
        std::optional<std::string> lxvst;
        std::optional<std::string> vst;
        std::string expected;
    };
    // Case 1 has neither variable set, so of ~/.vst and ~/.lxvst, both created above, ~/.lxvst is
    // chosen. Case 2 has an empty LXVST_PATH, so it falls through to VST_PATH and skips its
    // missing first entry. Case 3 skips the missing entry and the empty one between "::".
    const Case cases[] = {
        {std::nullopt, std::nullopt, home.file(".lxvst")},
        {"", missing + ":" + folder(), folder()},
        {missing + "::" + folder(), std::nullopt, folder()},
    };
    for (const Case& c : cases) {
        if (c.lxvst) setenv("LXVST_PATH", c.lxvst->c_str(), 1); else unsetenv("LXVST_PATH");
        if (c.vst) setenv("VST_PATH", c.vst->c_str(), 1); else unsetenv("VST_PATH");
        AppConfig::instance().writeString("/VST/Path", "");
        EXPECT_EQ(c.expected, VSTFactory::findVstFolder());
        EXPECT_EQ(c.expected, AppConfig::instance().readString("/VST/Path", ""));
    }
    // A folder already chosen is kept, even when it is gone.
    AppConfig::instance().writeString("/VST/Path", home.file(".lxvst"));
    fs::remove(home.path() / ".lxvst");
    EXPECT_EQ(home.file(".lxvst"), VSTFactory::findVstFolder());
    for (int i = 0; i < 3; ++i) {
        const char* name = i == 0 ? "LXVST_PATH" : i == 1 ? "VST_PATH" : "HOME";
        if (saved[i]) setenv(name, savedText[i].c_str(), 1); else unsetenv(name);
    }
}

// "b" links to "a" and would list gain.so a second time; "a/loop" points back at the scanned
// folder and would repeat the walk. Neither adds anything. linked.so is kept under its own link
// path, while dangling.so, whose target does not exist, is left out.
TEST_F(VSTFactoryTest, LinkedFilesAndFoldersAreFollowedAndEachFolderIsWalkedOnce) {
    const std::string gain = put("gain", "a/gain.so");
    fs::create_directory_symlink(plugins_.path() / "a", plugins_.path() / "b");
    fs::create_directory_symlink(plugins_.path(), plugins_.path() / "a/loop");
    fs::create_symlink(gain, plugins_.path() / "linked.so");
    fs::create_symlink(plugins_.path() / "gone.so", plugins_.path() / "dangling.so");
    EXPECT_EQ((std::vector<std::string>{gain, folder() + "/linked.so"}), VSTFactory::listLibraries(folder()));
}

// Dragonfly's reverbs (Debian's dragonfly-reverb-vst), when installed: real plug-ins from outside the tree.
TEST_F(VSTFactoryTest, DragonflyReverbsAreOffered) {
    // Only libraries in this folder whose names begin with "Dragonfly" and end in ".so" are linked
    // into the scanned folder. The test is skipped when there are none.
    const fs::path installed = "/usr/lib/lxvst";
    std::vector<std::string> names;
    if (fs::is_directory(installed))
        for (const auto& entry : fs::directory_iterator(installed)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("Dragonfly", 0) == 0 && entry.path().extension() == ".so") names.push_back(name);
        }
    if (names.empty()) GTEST_SKIP() << "dragonfly-reverb-vst is not installed";
    for (const std::string& name : names) fs::create_symlink(installed / name, plugins_.path() / name);

    // Real plug-ins get a 60-second time-out instead of the 10 seconds that start() uses.
    auto factory = std::make_unique<VSTFactory>(GIZMOL_PLUGIN_QUERY_PATH, 60000);
    ASSERT_EQ(1u, notifier.messages.size());
    EXPECT_EQ(std::to_string(names.size()) + "  VST plugin(s) found", notifier.messages[0].text);
    ASSERT_EQ(names.size(), factory->catalog().size());
    for (const CatalogRecord& record : factory->catalog()) {
        // rfind with position 0 is a prefix test: every Dragonfly plug-in is an effect filed under
        // "VST".
        EXPECT_EQ(0u, record.displayPath.rfind("VST\t", 0)) << record.displayPath;
        EXPECT_NE(std::string::npos, record.displayPath.find("Dragonfly")) << record.displayPath;
        auto module = factory->create(record.typeId);
        ASSERT_TRUE(module) << record.typeId;
        EXPECT_EQ(record.displayName + "_0", module->getName());
    }
}

}  // namespace
}  // namespace sarnox::test
