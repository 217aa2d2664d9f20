// Shared pieces of the VST host tests: the test plug-ins' paths and controls, and a fixture with a clean host.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/StaticDSP.h"
#include "platform/AppConfig.h"
#include "platform/GuiThread.h"
#include "platform/StatusText.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "vst/GizmolVST.h"
#include "vst/HostCallback.h"

namespace sarnox::test {

/// The path of a test plug-in library ("gain", "shell", "crash-fault", ...).
inline std::string testPluginPath(const std::string& name) {
    return std::string(GIZMOL_TEST_BINARY_DIR) + "/fixtures/plugins/" + name + ".so";
}

/// The test's own handle on a test plug-in library: the host's dlopen of the
/// same path shares it, so the test reads the calls the plug-in received and
/// chooses where a crasher fails. Keeps the library loaded while it lives.
class TestPluginControl {
public:
    explicit TestPluginControl(const std::string& name)
        : handle_(dlopen(testPluginPath(name).c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) ADD_FAILURE() << "cannot open " << testPluginPath(name) << ": " << dlerror();
        reset();
        if (auto f = reinterpret_cast<void (*)()>(symbol("testPluginResetState"))) f();
    }
    ~TestPluginControl() {
        if (handle_) dlclose(handle_);
    }
    TestPluginControl(const TestPluginControl&) = delete;
    TestPluginControl& operator=(const TestPluginControl&) = delete;

    /// The calls received since the last reset, each followed by ";".
    std::string calls() const {
        auto f = reinterpret_cast<const char* (*)()>(symbol("testPluginCalls"));
        return f ? f() : std::string();
    }
    void reset() {
        if (auto f = reinterpret_cast<void (*)()>(symbol("testPluginReset"))) f();
    }
    /// A crasher fails in the named call ("main", "open", "close", ...).
    void crashIn(const char* call) {
        if (auto f = reinterpret_cast<void (*)(const char*)>(symbol("testPluginCrashIn"))) f(call);
    }
    /// The plug-in sends these events in each process call.
    void queueEvents(const std::vector<VstMidiEvent>& events) {
        if (auto f = reinterpret_cast<void (*)(const VstMidiEvent*, int)>(symbol("testPluginQueueEvents")))
            f(events.data(), static_cast<int>(events.size()));
    }
    /// The plug-in hands the host this transport in each process call (null: none).
    void setTime(const VstTimeInfo* time) {
        if (auto f = reinterpret_cast<void (*)(const VstTimeInfo*)>(symbol("testPluginSetTime"))) f(time);
    }
    /// The plug-in reports a change of its parameter in each process call (-1: none).
    void automateInProcess(int index, float value) {
        if (auto f = reinterpret_cast<void (*)(int, float)>(symbol("testPluginAutomateInProcess"))) f(index, value);
    }
    /// Puts the plug-in's state (gain, parameters, programs, chunk) back to its first values.
    void resetState() {
        if (auto f = reinterpret_cast<void (*)()>(symbol("testPluginResetState"))) f();
    }
    /// Replaces the chunk plug-in's opaque state.
    void setChunk(const std::vector<std::uint8_t>& bytes) {
        if (auto f = reinterpret_cast<void (*)(const void*, int)>(symbol("testPluginSetChunk")))
            f(bytes.data(), static_cast<int>(bytes.size()));
    }
    /// The chunk plug-in's opaque state.
    std::vector<std::uint8_t> chunk() const {
        auto f = reinterpret_cast<const void* (*)(int*)>(symbol("testPluginChunk"));
        if (!f) return {};
        int size = 0;
        const auto* data = static_cast<const std::uint8_t*>(f(&size));
        return std::vector<std::uint8_t>(data, data + size);
    }
    /// How the chunk plug-in answers effGetChunk: 0 its state, 1 a null
    /// pointer, 2 a negative size, 3 by throwing.
    void chunkReply(int reply) {
        if (auto f = reinterpret_cast<void (*)(int)>(symbol("testPluginChunkReply"))) f(reply);
    }
    /// The plug-in's current program.
    int program() const {
        auto f = reinterpret_cast<int (*)()>(symbol("testPluginProgram"));
        return f ? f() : -1;
    }
    /// The plug-in calls the host callback with its own effect.
    std::intptr_t askHost(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                          float opt = 0.0f) {
        auto f = reinterpret_cast<std::intptr_t (*)(std::int32_t, std::int32_t, std::intptr_t, void*, float)>(
            symbol("testPluginAskHost"));
        return f ? f(opcode, index, value, ptr, opt) : -2;
    }

