// The VST factory on a folder of test plug-ins: scan out of process, the two caches, later starts and the palette records.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <string>

#include "factory/VSTFactory.h"
#include "factory/VstCacheFiles.h"
#include "vst/VstTestSupport.h"

namespace sarnox::test {
namespace {

namespace fs = std::filesystem;

class VSTFactoryTest : public VstHostTest {
protected:
    void SetUp() override {
        VstHostTest::SetUp();
        fs::create_directories(plugins_.path());
        AppConfig::instance().writeString("/VST/Path", plugins_.path().string());
        AppConfig::instance().writeString("/base_dir", base_.path().string());
        setenv("GIZMOL_TEST_PLUGIN_CRASH_IN", "main", 1);
    }
    void TearDown() override {
        unsetenv("GIZMOL_TEST_PLUGIN_CRASH_IN");
        VstHostTest::TearDown();
    }
    std::string put(const std::string& plugin, const std::string& relative) {
        const fs::path target = plugins_.path() / relative;
        fs::create_directories(target.parent_path());
        fs::copy_file(testPluginPath(plugin), target, fs::copy_options::overwrite_existing);
        return target.string();
    }
    std::string folder() const { return plugins_.path().string(); }
    std::string cache() const { return VstCacheFiles::readText(base_.file("vst.cache")); }
    std::string fileList() const { return VstCacheFiles::readText(base_.file("vstfilelist.cache")); }
    std::unique_ptr<VSTFactory> start() { return std::make_unique<VSTFactory>(GIZMOL_PLUGIN_QUERY_PATH, 1500); }

    TempDir plugins_;
    TempDir base_;
};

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

TEST_F(VSTFactoryTest, AScanRegistersPluginsAndReportsEveryProblem) {
    const std::string gain = put("gain", "gain.so");
    const std::string copy = put("gain", "z/gain-copy.so");
    const std::string synth = put("synth", "Synths/Analog/.analog.so");
    const std::string fault = put("crash-fault", "crash-fault.so");
    const std::string hang = put("crash-hang", "crash-hang.so");
    const std::string exits = put("crash-exit", "crash-exit.so");
    std::ofstream(folder() + "/.so") << "text\n";
    auto factory = start();

    // Listing order: ".so", "Synths/...", "crash-*", "gain.so", "z/..."; the synth registers the shared id first.
    ASSERT_EQ(1u, notifier.messages.size());
    EXPECT_EQ("1  VST plugin(s) found\n\nThese VST problems were encountered: \n\n"
              "exited with status 3 in :  " + exits + "\n"
              "Access Violation in :  " + fault + "\n"
              "did not answer within 1 seconds in :  " + hang + "\n"
              "Duplicate ID : TGan ( " + gain + " )\n"
              "Duplicate ID : TGan ( " + copy + " )\n",
              notifier.messages[0].text);
    EXPECT_EQ(synth + ";.analog;Test Effect;Sarnox Tests;Synths/Analog;TGan;1\n", cache());
    const std::string listed = fileList();
    EXPECT_EQ(7, std::count(listed.begin(), listed.end(), '\n')) << listed;

    AppConfig::instance().writeLong("/VST/Sort By Company Names", 0);
    factory->rebuildCatalog();
    ASSERT_EQ(1u, factory->catalog().size());
    EXPECT_EQ("VST Instruments\tSynths\tAnalog\tTest Effect", factory->catalog()[0].displayPath);
    AppConfig::instance().writeLong("/VST/Sort By Internal Names", 0);
    factory->rebuildCatalog();
    EXPECT_EQ("VST Instruments\tSynths\tAnalog\t.analog", factory->catalog()[0].displayPath);
    AppConfig::instance().writeLong("/VST/Sort By Company Names", 1);
    factory->rebuildCatalog();
    EXPECT_EQ("VST Instruments\tSarnox Tests\t.analog", factory->catalog()[0].displayPath);

    // Names count on per type and survive deletions.
    auto first = factory->create("TGan");
    ASSERT_TRUE(first);
    EXPECT_EQ(".analog_0", first->getName());
    first.reset();
    EXPECT_EQ(".analog_1", factory->create("TGan")->getName());
    EXPECT_EQ(nullptr, factory->create("none"));

    // The next start reads the caches and queries nothing; a removed library is forgotten,
    // a changed one queried again.
    notifier.messages.clear();
    fs::remove(synth);
    fs::remove(copy);
    put("synth", "z/gain-copy.so");
    auto second = start();
    ASSERT_EQ(1u, notifier.messages.size());
    EXPECT_EQ("1  VST plugin(s) found", notifier.messages[0].text);
    EXPECT_EQ(copy + ";gain-copy;Test Effect;Sarnox Tests;z;TGan;1\n", cache());

    // With "/VST/AlwaysScan" 0 a new library is not seen until a rescan.
    notifier.messages.clear();
    AppConfig::instance().writeLong("/VST/AlwaysScan", 0);
    put("gain", "new.so");
    auto third = start();
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(1u, third->pluginInfos().size());
    third->rescan();
    ASSERT_EQ(1u, notifier.messages.size());
}

}  // namespace
}  // namespace sarnox::test
