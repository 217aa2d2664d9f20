// Tests of a plug-in's program and chunk kept in the module's custom data: saved with a checksum, checked, sent back.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Base64.h"
#include "vst/VstTestSupport.h"

namespace sarnox::test {
namespace {

// Each test builds a module over a test plug-in library and steers the plug-in's chunk, program
// and replies through TestPluginControl. It then calls saveState or loadState and checks the
// module's custom data entries, the captured log and the calls the plug-in recorded.
class GizmolVSTStateTest : public VstHostTest {
protected:
    // The init log is captured and thrown away so it cannot match the log checks that follow. The
    // plug-in control is reset after loading, so later call checks see only what the test itself
    // triggers.
    std::unique_ptr<GizmolVST> loadChunkModule() {
        auto module = makeModule("chunk", "Chunky");
        testing::internal::CaptureStdout();
        EXPECT_TRUE(module->init());
        testing::internal::GetCapturedStdout();
        plugin.reset();
        return module;
    }

    static std::string data(const Gizmol& module, const std::string& name) {
        std::string value;
        return module.getCustomData(name, value) ? value : std::string("<none>");
    }

    // Runs f with standard output captured and answers what it wrote.
    template <typename F>
    static std::string logOf(F&& f) {
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }

    void selectProgram(GizmolVST& module, int program) {
        ASSERT_TRUE(module.callDispatcher(effSetProgram, 0, program, nullptr, 0.0f));
    }

