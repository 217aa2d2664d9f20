// A plug-in's program and chunk through layout files, group files and pasted selections, with the chunk test plug-in.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/BoardLayout.h"
#include "engine/GizmolGroup.h"
#include "engine/Parameter.h"
#include "factory/CatalogEntry.h"
#include "factory/GroupFactory.h"
#include "factory/GroupLibraryFixture.h"
#include "factory/LayoutTestModules.h"
#include "factory/XMLSerializer.h"
#include "support/TempDir.h"
#include "vst/VstTestSupport.h"

namespace sarnox {
namespace {

using namespace sarnox::test;

// The type id used by both the catalog record and every module the scripted factory makes.
const char* const chunkType = "TGan";

// Registers a scripted factory whose one record makes a GizmolVST over the "chunk" test library,
// so createGizmol(chunkType) gives a real plug-in module. The GUI-thread mark is set for the
// fixture's lifetime and cleared in the destructor.
class VstStateLayoutTest : public ::testing::Test {
protected:
    VstStateLayoutTest() {
        GuiThread::markCurrent();
        auto plugins = std::make_unique<ScriptedFactory>("plug-ins");
        plugins->records = {CatalogRecord(chunkType, "Chunky", "VST\tChunky")};
        plugins->makeModule = [](const std::string&) -> std::unique_ptr<Gizmol> {
            return std::make_unique<GizmolVST>(chunkType, "Chunky", "Sarnox Tests", testPluginPath("chunk"));
        };
        Factory::instance().registerFactory(std::move(plugins));
    }
    ~VstStateLayoutTest() override { GuiThread::clearMark(); }

    // A layout holding one chunk plug-in module whose plug-in has the state,
    // program 2 and its gain parameter at 0.25.
    std::unique_ptr<BoardLayout> layoutWithPlugin() {
        // The root group gets the fixed id "UID_R".
        auto layout = std::make_unique<BoardLayout>();
        layout->getRootGroup()->setId("UID_R");
        std::unique_ptr<Gizmol> made = Factory::instance().createGizmol(chunkType, "UID_P");
        auto* module = dynamic_cast<GizmolVST*>(made.get());
        EXPECT_NE(module, nullptr);
        // The output printed by init() is captured and thrown away.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(module->init());
        testing::internal::GetCapturedStdout();
        // The parameter is set and then notified, so the module learns of the change the same way
        // it does from an editor.
        module->setParameterFloat(0, 0.25f);
        module->notifyParameterChanged(0);
        // Program 2 is chosen through the dispatcher, but the chunk is set directly in the plug-in
        // through the control. Saving must therefore ask the plug-in for its chunk rather than use
        // anything the module stored.
        EXPECT_TRUE(module->callDispatcher(effSetProgram, 0, 2, nullptr, 0.0f));
        plugin.setChunk(state);
        layout->getRootGroup()->addChild(std::move(made));
        return layout;
    }

    // The plug-in forgets everything; the module that comes back must restore it.
    void forgetState() {
        // Clears the plug-in's chunk, program and call log, so anything found afterwards came from
        // a restore.
        plugin.resetState();
        plugin.reset();
    }

    // The restore reached the plug-in after the parameter values, chunk before program.
    void expectRestored() {
        EXPECT_EQ(plugin.chunk(), state);
        EXPECT_EQ(plugin.program(), 2);
        const std::string calls = plugin.calls();
        const std::size_t parameter = calls.find("setParameter 0 0.25;");
        const std::size_t chunk = calls.find("setChunk 0 size=5;");
        const std::size_t program = calls.find("setProgram 2;");
        ASSERT_NE(parameter, std::string::npos) << calls;
        ASSERT_NE(chunk, std::string::npos) << calls;
        ASSERT_NE(program, std::string::npos) << calls;
        EXPECT_LT(parameter, chunk) << calls;
        EXPECT_LT(chunk, program) << calls;
    }

