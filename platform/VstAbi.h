// The binary interface of VST 2 plug-in libraries on 64-bit Linux: records, callbacks, opcodes and flags.
#pragma once

#include <cstddef>
#include <cstdint>

// These declarations are ours: they state the layout plug-in libraries built
// for x86-64 Linux expect, field by field, with the offsets checked below.
// Names follow the words plug-in authors know (effOpen, audioMasterGetTime).

namespace sarnox {

struct AEffect;

/// The host's answer function, handed to the library's entry point. Arguments:
/// the calling effect (may be null), opcode, index, value, pointer, float.
using audioMasterCallback = std::intptr_t (*)(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                              std::intptr_t value, void* ptr, float opt);

/// The plug-in's request function: the same arguments, asked of the plug-in.
using AEffectDispatcherProc = std::intptr_t (*)(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                                std::intptr_t value, void* ptr, float opt);
/// Block processing: inputs[numInputs][frames] in, outputs[numOutputs][frames] out.
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, std::int32_t frames);
/// The same in double precision.
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, std::int32_t frames);
/// Sets parameter index to a value in 0..1.
using AEffectSetParameterProc = void (*)(AEffect* effect, std::int32_t index, float value);
/// Reads parameter index (0..1).
using AEffectGetParameterProc = float (*)(AEffect* effect, std::int32_t index);

/// The library's entry point ("VSTPluginMain", older libraries "main").
using VstEntryProc = AEffect* (*)(audioMasterCallback host);

