// GizmolVST: the plug-in's program and opaque state (its chunk) kept in the module's custom data.
//
// Implementation notes: the chunk pointer and size come from the plug-in and
// its memory stays the plug-in's; the bytes are copied out inside the guard
// before anything else reads them. A size below 0 or a null pointer is the
// empty state. What comes back from a layout is outside input: the chunk is
// handed over only when the decoded size and byte sum equal the saved ones,
// and a program number outside the plug-in's programs is not sent. The chunk
// handed over stays in chunkBuffer_ until the next one replaces it, since
// some plug-ins keep reading it after effSetChunk returned.

#include <chrono>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/Base64.h"
#include "engine/Parameter.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "vst/GizmolVST.h"
#include "vst/PluginCall.h"

namespace sarnox {

namespace {

// The four custom-data keys that saveState writes and that loadState reads and then removes
// together at its end.
const char* const programName = "curProg";
const char* const chunkName = "VSTChunk";
const char* const chunkSumName = "VSTChunkSum";
const char* const chunkSizeName = "VSTChunkSize";

// Wall time in seconds since start, taken from the monotonic clock; used only for the encode and
// decode timing lines.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// ---------------------------------------------------------------------------
// Guarded calls

bool GizmolVST::readEffectRecord(AEffect& record) {
    // The whole AEffect record is copied inside callPlugin, so flags and numPrograms are then read
    // from this snapshot rather than from plug-in memory. After the first failed guarded call,
    // stateCallFailed_ makes every guarded call here return false without touching the plug-in.
    AEffect* effect = effect_;
    if (!effect || stateCallFailed_) return false;
    std::string failure;
    if (callPlugin([&] { std::memcpy(&record, effect, sizeof record); }, &failure)) return true;
    stateCallFailed_ = true;
    logMessage(true, ("failed while its state was read: " + failure).c_str());
    return false;
}

// The request goes through dispatch with its answer in *answer. A failure logs the opcode number
// and stops all later guarded calls through stateCallFailed_.
bool GizmolVST::callDispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt,
                               std::intptr_t* answer) {
    if (!effect_ || stateCallFailed_) return false;
    std::string failure;
    if (dispatch(opcode, index, value, ptr, opt, answer, failure)) return true;
    stateCallFailed_ = true;
    logMessage(true, ("failed in request " + std::to_string(opcode) + ": " + failure).c_str());
    return false;
}

// The value is read into a local and copied to the caller only when the call returned, so on a
// fault the caller's value stays unchanged.
bool GizmolVST::callGetParameter(std::int32_t index, float& value) {
    AEffect* effect = effect_;
    if (!effect || stateCallFailed_) return false;
    std::string failure;
    float read = 0.0f;
    if (callPlugin([&] { read = effect->getParameter(effect, index); }, &failure)) {
        value = read;
        return true;
    }
    stateCallFailed_ = true;
    logMessage(true, ("failed while its parameter was read: " + failure).c_str());
    return false;
}

bool GizmolVST::callSetParameter(std::int32_t index, float value) {
    AEffect* effect = effect_;
    if (!effect || stateCallFailed_) return false;
    std::string failure;
    if (callPlugin([&] { effect->setParameter(effect, index, value); }, &failure)) return true;
    stateCallFailed_ = true;
    logMessage(true, ("failed while its parameter was set: " + failure).c_str());
    return false;
}

// Before the parameters are built there is nothing to update, which counts as success. The loop
// stops at the first failed read, so later parameters keep their old values, and an index without
// a Parameter is skipped.
bool GizmolVST::takeParameterValuesFromPlugin() {
    if (!parametersBuilt_) return true;
    for (std::int32_t i = 0; i < numParams_; ++i) {
        float value = 0.0f;
        if (!callGetParameter(i, value)) return false;
        if (Parameter* parameter = getParameter(i)) parameter->setFloat(value);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Saving

void GizmolVST::saveState() {
    // The steps run in order: record, editor values, program, chunk. Any failure returns at once,
    // so the keys of the later steps keep what an earlier save stored.
    AEffect record;
    if (!readEffectRecord(record)) return;

    // Values the plug-in's own editor set
    if ((record.flags & effFlagsHasEditor) && !takeParameterValuesFromPlugin()) return;

    // The program
    if (record.numPrograms > 0) {
        std::intptr_t program = 0;
        // The current program comes back through answer and is stored as decimal text.
        if (!callDispatcher(effGetProgram, 0, 0, nullptr, 0.0f, &program)) return;
        logLine("saving plug's program:" + formatInteger(program));
        Gizmol::setCustomData(programName, formatInteger(program));
    }

    // The chunk
    if (!(record.flags & effFlagsProgramChunks)) return;
    logLine("Saving chunks for " + namePrefix_);
    void* data = nullptr;
    std::intptr_t size = 0;
    // effGetChunk puts the plug-in's pointer into data and returns the byte count as the
    // dispatcher's answer.
    if (!callDispatcher(effGetChunk, 0, 0, &data, 0.0f, &size)) {
        logLine("save chunk crash,.,,");
        return;
    }
    // A null pointer or a negative size is saved as an empty chunk of 0 bytes.
    if (!data || size < 0) size = 0;
    // base64Encode takes an int length, so a larger chunk cannot be passed to it and is not saved
    // at all.
    if (size > INT_MAX) {
        logMessage(true, "gave a chunk too large to save");
        logLine("save chunk crash,.,,");
        return;
    }
    logLine("Gizmol is fetching chunk of size :" + formatInteger(size) + " from" + namePrefix_);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::string failure;
    // Reading the plug-in's memory may fault, so the copy runs guarded. With size 0 nothing is
    // read and the empty vector is encoded.
    if (size > 0 && !callPlugin([&] { std::memcpy(bytes.data(), data, bytes.size()); }, &failure)) {
        stateCallFailed_ = true;
        logMessage(true, ("gave a chunk that cannot be read: " + failure).c_str());
        logLine("save chunk crash,.,,");
        return;
    }
    logLine("Gizmol is encoding " + namePrefix_ + "'s chunk to base64 ");
    const auto started = std::chrono::steady_clock::now();
    std::string text;
    // The returned byte sum and the size are stored next to the text so that loadState can check
    // the decoded bytes against both.
    const std::int32_t sum = base64Encode(bytes.data(), static_cast<int>(size), text);
    logLine("Gizmol encoded chunks to base64 in " + formatFloat(secondsSince(started)) + " seconds");
    // All three chunk keys are written only here, after every step has succeeded, so they always
    // describe the same save.
    Gizmol::setCustomData(chunkName, text);
    Gizmol::setCustomData(chunkSumName, formatInteger(sum));
    Gizmol::setCustomData(chunkSizeName, formatInteger(size));
}

// ---------------------------------------------------------------------------
// Loading

void GizmolVST::loadState() {
    AEffect record;
    if (!readEffectRecord(record)) return;

    // The chunk
    if (record.flags & effFlagsProgramChunks) {
        logLine("Loading chunks for " + namePrefix_ + " by " + vendorText_);
        std::string text;
        if (!Gizmol::getCustomData(chunkName, text)) {
            logLine("VSTChunk member not found in file!!");
        } else {
            const auto started = std::chrono::steady_clock::now();
            // One byte more than the decode capacity, so the buffer is not empty even for empty
            // text.
            std::vector<std::uint8_t> decoded(base64DecodedCapacity(text) + 1);
            int count = 0;
            std::int32_t sum = 0;
            const Base64Error error = base64Decode(text, count, sum, decoded.data(), decoded.size());
            std::string sizeText;
            std::string sumText;
            std::optional<long long> savedSize;
            std::optional<long long> savedSum;
            // A missing key or a value outside the int range leaves the optional empty, and the
            // size or sum check below then rejects the chunk.
            if (Gizmol::getCustomData(chunkSizeName, sizeText)) savedSize = parseInteger(sizeText, INT_MIN, INT_MAX);
            if (Gizmol::getCustomData(chunkSumName, sumText)) savedSum = parseInteger(sumText, INT_MIN, INT_MAX);
            logLine("Gizmol decoded " + namePrefix_ + "'s chunks in " + formatFloat(secondsSince(started)) +
                    " seconds (estimate:" + formatUnsigned(decoded.size()) + " loaded chunks:" + formatInteger(count) +
                    " saved  chunks:" + (savedSize ? formatInteger(*savedSize) : std::string("?")) +
                    " loaded sum:" + formatInteger(sum) +
                    " saved  sum:" + (savedSum ? formatInteger(*savedSum) : std::string("?")) + ")");
            // The checks run in order: decode error, then size, then sum. The chunk is sent only
            // when all three pass; otherwise chunkBuffer_ keeps the last chunk sent.
            if (error != Base64Error::None) {
                logLine("load chunk crash,.,,");
            } else if (!savedSize || *savedSize != count) {
                logLine(namePrefix_ + " has different chunk size between save and load");
            } else if (!savedSum || *savedSum != sum) {
                logLine(namePrefix_ + " has a chunk checksum failure");
            } else {
                decoded.resize(static_cast<std::size_t>(count) + 1);  // never empty: the plug-in gets a valid pointer
                chunkBuffer_ = std::move(decoded);
                std::intptr_t result = 0;
                // The byte count goes in value and the retained buffer in ptr. A failure sets
                // stateCallFailed_, which keeps the saved keys below.
                if (callDispatcher(effSetChunk, 0, count, chunkBuffer_.data(), 0.0f, &result)) {
                    logLine("Have sent chunks to " + namePrefix_ + " with result:" + formatInteger(result));
                } else {
                    logLine("load chunk crash,.,,");
                }
            }
        }
    }

    // The program
    std::string programText;
    // The program is set after the chunk, so it applies on top of the restored chunk state.
    if (record.numPrograms > 0 && Gizmol::getCustomData(programName, programText)) {
        const std::optional<long long> program = parseInteger(programText, INT_MIN, INT_MAX);
        // For example, with numPrograms 8, "7" is sent, while "8", "-1" or text that does not
        // parse is only logged.
        if (!program || *program < 0 || *program >= record.numPrograms) {
            logMessage(false, ("has no program \"" + programText + "\"; its program stays as it is").c_str());
        } else {
            logLine("setting plug to program:" + formatInteger(*program));
            // The answer is not used; a failure still sets stateCallFailed_.
            callDispatcher(effSetProgram, 0, static_cast<std::intptr_t>(*program), nullptr, 0.0f);
        }
    }

    // The next write stores them afresh; a plug-in that failed keeps them for the next save.
    if (stateCallFailed_) return;
    // A chunk rejected for its size or sum does not set stateCallFailed_, so its keys are removed
    // here as well.
    for (const char* name : {programName, chunkName, chunkSumName, chunkSizeName}) removeCustomData(name);
}

}  // namespace sarnox
