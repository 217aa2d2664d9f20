// The host callback every VST 2 plug-in gets.
//
// Implementation notes: plug-ins call this from any thread at any time after
// their entry point ran, also while the module that owns them is being built
// or closed. The module is found through effect->user, which the module sets
// after the entry point returned and clears before it closes the plug-in; the
// answers without a module come from two atomics. Nothing here locks, and a
// call inside a block allocates nothing (the trace and the unknown-opcode line
// go through ProcessingLog there).

#include "vst/HostCallback.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/EngineLock.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/ProcessingLog.h"
#include "engine/StaticDSP.h"
#include "platform/GuiThread.h"
#include "platform/Log.h"
#include "vst/GizmolVST.h"

namespace sarnox {

namespace {

std::atomic<std::int32_t> shellSupportedAnswer{0};
std::atomic<std::int32_t> shellPluginIdAnswer{0};
thread_local bool broadcastingIdle = false;

const char* const opcodeNames[50] = {
    "audioMasterAutomate", "audioMasterVersion", "audioMasterCurrentId", "audioMasterIdle",
    "audioMasterPinConnected", "", "audioMasterWantMidi", "audioMasterGetTime", "audioMasterProcessEvents",
    "audioMasterSetTime", "audioMasterTempoAt", "audioMasterGetNumAutomatableParameters",
    "audioMasterGetParameterQuantization", "audioMasterIOChanged", "audioMasterNeedIdle", "audioMasterSizeWindow",
    "audioMasterGetSampleRate", "audioMasterGetBlockSize", "audioMasterGetInputLatency",
    "audioMasterGetOutputLatency", "audioMasterGetPreviousPlug", "audioMasterGetNextPlug",
    "audioMasterWillReplaceOrAccumulate", "audioMasterGetCurrentProcessLevel", "audioMasterGetAutomationState",
    "audioMasterOfflineStart", "audioMasterOfflineRead", "audioMasterOfflineWrite",
    "audioMasterOfflineGetCurrentPass", "audioMasterOfflineGetCurrentMetaPass", "audioMasterSetOutputSampleRate",
    "audioMasterGetSpeakerArrangement", "audioMasterGetVendorString", "audioMasterGetProductString",
    "audioMasterGetVendorVersion", "audioMasterVendorSpecific", "audioMasterSetIcon", "audioMasterCanDo",
    "audioMasterGetLanguage", "audioMasterOpenWindow", "audioMasterCloseWindow", "audioMasterGetDirectory",
    "audioMasterUpdateDisplay", "audioMasterBeginEdit", "audioMasterEndEdit", "audioMasterOpenFileSelector",
    "audioMasterCloseFileSelector", "audioMasterEditFile", "audioMasterGetChunkFile", ""};

struct CanDoAnswer {
    const char* text;
    std::intptr_t answer;  // -1: the shell answer
};
const CanDoAnswer canDoAnswers[] = {
    {"sendVstEvents", 1},    {"sendVstMidiEvent", 1},        {"sendVstTimeInfo", 1}, {"receiveVstEvents", 1},
    {"receiveVstMidiEvent", 1}, {"receiveVstTimeInfo", 1},   {"reportConnectionChanges", 0},
    {"acceptIOChanges", 0},  {"sizeWindow", 1},              {"asyncProcessing", 0}, {"offline", 0},
    {"supplyIdle", 1},       {"supportShell", -1},           {"openFileSelector", 1}};

// One log line from any thread; inside a block through ProcessingLog.
void writeLine(const char* line) {
    if (EngineLock::isProcessingBlock())
        ProcessingLog::logText(line);
    else
        logLine(line);
}

void trace(GizmolVST* module, std::int32_t opcode, std::int32_t index, std::intptr_t value, float opt) {
    char line[ProcessingLog::maxLineLength + 1];
    int start = module ? std::snprintf(line, sizeof line, "*%s*", module->getNamePrefix().c_str())
                       : std::snprintf(line, sizeof line, "HOSTNOTREADY");
    if (start < 0 || static_cast<std::size_t>(start) >= sizeof line) start = static_cast<int>(sizeof line) - 1;
    std::snprintf(line + start, sizeof line - start, " opcode:%" PRId32 " *%s*  index:%" PRId32 " value:%" PRIdPTR
                  " opt:%g", opcode, hostOpcodeName(opcode), index, value, static_cast<double>(opt));
    writeLine(line);
}

// Copies text into a plug-in's buffer: at most 63 characters and the zero.
std::intptr_t copyToPlugin(void* ptr, const char* text) {
    if (!ptr) return 0;
    char* out = static_cast<char*>(ptr);
    std::size_t length = std::strlen(text);
    if (length > 63) length = 63;
    std::memcpy(out, text, length);
    out[length] = 0;
    return 1;
}

}  // namespace

const char* hostOpcodeName(std::int32_t opcode) {
    return opcode >= 0 && opcode < 50 ? opcodeNames[opcode] : "";
}

std::intptr_t hostCanDo(const char* text) {
    if (!text) return 0;
    for (const CanDoAnswer& entry : canDoAnswers) {
        // strncmp over the entry's length plus its zero stops at the plug-in's
        // first differing byte, so an unterminated text is not read past that.
        if (std::strncmp(entry.text, text, std::strlen(entry.text) + 1) == 0)
            return entry.answer >= 0 ? entry.answer : shellSupportedAnswer.load(std::memory_order_acquire);
    }
    return 0;
}

void setShellGlobals(std::int32_t supported, std::int32_t pluginId) {
    shellSupportedAnswer.store(supported, std::memory_order_release);
    shellPluginIdAnswer.store(pluginId, std::memory_order_release);
}

void resetShellGlobals() { setShellGlobals(0, 0); }

std::int32_t shellSupported() { return shellSupportedAnswer.load(std::memory_order_acquire); }

std::int32_t shellPluginId() { return shellPluginIdAnswer.load(std::memory_order_acquire); }

std::intptr_t hostCallback(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                           float opt) {
    GizmolVST* module = effect && effect->user ? static_cast<GizmolVST*>(effect->user) : nullptr;
    if (StaticDSP::vstTrace) trace(module, opcode, index, value, opt);

    if (opcode < 0 || opcode > audioMasterGetChunkFile || opcode == 5) {
        char line[64];
        std::snprintf(line, sizeof line, "VST Opcode unknown:%" PRId32, opcode);
        writeLine(line);
        return 0;
    }

    switch (opcode) {
    case audioMasterAutomate:
        if (module) module->automate(index, opt);
        return 0;
    case audioMasterVersion: return kHostVersion;
    case audioMasterCurrentId: return module ? module->currentId() : shellPluginId();
    case audioMasterIdle:
        // Only the GUI thread broadcasts, and not again from inside its own
        // broadcast (a plug-in asking for idle while it is given idle time).
        if (GuiThread::isCurrent() && !broadcastingIdle) {
            struct Broadcasting {
                Broadcasting() { broadcastingIdle = true; }
                ~Broadcasting() { broadcastingIdle = false; }
            } broadcasting;
            GuiIdleGenerator::instance().idle();
        }
        return 1;
    case audioMasterPinConnected: return module ? module->pinConnected(index, value) : 0;
    case audioMasterWantMidi: return 1;
    case audioMasterGetTime: return module ? reinterpret_cast<std::intptr_t>(module->timeInfoForPlugin()) : 0;
    case audioMasterProcessEvents: return module ? module->receiveEventsFromPlugin(static_cast<VstEvents*>(ptr)) : 0;
    case audioMasterSetTime: return module ? module->setTime(static_cast<VstTimeInfo*>(ptr)) : 0;
    case audioMasterTempoAt: return module ? module->tempoAt(value) : kNoModuleTempo;
    case audioMasterGetParameterQuantization: return 1;
    case audioMasterNeedIdle:
        if (!module) return 0;
        module->needIdle();
        return 1;
    case audioMasterSizeWindow:
        if (!module) return 0;
        module->sizeWindow(index, static_cast<int>(value));
        return 1;
    case audioMasterGetSampleRate: return StaticDSP::sampleRate;
    case audioMasterGetBlockSize:
    case audioMasterGetInputLatency:
    case audioMasterGetOutputLatency: return StaticDSP::bufferSize;
    case audioMasterWillReplaceOrAccumulate: return 1;
    case audioMasterGetCurrentProcessLevel: return 2;
    case audioMasterGetAutomationState: return 1;
    case audioMasterGetVendorString: return copyToPlugin(ptr, kHostVendorString);
    case audioMasterGetProductString: return copyToPlugin(ptr, kHostProductString);
    case audioMasterGetVendorVersion: return 1;
    case audioMasterCanDo: return hostCanDo(static_cast<const char*>(ptr));
    case audioMasterGetLanguage: return 1;
    case audioMasterUpdateDisplay:
        if (!module) return 0;
        module->updateDisplay();
        return 1;
    case audioMasterOpenFileSelector: return module && ptr ? module->openFileSelector(ptr) : 0;
    case audioMasterCloseFileSelector: return module && ptr ? module->closeFileSelector(ptr) : 0;
    default: return 0;
    }
}

}  // namespace sarnox