    TestPluginControl plugin{"chunk"};
    // The two bytes above 0x7F make the signed sum differ from the unsigned one: read unsigned,
    // the bytes add up to 438.
    const std::vector<std::uint8_t> state{1, 2, 3, 0xFF, 0x80, 42, 7};  // byte sum 1+2+3-1-128+42+7 = -74
};

TEST_F(GizmolVSTStateTest, SavedStateHoldsProgramAndChunkWithSizeAndSignedSum) {
    auto module = loadChunkModule();
    plugin.setChunk(state);
    selectProgram(*module, 2);

    // Only saveState's output is captured, so the three lines checked below come from the save
    // alone.
    const std::string log = logOf([&] { module->saveState(); });
    std::string text;
    // The expected chunk entry is the base64 text of the raw bytes, made with the same encoder the
    // module is checked against.
    base64Encode(state.data(), static_cast<int>(state.size()), text);
    EXPECT_EQ(data(*module, "curProg"), "2");
    EXPECT_EQ(data(*module, "VSTChunk"), text);
    EXPECT_EQ(data(*module, "VSTChunkSum"), "-74");
    EXPECT_EQ(data(*module, "VSTChunkSize"), "7");
    // The uniqueID entry already holds "TGan" after loading, and saving leaves it as it is.
    EXPECT_EQ(data(*module, "uniqueID"), "TGan");
    EXPECT_NE(log.find("saving plug's program:2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Saving chunks for Chunky\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Gizmol is fetching chunk of size :7 fromChunky\n"), std::string::npos) << log;
}

TEST_F(GizmolVSTStateTest, RestoreSendsTheChunkThenTheProgramAndDropsTheEntries) {
    auto module = loadChunkModule();
    plugin.setChunk(state);
    selectProgram(*module, 3);
    logOf([&] { module->saveState(); });

    // The plug-in moves on; the saved state brings it back.
    plugin.setChunk({9, 9});
    // Program 0 differs from the saved 3, so a restored program shows up as a change.
    selectProgram(*module, 0);
    // The reset comes after the plug-in has moved on and before loading, so calls() lists only
    // what loadState sends.
    plugin.reset();
    const std::string log = logOf([&] { module->loadState(); });
    EXPECT_EQ(plugin.chunk(), state);
    EXPECT_EQ(plugin.program(), 3);
    const std::string calls = plugin.calls();
    // The chunk goes out before the program; the single substring proves both the order and the
    // size of 7.
    EXPECT_NE(calls.find("setChunk 0 size=7;setProgram 3;"), std::string::npos) << calls;
    EXPECT_NE(log.find("Have sent chunks to Chunky with result:1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("setting plug to program:3\n"), std::string::npos) << log;
    // After a restore the four state entries are gone, while the loader's uniqueID entry stays.
    for (const char* name : {"curProg", "VSTChunk", "VSTChunkSum", "VSTChunkSize"}) EXPECT_EQ(data(*module, name), "<none>");
    EXPECT_EQ(data(*module, "uniqueID"), "TGan");
}

TEST_F(GizmolVSTStateTest, DamagedChunkIsNotSentButTheProgramIs) {
    auto module = loadChunkModule();
    plugin.setChunk(state);
    std::string text;
    base64Encode(state.data(), static_cast<int>(state.size()), text);
    std::string changed = text;
    // The length stays the same and the size entry still reads 7, so only the signed sum can catch
    // the change.
    changed[1] = changed[1] == 'A' ? 'B' : 'A';  // another base64 character: one byte differs

    struct Case {
        const char* what;
        std::string chunk, sum, size;
        bool withChunk;
        std::string expectedLog;
    };
    // Rows run in order against one module. "sum missing" would find the previous row's -74, and
    // "no chunk" the previous chunk, unless loadState drops the entries even when the chunk is
    // rejected.
    const std::vector<Case> cases = {
        {"one character changed", changed, "-74", "7", true, "Chunky has a chunk checksum failure\n"},
        {"size differs", text, "-74", "8", true, "Chunky has different chunk size between save and load\n"},
        {"size unreadable", text, "-74", "seven", true, "Chunky has different chunk size between save and load\n"},
        {"sum missing", text, "", "7", true, "Chunky has a chunk checksum failure\n"},
        {"not base64", "AQID/4A*Bw==", "-74", "7", true, "load chunk crash,.,,\n"},
        {"no chunk", "", "", "", false, "VSTChunk member not found in file!!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A one-byte chunk of 5 marks the plug-in's state, so any chunk that reached it would
        // replace this value.
        plugin.setChunk({5});
        if (c.withChunk) module->setCustomData("VSTChunk", c.chunk);
        if (!c.sum.empty()) module->setCustomData("VSTChunkSum", c.sum);
        if (!c.size.empty()) module->setCustomData("VSTChunkSize", c.size);
        // curProg is written again each round because loading removes it.
        module->setCustomData("curProg", "1");
        plugin.reset();
        const std::string log = logOf([&] { module->loadState(); });
        EXPECT_NE(log.find(c.expectedLog), std::string::npos) << log;
        EXPECT_EQ(plugin.chunk(), std::vector<std::uint8_t>{5});
        EXPECT_EQ(plugin.calls().find("setChunk"), std::string::npos) << plugin.calls();
        // Whatever is wrong with the chunk, the saved program 1 is still sent.
        EXPECT_NE(plugin.calls().find("setProgram 1;"), std::string::npos) << plugin.calls();
        EXPECT_EQ(plugin.program(), 1);
        // Back to program 0, so the next row's program check starts from a different value.
        selectProgram(*module, 0);
    }
}

// An empty chunk is still a chunk: its entries exist with sum and size 0, and loading sends it
// with size 0, unlike the "no chunk" case, where nothing is sent.
TEST_F(GizmolVSTStateTest, EmptyChunkIsSavedAsEmptyTextAndSentWithSizeZero) {
    auto module = loadChunkModule();
    plugin.setChunk({});
    logOf([&] { module->saveState(); });
    EXPECT_EQ(data(*module, "VSTChunk"), "");
    EXPECT_EQ(data(*module, "VSTChunkSum"), "0");
    EXPECT_EQ(data(*module, "VSTChunkSize"), "0");

    plugin.reset();
    logOf([&] { module->loadState(); });
    EXPECT_NE(plugin.calls().find("setChunk 0 size=0;"), std::string::npos) << plugin.calls();
}

TEST_F(GizmolVSTStateTest, ChunkWithoutDataOrWithANegativeSizeSavesTheEmptyState) {
    auto module = loadChunkModule();
    plugin.setChunk(state);
    // Both reply modes end with exactly the entries an empty chunk gives.
    for (int reply : {1, 2}) {
        SCOPED_TRACE(reply);
        plugin.chunkReply(reply);
        logOf([&] { module->saveState(); });
        EXPECT_EQ(data(*module, "VSTChunk"), "");
        EXPECT_EQ(data(*module, "VSTChunkSum"), "0");
        EXPECT_EQ(data(*module, "VSTChunkSize"), "0");
    }
}

// A fetch that fails is logged and leaves the first save's entries untouched. After that the
// module sends nothing to the plug-in, and loading neither applies the entries nor removes them.
TEST_F(GizmolVSTStateTest, PluginFailingToGiveItsChunkLeavesTheEntriesAndIsNotAskedAgain) {
    auto module = loadChunkModule();
    plugin.setChunk(state);
    logOf([&] { module->saveState(); });
    const std::string saved = data(*module, "VSTChunk");

    // The chunk of {1} is set only so that any second fetch that succeeded would change the saved
    // entries.
    plugin.chunkReply(3);
    plugin.setChunk({1});
    const std::string log = logOf([&] { module->saveState(); });
    EXPECT_NE(log.find("save chunk crash,.,,\n"), std::string::npos) << log;
    EXPECT_EQ(data(*module, "VSTChunk"), saved);
    EXPECT_EQ(data(*module, "VSTChunkSize"), "7");

    // A plug-in that failed is left alone, and the state it had stays for the next save.
    plugin.reset();
    logOf([&] { module->loadState(); });
    // An empty call record shows that loadState sent neither the chunk nor the program.
    EXPECT_EQ(plugin.calls(), "");
    EXPECT_EQ(data(*module, "VSTChunk"), saved);
}

TEST_F(GizmolVSTStateTest, ProgramOutsideThePluginsProgramsIsNotSent) {
    auto module = loadChunkModule();
    // These values cover a number past the plug-in's programs, a negative one, text that is not a
    // whole number, and one too large for an int. None of them is sent, yet each is still removed.
    for (const char* program : {"4", "-1", "2x", "99999999999"}) {
        SCOPED_TRACE(program);
        module->setCustomData("curProg", program);
        plugin.reset();
        logOf([&] { module->loadState(); });
        EXPECT_EQ(plugin.calls().find("setProgram"), std::string::npos) << plugin.calls();
        EXPECT_EQ(data(*module, "curProg"), "<none>");
    }
}

TEST_F(GizmolVSTStateTest, ModuleWithoutItsPluginKeepsTheSavedEntries) {
    // The library path does not exist, so init fails and the module never gets a plug-in.
    auto module = std::make_unique<GizmolVST>("TGan", "Gone", "Sarnox Tests", "/nonexistent/missing.so");
    module->setCustomData("curProg", "2");
    module->setCustomData("VSTChunk", "AQID");
    module->setCustomData("VSTChunkSum", "6");
    module->setCustomData("VSTChunkSize", "3");
    EXPECT_FALSE(module->init());
    // With no plug-in, loading removes nothing and saving writes nothing, so all four entries read
    // back exactly as they were set.
    module->loadState();
    module->saveState();
    EXPECT_EQ(data(*module, "curProg"), "2");
    EXPECT_EQ(data(*module, "VSTChunk"), "AQID");
    EXPECT_EQ(data(*module, "VSTChunkSum"), "6");
    EXPECT_EQ(data(*module, "VSTChunkSize"), "3");
}

// The gain plug-in offers no chunk, so only curProg is written and neither chunk entry exists.
TEST_F(GizmolVSTStateTest, PluginWithoutChunksSavesItsProgramOnly) {
    TestPluginControl gain("gain");
    auto module = makeModule("gain", "Gain");
    logOf([&] { EXPECT_TRUE(module->init()); });
    logOf([&] { module->saveState(); });
    EXPECT_EQ(data(*module, "curProg"), "0");
    EXPECT_EQ(data(*module, "VSTChunk"), "<none>");
    EXPECT_EQ(data(*module, "VSTChunkSize"), "<none>");
}

}  // namespace
}  // namespace sarnox::test