    // Returns the first child that is a GizmolVST, or nullptr when the group holds none.
    static GizmolVST* pluginModuleIn(GizmolGroup& group) {
        for (const std::string& id : group.getChildIds())
            if (auto* module = dynamic_cast<GizmolVST*>(group.getChild(id))) return module;
        return nullptr;
    }

    // Captures standard output while f runs and returns it. This keeps load and save logs out of
    // the test output while still letting a test search them.
    template <typename F>
    static std::string quietly(F&& f) {
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }

    LayoutEnvironment environment;
    TestPluginControl plugin{"chunk"};
    TempDir folder;
    // Five bytes summing to 427; 427 modulo 256 is 171, the figure the saved "VSTChunkSum" must
    // show. "ChQe8H8=" is the Base64 form of these bytes.
    const std::vector<std::uint8_t> state{10, 20, 30, 0xF0, 0x7F};
};

// The layout is saved inside its own scope, so the first module and its layout are destroyed
// before the file is loaded.
TEST_F(VstStateLayoutTest, LayoutRoundTripRestoresChunkThenProgramAfterTheParameters) {
    const std::string path = folder.file("plugin.gizmol");
    {
        std::unique_ptr<BoardLayout> layout = layoutWithPlugin();
        quietly([&] { XMLSerializer(0, true).save(*layout, path); });
    }
    const std::string text = readWholeFile(path);
    EXPECT_NE(text.find("<CustomData name=\"curProg\">2</CustomData>"), std::string::npos) << text;
    EXPECT_NE(text.find("<CustomData name=\"VSTChunk\">ChQe8H8=</CustomData>"), std::string::npos) << text;
    EXPECT_NE(text.find("<CustomData name=\"VSTChunkSize\">5</CustomData>"), std::string::npos) << text;
    EXPECT_NE(text.find("<CustomData name=\"VSTChunkSum\">171</CustomData>"), std::string::npos) << text;
    EXPECT_NE(text.find("<CustomData name=\"uniqueID\">TGan</CustomData>"), std::string::npos) << text;

    forgetState();
    std::unique_ptr<BoardLayout> loaded;
    quietly([&] { loaded = XMLSerializer(0, true).load(path); });
    ASSERT_NE(loaded, nullptr);
    expectRestored();
    GizmolVST* module = pluginModuleIn(*loaded->getRootGroup());
    ASSERT_NE(module, nullptr);
    std::string value;
    // After the load, the chunk lives in the plug-in and the module keeps no "VSTChunk" entry of
    // its own.
    EXPECT_FALSE(module->getCustomData("VSTChunk", value));

    // Saved again, the plug-in's state is written afresh, and uniqueID stays.
    plugin.setChunk({1});
    std::string again;
    quietly([&] { again = XMLSerializer(0, false).layoutText(*loaded); });
    EXPECT_NE(again.find("<CustomData name=\"VSTChunk\">AQ==</CustomData>"), std::string::npos) << again;
    EXPECT_NE(again.find("<CustomData name=\"curProg\">2</CustomData>"), std::string::npos) << again;
    EXPECT_NE(again.find("<CustomData name=\"uniqueID\">TGan</CustomData>"), std::string::npos) << again;
}

// Changing one Base64 character keeps the decoded length at 5 but changes the bytes, so they no
// longer give the stored sum 171. The chunk is refused and logged by the module's name, while the
// program is still set.
TEST_F(VstStateLayoutTest, ChecksumFailureInTheFileKeepsTheChunkOutButSetsTheProgram) {
    const std::string path = folder.file("damaged.gizmol");
    {
        std::unique_ptr<BoardLayout> layout = layoutWithPlugin();
        quietly([&] { XMLSerializer(0, true).save(*layout, path); });
    }
    std::string text = readWholeFile(path);
    const std::string chunk = "<CustomData name=\"VSTChunk\">ChQe8H8=";
    ASSERT_NE(text.find(chunk), std::string::npos);
    text.replace(text.find(chunk), chunk.size(), "<CustomData name=\"VSTChunk\">ChQf8H8=");
    writeWholeFile(path, text);

    forgetState();
    std::unique_ptr<BoardLayout> loaded;
    const std::string log = quietly([&] { loaded = XMLSerializer(0, true).load(path); });
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(log.find("Chunky has a chunk checksum failure\n"), std::string::npos) << log;
    EXPECT_TRUE(plugin.chunk().empty());
    EXPECT_EQ(plugin.calls().find("setChunk"), std::string::npos) << plugin.calls();
    EXPECT_EQ(plugin.program(), 2);
}

// The selection text is made while the module is still in place. The cut module is destroyed under
// quietly because destruction prints, and the paste must then restore the state from the text
// alone.
TEST_F(VstStateLayoutTest, PastedModuleBringsItsStateAlong) {
    std::unique_ptr<BoardLayout> layout = layoutWithPlugin();
    GizmolGroup& root = *layout->getRootGroup();
    GizmolVST* original = pluginModuleIn(root);
    ASSERT_NE(original, nullptr);
    std::string text;
    quietly([&] { text = XMLSerializer(1, true).selectionText({SelectedObject::body(original)}); });

    // Cut, then pasted back once the plug-in forgot its state.
    std::unique_ptr<Gizmol> cut = root.removeChild("UID_P");
    quietly([&] { cut.reset(); });
    forgetState();
    XMLSerializer paster(1, true);
    quietly([&] { ASSERT_TRUE(paster.pasteSelection(text, root)); });
    expectRestored();
    EXPECT_NE(pluginModuleIn(root), nullptr);
}

// The layout is saved as a group file with its own type and name. addGroupFile makes that type
// available, and creating it builds the group with the plug-in module inside, restoring the
// plug-in's state on the way.
TEST_F(VstStateLayoutTest, ModuleFromAGroupFileBringsItsStateAlong) {
    const std::string path = environment.groupsFolder() + "/plugin.ggrp";
    {
        std::unique_ptr<BoardLayout> layout = layoutWithPlugin();
        layout->getRootGroup()->setType("com.example.plugged");
        layout->getRootGroup()->setName("Plugged");
        quietly([&] { XMLSerializer(0, true).save(*layout, path); });
    }
    forgetState();
    GroupFactory* library = GroupFactory::existingInstance();
    ASSERT_NE(library, nullptr);
    CatalogEntry entry;
    quietly([&] { ASSERT_TRUE(library->addGroupFile(path, entry)); });
    std::unique_ptr<Gizmol> made;
    quietly([&] { made = Factory::instance().createGizmol("com.example.plugged", ""); });
    auto* group = dynamic_cast<GizmolGroup*>(made.get());
    ASSERT_NE(group, nullptr);
    ASSERT_NE(pluginModuleIn(*group), nullptr);
    expectRestored();
    quietly([&] { made.reset(); });
}

// The module's library does not exist, so it cannot be loaded. It must still write its saved
// chunk, size, sum and program back exactly as they were pasted.
TEST_F(VstStateLayoutTest, ModuleWhosePluginIsMissingWritesItsSavedStateBackUnchanged) {
    const std::string text =
        "<GizmolSelection>\n"
        "\t<Gizmol id=\"UID_M\" type=\"TGan\" displayName=\"Gone\" processingMode=\"process\">\n"
        "\t\t<CustomData name=\"VSTChunk\">AQID</CustomData>\n"
        "\t\t<CustomData name=\"VSTChunkSize\">3</CustomData>\n"
        "\t\t<CustomData name=\"VSTChunkSum\">6</CustomData>\n"
        "\t\t<CustomData name=\"curProg\">3</CustomData>\n"
        "\t</Gizmol>\n"
        "</GizmolSelection>\n";
    auto plugins = std::make_unique<ScriptedFactory>("missing");
    plugins->records = {CatalogRecord("TGone", "Gone", "VST\tGone")};
    plugins->makeModule = [](const std::string&) -> std::unique_ptr<Gizmol> {
        return std::make_unique<GizmolVST>("TGone", "Gone", "Sarnox Tests", "/nonexistent/gone.so");
    };
    Factory::instance().registerFactory(std::move(plugins));
    // The text holds one "TGan", in the type attribute; replacing it sends creation to the
    // "missing" factory's "TGone" record.
    std::string gone = text;
    gone.replace(gone.find("TGan"), 4, "TGone");

    BoardLayout layout;
    GizmolGroup& root = *layout.getRootGroup();
    XMLSerializer paster(0, true);
    quietly([&] { ASSERT_TRUE(paster.pasteSelection(gone, root)); });
    GizmolVST* module = pluginModuleIn(root);
    ASSERT_NE(module, nullptr);
    std::string written;
    quietly([&] { written = XMLSerializer(0, false).selectionText({SelectedObject::body(module)}); });
    for (const char* entry : {"<CustomData name=\"VSTChunk\">AQID</CustomData>",
                              "<CustomData name=\"VSTChunkSize\">3</CustomData>",
                              "<CustomData name=\"VSTChunkSum\">6</CustomData>",
                              "<CustomData name=\"curProg\">3</CustomData>"})
        EXPECT_NE(written.find(entry), std::string::npos) << entry << "\n" << written;
}

// Uses a real plug-in when installed. Its parameter 1 is moved by more than 0.1 and the layout is
// saved. After a reload, the value must come back within 1e-4, with no checksum or chunk-size
// complaint in the log.
TEST_F(VstStateLayoutTest, DragonflySettingChangedBeforeSavingComesBackWithTheLayout) {
    const std::string library = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
    struct stat info;
    if (::stat(library.c_str(), &info) != 0) GTEST_SKIP() << "dragonfly-reverb-vst is not installed";
    auto plugins = std::make_unique<ScriptedFactory>("dragonfly");
    plugins->records = {CatalogRecord("Drgn", "Dragonfly", "VST\tDragonfly")};
    plugins->makeModule = [library](const std::string&) -> std::unique_ptr<Gizmol> {
        return std::make_unique<GizmolVST>("Drgn", "Dragonfly", "", library);
    };
    Factory::instance().registerFactory(std::move(plugins));

    const std::string path = folder.file("dragonfly.gizmol");
    const int index = 1;
    float chosen = 0.0f;
    {
        BoardLayout layout;
        std::unique_ptr<Gizmol> made = Factory::instance().createGizmol("Drgn", "UID_D");
        auto* module = dynamic_cast<GizmolVST*>(made.get());
        ASSERT_NE(module, nullptr);
        quietly([&] { ASSERT_TRUE(module->init()); });
        ASSERT_GT(module->getNumParams(), index);
        float before = 0.0f;
        ASSERT_TRUE(module->callGetParameter(index, before));
        // A setting clearly away from where it was, changed as the generic editor changes it.
        const float wanted = before > 0.5f ? 0.2f : 0.8f;
        module->setParameterFloat(index, wanted);
        module->notifyParameterChanged(index);
        ASSERT_TRUE(module->callGetParameter(index, chosen));
        ASSERT_GT(std::abs(chosen - before), 0.1f);
        layout.getRootGroup()->addChild(std::move(made));
        quietly([&] { XMLSerializer(0, true).save(layout, path); });
    }

    std::unique_ptr<BoardLayout> loaded;
    const std::string log = quietly([&] { loaded = XMLSerializer(0, true).load(path); });
    ASSERT_NE(loaded, nullptr);
    GizmolVST* module = pluginModuleIn(*loaded->getRootGroup());
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(module->isActive()) << log;
    float restored = -1.0f;
    ASSERT_TRUE(module->callGetParameter(index, restored));
    EXPECT_NEAR(restored, chosen, 1e-4f) << log;
    EXPECT_EQ(log.find("checksum failure"), std::string::npos) << log;
    EXPECT_EQ(log.find("different chunk size"), std::string::npos) << log;
    quietly([&] { loaded.reset(); });
}

}  // namespace
}  // namespace sarnox
