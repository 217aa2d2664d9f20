// The host callback every VST 2 plug-in gets, and the two answers it gives while no module owns the plug-in.
#pragma once

#include <cstdint>

#include "platform/VstAbi.h"

namespace sarnox {

/// The product text answered to audioMasterGetProductString.
constexpr const char* kHostProductString = "Gizmol";
/// The vendor text answered to audioMasterGetVendorString.
constexpr const char* kHostVendorString = "Sarnox";
/// The version answered to audioMasterVersion.
constexpr std::intptr_t kHostVersion = 2200;
/// The tempo answered to audioMasterTempoAt without a module: 120 BPM x 10000.
constexpr std::intptr_t kNoModuleTempo = 1200000;

/// The callback passed to every plug-in's entry point. It finds the calling
/// module in effect->user (no module while either is null), answers most
/// requests itself and forwards the rest to the module (GizmolVST). With the
/// trace on (StaticDSP::vstTrace) every call first writes one line. Texts are
/// copied into the plug-in's buffers with at most 63 characters and the
/// terminating zero; null pointers are answered 0. audioMasterIdle runs the
/// GUI idle broadcast only on the GUI thread (and not from inside one); it
/// answers 1 everywhere. Lines written inside a block go through ProcessingLog.
/// Any thread; lock-free (a plug-in calls it from the processing thread, the
/// GUI thread and threads of its own).
std::intptr_t hostCallback(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                           float opt);

/// The answer to canDo text, compared exactly (terminating zero included).
/// Any thread; lock-free.
std::intptr_t hostCanDo(const char* text);

/// The trace name of a host opcode; "" for 5, 49 and anything outside 0 to 49.
/// Any thread; lock-free.
const char* hostOpcodeName(std::int32_t opcode);

/// Sets the answers given while no module owns the calling effect: the canDo
/// "supportShell" answer and the audioMasterCurrentId answer. The loader sets
/// them before it calls a library's entry point. GUI thread; takes no lock.
void setShellGlobals(std::int32_t supported, std::int32_t pluginId);

/// Both answers back to 0 (the plug-in scan does this before it asks libraries).
/// GUI thread; takes no lock.
void resetShellGlobals();

/// The current canDo "supportShell" answer without a module. Any thread; lock-free.
std::int32_t shellSupported();

/// The current audioMasterCurrentId answer without a module. Any thread; lock-free.
std::int32_t shellPluginId();

}  // namespace sarnox