/// The effect record a plug-in hands the host: 192 bytes on x86-64.
struct AEffect {
    std::int32_t magic;                         ///< kEffectMagic
    AEffectDispatcherProc dispatcher;           ///< requests to the plug-in
    AEffectProcessProc process;                 ///< accumulating process (old libraries)
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    std::int32_t flags;                         ///< effFlags* bits
    std::intptr_t reserved1;
    std::intptr_t reserved2;
    std::int32_t initialDelay;                  ///< latency in samples
    std::int32_t realQualities;                 ///< unused
    std::int32_t offQualities;                  ///< unused
    float ioRatio;
    void* object;                               ///< the plug-in's own pointer
    void* user;                                 ///< the host's pointer (the hosting module)
    std::int32_t uniqueID;                      ///< four characters, first in the high byte
    std::int32_t version;
    AEffectProcessProc processReplacing;        ///< replacing process
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

static_assert(offsetof(AEffect, dispatcher) == 8, "AEffect layout");
static_assert(offsetof(AEffect, process) == 16, "AEffect layout");
static_assert(offsetof(AEffect, setParameter) == 24, "AEffect layout");
static_assert(offsetof(AEffect, getParameter) == 32, "AEffect layout");
static_assert(offsetof(AEffect, numPrograms) == 40, "AEffect layout");
static_assert(offsetof(AEffect, flags) == 56, "AEffect layout");
static_assert(offsetof(AEffect, reserved1) == 64, "AEffect layout");
static_assert(offsetof(AEffect, initialDelay) == 80, "AEffect layout");
static_assert(offsetof(AEffect, ioRatio) == 92, "AEffect layout");
static_assert(offsetof(AEffect, object) == 96, "AEffect layout");
static_assert(offsetof(AEffect, user) == 104, "AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == 112, "AEffect layout");
static_assert(offsetof(AEffect, version) == 116, "AEffect layout");
static_assert(offsetof(AEffect, processReplacing) == 120, "AEffect layout");
static_assert(offsetof(AEffect, processDoubleReplacing) == 128, "AEffect layout");
static_assert(sizeof(AEffect) == 192, "AEffect layout");

/// Four characters as the 32-bit number plug-ins use for ids and magics,
/// the first character in the most significant byte.
constexpr std::int32_t fourCharCode(char a, char b, char c, char d) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

/// AEffect::magic of every valid effect: 'VstP'.
constexpr std::int32_t kEffectMagic = fourCharCode('V', 's', 't', 'P');
/// An old-style answer to effIdentify: 'NvEf'.
constexpr std::int32_t kEffectIdentifyAnswer = fourCharCode('N', 'v', 'E', 'f');

/// AEffect::flags bits.
enum : std::int32_t {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

/// Requests to the plug-in (the dispatcher's opcode).
enum : std::int32_t {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effEditTop = 20,
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effGetNumProgramCategories = 28,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effCanDo = 51,
    effIdle = 53,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
};

/// Requests from the plug-in to the host (the host callback's opcode).
enum : std::int32_t {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterSetTime = 9,
    audioMasterTempoAt = 10,
    audioMasterGetNumAutomatableParameters = 11,
    audioMasterGetParameterQuantization = 12,
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,
    audioMasterGetNextPlug = 21,
    audioMasterWillReplaceOrAccumulate = 22,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterSetOutputSampleRate = 30,
    audioMasterGetSpeakerArrangement = 31,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterSetIcon = 36,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterOpenWindow = 39,
    audioMasterCloseWindow = 40,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
    audioMasterEditFile = 47,
    audioMasterGetChunkFile = 48,
};

/// Editor rectangle answered to effEditGetRect.
struct ERect {
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};
static_assert(sizeof(ERect) == 8, "ERect layout");

/// Answer to effGetInputProperties / effGetOutputProperties: 128 bytes.
struct VstPinProperties {
    char label[64];
    std::int32_t flags;
    std::int32_t arrangementType;
    char shortLabel[8];
    char future[48];
};
static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties layout");
static_assert(offsetof(VstPinProperties, shortLabel) == 72, "VstPinProperties layout");

/// Transport record handed to the plug-in on audioMasterGetTime: 88 bytes.
struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    std::int32_t timeSigNumerator;
    std::int32_t timeSigDenominator;
    std::int32_t smpteOffset;
    std::int32_t smpteFrameRate;
    std::int32_t samplesToNextClock;
    std::int32_t flags;
};
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo layout");

/// VstTimeInfo::flags bits.
enum : std::int32_t {
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

/// VstEvent::type of a MIDI event.
constexpr std::int32_t kVstMidiType = 1;

/// One event of any type: 32 bytes.
struct VstEvent {
    std::int32_t type;
    std::int32_t byteSize;     ///< bytes after this field and the type: 24
    std::int32_t deltaFrames;  ///< sample offset in the block
    std::int32_t flags;
    char data[16];
};
static_assert(sizeof(VstEvent) == 32, "VstEvent layout");

/// A MIDI event: 32 bytes.
struct VstMidiEvent {
    std::int32_t type;  ///< kVstMidiType
    std::int32_t byteSize;
    std::int32_t deltaFrames;
    std::int32_t flags;
    std::int32_t noteLength;
    std::int32_t noteOffset;
    char midiData[4];  ///< status and two data bytes, the fourth 0
    char detune;       ///< cents
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent layout");

/// A list of events: a 16-byte header followed by numEvents pointers (the
/// record is declared with room for two; senders allocate what they need).
struct VstEvents {
    std::int32_t numEvents;
    std::intptr_t reserved;
    VstEvent* events[2];
};
static_assert(offsetof(VstEvents, events) == 16, "VstEvents layout");

/// One file type of a file-selector request: 408 bytes.
struct VstFileType {
    char name[128];
    char macType[8];
    char dosType[8];  ///< the extension without the dot
    char unixType[8];
    char mimeType1[128];
    char mimeType2[128];
};
static_assert(sizeof(VstFileType) == 408, "VstFileType layout");

/// VstFileSelect::command values.
enum : std::int32_t {
    kVstFileLoad = 0,
    kVstFileSave = 1,
    kVstMultipleFilesLoad = 2,
    kVstDirectorySelect = 3,
};

/// A plug-in's request for a file or folder dialog (audioMasterOpenFileSelector).
/// The host fills the return fields; a null returnPath asks the host to
/// allocate it, and what the host allocates it frees again on
/// audioMasterCloseFileSelector.
struct VstFileSelect {
    std::int32_t command;       ///< kVstFileLoad ... kVstDirectorySelect
    std::int32_t type;
    std::int32_t macCreator;
    std::int32_t nbFileTypes;
    VstFileType* fileTypes;
    char title[1024];
    char* initialPath;          ///< zero-terminated folder, or null
    char* returnPath;           ///< the plug-in's buffer of sizeReturnPath bytes, or null
    std::int32_t sizeReturnPath;
    char** returnMultiplePaths; ///< host-allocated, nbReturnPath entries
    std::int32_t nbReturnPath;
    std::intptr_t reserved;
    char future[116];
};
static_assert(offsetof(VstFileSelect, fileTypes) == 16, "VstFileSelect layout");
static_assert(offsetof(VstFileSelect, title) == 24, "VstFileSelect layout");
static_assert(offsetof(VstFileSelect, initialPath) == 1048, "VstFileSelect layout");
static_assert(offsetof(VstFileSelect, returnPath) == 1056, "VstFileSelect layout");
static_assert(offsetof(VstFileSelect, sizeReturnPath) == 1064, "VstFileSelect layout");
static_assert(offsetof(VstFileSelect, returnMultiplePaths) == 1072, "VstFileSelect layout");
static_assert(offsetof(VstFileSelect, nbReturnPath) == 1080, "VstFileSelect layout");
static_assert(offsetof(VstFileSelect, reserved) == 1088, "VstFileSelect layout");

/// Virtual key codes of effEditKeyDown / effEditKeyUp (the value argument).
enum : std::int32_t {
    VKEY_BACK = 1,
    VKEY_TAB = 2,
    VKEY_CLEAR = 3,
    VKEY_RETURN = 4,
    VKEY_PAUSE = 5,
    VKEY_ESCAPE = 6,
    VKEY_SPACE = 7,
    VKEY_NEXT = 8,
    VKEY_END = 9,
    VKEY_HOME = 10,
    VKEY_LEFT = 11,
    VKEY_UP = 12,
    VKEY_RIGHT = 13,
    VKEY_DOWN = 14,
    VKEY_PAGEUP = 15,
    VKEY_PAGEDOWN = 16,
    VKEY_SELECT = 17,
    VKEY_PRINT = 18,
    VKEY_ENTER = 19,
    VKEY_SNAPSHOT = 20,
    VKEY_INSERT = 21,
    VKEY_DELETE = 22,
    VKEY_HELP = 23,
    VKEY_NUMPAD0 = 24,
    VKEY_NUMPAD9 = 33,
    VKEY_MULTIPLY = 34,
    VKEY_ADD = 35,
    VKEY_SEPARATOR = 36,
    VKEY_SUBTRACT = 37,
    VKEY_DECIMAL = 38,
    VKEY_DIVIDE = 39,
    VKEY_F1 = 40,
    VKEY_F4 = 43,
    VKEY_F5 = 44,
    VKEY_F12 = 51,
    VKEY_NUMLOCK = 52,
    VKEY_SCROLL = 53,
    VKEY_SHIFT = 54,
    VKEY_CONTROL = 55,
    VKEY_ALT = 56,
    VKEY_EQUALS = 57,
};

}  // namespace sarnox