    // The editor plug-in ("editor")

    /// The editor rectangle before and after effEditOpen (left, top, right, bottom).
    void setEditorRects(int left, int top, int right, int bottom, int afterLeft, int afterTop, int afterRight,
                        int afterBottom) {
        if (auto f = reinterpret_cast<void (*)(int, int, int, int, int, int, int, int)>(
                symbol("testPluginSetEditorRects")))
            f(left, top, right, bottom, afterLeft, afterTop, afterRight, afterBottom);
    }
    /// The programs ("" an empty name), the category count and the current program.
    void setPrograms(const std::vector<std::string>& names, int categories, int current) {
        std::vector<const char*> texts;
        for (const std::string& name : names) texts.push_back(name.c_str());
        if (auto f = reinterpret_cast<void (*)(const char* const*, int, int, int)>(symbol("testPluginSetPrograms")))
            f(texts.data(), static_cast<int>(texts.size()), categories, current);
    }
    int currentProgram() const {
        auto f = reinterpret_cast<int (*)()>(symbol("testPluginCurrentProgram"));
        return f ? f() : -1;
    }
    /// What the editor answers to keys.
    void setKeyAnswer(std::intptr_t answer) {
        if (auto f = reinterpret_cast<void (*)(std::intptr_t)>(symbol("testPluginSetKeyAnswer"))) f(answer);
    }
    /// effIdle calls so far.
    int idleCount() const { return idleCounts().first; }
    /// effEditIdle calls so far.
    int editIdleCount() const { return idleCounts().second; }
    /// The parent effEditOpen got, the X window the editor made in it, and
    /// whether the parent was a live X window (-1: not asked).
    void editorWindows(unsigned long& parent, unsigned long& child, int& parentValid) const {
        parent = child = 0;
        parentValid = -1;
        if (auto f = reinterpret_cast<void (*)(unsigned long*, unsigned long*, int*)>(
                symbol("testPluginEditorWindows")))
            f(&parent, &child, &parentValid);
    }

private:
    std::pair<int, int> idleCounts() const {
        int idle = 0;
        int editIdle = 0;
        if (auto f = reinterpret_cast<void (*)(int*, int*)>(symbol("testPluginIdleCounts"))) f(&idle, &editIdle);
        return {idle, editIdle};
    }
    void* symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }
    void* handle_;
};

/// True when the library at path is loaded in the process.
inline bool libraryLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return false;
    dlclose(handle);
    return true;
}

/// The lines of a captured output.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

/// A host with the default DSP settings, a configuration of its own, the
/// calling thread as GUI thread, recorded boxes and status texts.
class VstHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        StaticDSP::reinitializeForTests(44100, 256, 512, 2);
        StaticDSP::vstTrace = false;
        AppConfig::useFolderForTests(folder_.path().string());
        GuiThread::markCurrent();
        previousSink_ = StatusText::install([this](const std::string& text) { statusTexts.push_back(text); });
        resetShellGlobals();
    }
    void TearDown() override {
        StatusText::install(previousSink_);
        GuiThread::clearMark();
        AppConfig::useFolderForTests(std::string());
        StaticDSP::vstTrace = false;
    }

    /// A module for a test plug-in, as the VST factory makes it.
    static std::unique_ptr<GizmolVST> makeModule(const std::string& name, const std::string& prefix,
                                                 const std::string& typeId = "TGan") {
        return std::make_unique<GizmolVST>(typeId, prefix, "Sarnox Tests", testPluginPath(name));
    }

    RecordingNotifier notifier;
    std::vector<std::string> statusTexts;

private:
    TempDir folder_;
    StatusText::Sink previousSink_;
};

/// Whether the text holds the part.
inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace sarnox::test
