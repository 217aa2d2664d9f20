// VstBankFile: reading and writing "fxb" banks, and moving them between a file and a plug-in.
//
// Implementation notes: a bank file is outside input. Counts are signed in
// the file and refused below 0; every record's end is computed in 64 bits and
// compared with the file's size before a byte of it is read, so no count can
// make the reader step past the end or allocate more than the file holds. A
// bank loads into a plug-in only as many programs and values as the plug-in
// states it has. The plug-in's chunk pointer and size are checked and its
// bytes copied inside the guard; a chunk handed to the plug-in lives until
// effSetChunk has returned.

#include "vst/VstBankFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/AtomicFileWriter.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"
#include "platform/UserNotifier.h"
#include "platform/VstAbi.h"
#include "vst/GizmolVST.h"
#include "vst/PluginCall.h"

namespace sarnox {

namespace {

const std::int32_t chunkMagic = fourCharCode('C', 'c', 'n', 'K');
const std::int32_t bankMagic = fourCharCode('F', 'x', 'B', 'k');
const std::int32_t chunkBankMagic = fourCharCode('F', 'B', 'C', 'h');
const std::int32_t programMagic = fourCharCode('F', 'x', 'C', 'k');

const char* const loadErrorTitle = "fxb load error";
const char* const saveErrorTitle = "fxb save error";

// Big-endian: the bytes 00 00 01 02 give 258.
std::uint32_t readUnsigned(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// The same bits taken as signed, so FF FF FF FF reads as -1, which every count check below
// refuses.
std::int32_t readInt(const std::uint8_t* p) { return static_cast<std::int32_t>(readUnsigned(p)); }

// memcpy moves the bits without breaking aliasing rules. A NaN or an infinity comes through as
// stored.
float readFloat(const std::uint8_t* p) {
    const std::uint32_t bits = readUnsigned(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// High byte first, the mirror of readUnsigned, so writing a value and reading it back gives the
// same number.
void appendUnsigned(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value >> 24));
    out.push_back(static_cast<char>(value >> 16));
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}

void appendInt(std::string& out, std::int32_t value) { appendUnsigned(out, static_cast<std::uint32_t>(value)); }

void appendFloat(std::string& out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendUnsigned(out, bits);
}

// The common start of the header and of a program record: magic, byte size (0), kind, version 1, id, version.
void appendRecordStart(std::string& out, std::int32_t kind, std::int32_t pluginId, std::int32_t pluginVersion) {
    // Six fields of 4 bytes each, 24 bytes in all. For the header, the count at 24 and 128
    // reserved bytes follow, making 156. For a program record, the count and a 28-byte name
    // follow, making 56.
    appendInt(out, chunkMagic);
    appendInt(out, 0);
    appendInt(out, kind);
    appendInt(out, 1);
    appendInt(out, pluginId);
    appendInt(out, pluginVersion);
}

// A value as a bank holds it: 0 to 1, and 0 for a value that is no number.
float clampedValue(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

// The refusals of a ".fxp" path and of paths that are no bank; true when the caller goes on.
bool isBankPath(const std::string& path, VstBankFile::Transfer& result) {
    // The comparison is case-sensitive, so ".FXB" or ".FXP" counts as no bank and is ignored
    // without a box.
    const std::string extension = VstBankFile::extensionOf(path);
    if (extension == "fxp") {
        UserNotifier::error("fxp loader", "not yet supported!");
        result = VstBankFile::Transfer::Refused;
        return false;
    }
    // For ".fxb" the caller goes on and sets its own result, so Ignored here only matters for
    // other extensions.
    result = VstBankFile::Transfer::Ignored;
    return extension == "fxb";
}

}  // namespace

// ---------------------------------------------------------------------------
// The file form

std::optional<VstBankFile> VstBankFile::parse(const std::uint8_t* data, std::size_t size) {
    if (!data || size < kHeaderBytes) return std::nullopt;
    // Offset 12 holds the format version. The signed comparison lets anything up to 1 through.
    if (readInt(data) != chunkMagic || readInt(data + 12) > 1) return std::nullopt;
    VstBankFile bank;
    const std::int32_t kind = readInt(data + 8);
    bank.pluginId = readInt(data + 16);
    bank.pluginVersion = readInt(data + 20);
    const std::uint64_t fileSize = size;

    if (kind == chunkBankMagic) {
        // The chunk's 4-byte size at offset 156 must be present before it is read.
        if (fileSize < kHeaderBytes + 4) return std::nullopt;
        const std::int32_t chunkSize = readInt(data + kHeaderBytes);
        if (chunkSize < 0) return std::nullopt;
        const std::uint64_t start = kHeaderBytes + 4;
        // The sum is taken in 64 bits, so even a size of INT_MAX cannot wrap. A 200-byte file
        // stating a 50-byte chunk ends at 160 + 50 = 210 and is refused.
        if (start + static_cast<std::uint64_t>(chunkSize) > fileSize) return std::nullopt;
        bank.isChunk = true;
        bank.chunk.assign(data + start, data + start + chunkSize);
        return bank;
    }
    if (kind != bankMagic) return std::nullopt;

    // The program count sits at offset 24, the same place bytes() writes it.
    const std::int32_t programCount = readInt(data + 24);
    if (programCount < 0) return std::nullopt;
    std::uint64_t offset = kHeaderBytes;
    for (std::int32_t i = 0; i < programCount; ++i) {
        // The record's fixed part must fit before its magic, kind or count is read.
        if (offset + kProgramHeaderBytes > fileSize) return std::nullopt;
        const std::uint8_t* record = data + offset;
        if (readInt(record) != chunkMagic || readInt(record + 8) != programMagic) return std::nullopt;
        const std::int32_t valueCount = readInt(record + 24);
        if (valueCount < 0) return std::nullopt;
        // For the first record at offset 156 with 3 values, end is 156 + 56 + 12 = 224. The next
        // record starts there.
        const std::uint64_t end = offset + kProgramHeaderBytes + 4 * static_cast<std::uint64_t>(valueCount);
        if (end > fileSize) return std::nullopt;
        Program program;
        const char* name = reinterpret_cast<const char*>(record + 28);
        // The name field holds 28 bytes, and strnlen stops at 28, so a name without a zero keeps
        // all 28 characters.
        program.name.assign(name, strnlen(name, kProgramNameBytes));
        // end has already been checked against the file's size, so this reservation is never
        // larger than a quarter of the file.
        program.values.reserve(static_cast<std::size_t>(valueCount));
        for (std::int32_t j = 0; j < valueCount; ++j)
            program.values.push_back(readFloat(record + kProgramHeaderBytes + 4 * static_cast<std::size_t>(j)));
        bank.programs.push_back(std::move(program));
        offset = end;
    }
    return bank;
}

std::string VstBankFile::bytes() const {
    std::string out;
    // A chunk bank writes a count of 1 where a bank of programs writes its number of programs.
    appendRecordStart(out, isChunk ? chunkBankMagic : bankMagic, pluginId, pluginVersion);
    appendInt(out, isChunk ? 1 : static_cast<std::int32_t>(programs.size()));
    // 128 reserved zero bytes bring the header to 156, so a chunk bank's size field lands at
    // offset 156, as parse expects.
    out.append(128, '\0');
    if (isChunk) {
        // The size is written as a signed 32-bit value. save only accepts chunks up to INT_MAX
        // minus the 160 bytes in front of them.
        appendInt(out, static_cast<std::int32_t>(chunk.size()));
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
        return out;
    }
    for (const Program& program : programs) {
        appendRecordStart(out, programMagic, pluginId, pluginVersion);
        appendInt(out, static_cast<std::int32_t>(program.values.size()));
        // At most 27 characters are copied, so the written field always keeps a terminating zero.
        char name[kProgramNameBytes] = {};
        std::memcpy(name, program.name.data(), std::min(program.name.size(), kProgramNameBytes - 1));
        out.append(name, sizeof name);
        for (float value : program.values) appendFloat(out, value);
    }
    return out;
}

std::optional<VstBankFile> VstBankFile::readFile(const std::string& path) {
    // Only a regular file: a named pipe would stall the GUI thread, /dev/zero feed it without end.
    std::string content;
    if (readRegularFile(path, content, kMaxFileBytes) != FileReadRefusal::None) return std::nullopt;
    return parse(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
}

// bytes() builds the whole file first. A FileWriteError from the writer reaches the caller; save
// catches it.
void VstBankFile::writeFile(const std::string& path) const { AtomicFileWriter::writeFile(path, bytes()); }

std::string VstBankFile::extensionOf(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    // At most three characters after the last dot. "song.fxbackup" gives "fxb" and is treated as a
    // bank. "a.x/file" gives "x/f", and a path ending in "." gives an empty string.
    return dot == std::string::npos ? std::string() : path.substr(dot + 1, 3);
}

// ---------------------------------------------------------------------------
// Into and out of a plug-in

VstBankFile::Transfer VstBankFile::load(GizmolVST& module, const std::string& path) {
    Transfer result;
    if (!isBankPath(path, result)) return result;
    std::optional<VstBankFile> bank = readFile(path);
    if (!bank) {
        UserNotifier::error(loadErrorTitle, "Bank could not be loaded!");
        return Transfer::Refused;
    }
    AEffect record;
    // Without a readable effect record there is no plug-in to talk to, so nothing is shown.
    if (!module.readEffectRecord(record)) return Transfer::Ignored;
    if (bank->pluginId != record.uniqueID) {
        UserNotifier::error(loadErrorTitle, "This bank is not made for this plugin!");
        return Transfer::Refused;
    }

    if (bank->isChunk) {
        if (!(record.flags & effFlagsProgramChunks)) {
            UserNotifier::error(loadErrorTitle, "The plugin can't handle that type of chunk banks!");
            return Transfer::Refused;
        }
        // One byte more, so that even an empty chunk has an address.
        std::vector<std::uint8_t> chunk = std::move(bank->chunk);
        const auto size = static_cast<std::intptr_t>(chunk.size());
        chunk.push_back(0);
        // A false from the dispatcher ends the load as Refused without a box here.
        if (!module.callDispatcher(effSetChunk, 0, size, chunk.data(), 0.0f)) return Transfer::Refused;
        module.takeParameterValuesFromPlugin();
        return Transfer::Done;
    }

    // A bank of programs: as many programs and values as the plug-in has.
    std::intptr_t current = 0;
    // The plug-in's current program is remembered so it can be restored after every program has
    // been overwritten.
    if (!module.callDispatcher(effGetProgram, 0, 0, nullptr, 0.0f, &current)) return Transfer::Refused;
    // Only the first program's value count is used for all of them. A bank of 3 programs with 10
    // values each, loaded into a plug-in with 2 programs and 8 parameters, writes 2 programs with
    // 8 values each.
    const std::size_t valueCount = bank->programs.empty() ? 0 : bank->programs[0].values.size();
    const std::size_t programs = std::min(bank->programs.size(), static_cast<std::size_t>(std::max(0, record.numPrograms)));
    const std::size_t values = std::min(valueCount, static_cast<std::size_t>(std::max(0, record.numParams)));
    for (std::size_t i = 0; i < programs; ++i) {
        const Program& program = bank->programs[i];
        // One byte more than a record's name field, and parse keeps a name to at most 28
        // characters, so the buffer always ends in a zero.
        char name[kProgramNameBytes + 1] = {};
        std::memcpy(name, program.name.data(), std::min(program.name.size(), kProgramNameBytes));
        // Each program is selected first, so the name and the parameter values that follow land in
        // that program.
        if (!module.callDispatcher(effSetProgram, 0, static_cast<std::intptr_t>(i), nullptr, 0.0f) ||
            !module.callDispatcher(effSetProgramName, 0, 0, name, 0.0f))
            return Transfer::Refused;
        for (std::size_t j = 0; j < values; ++j) {
            // A record shorter than the first program's count gets 0 for its missing values.
            const float value = j < program.values.size() ? program.values[j] : 0.0f;
            if (!module.callSetParameter(static_cast<std::int32_t>(j), value)) return Transfer::Refused;
        }
    }
    // Returns the plug-in to the program it was on before the load.
    if (!module.callDispatcher(effSetProgram, 0, current, nullptr, 0.0f)) return Transfer::Refused;
    module.takeParameterValuesFromPlugin();
    return Transfer::Done;
}

VstBankFile::Transfer VstBankFile::save(GizmolVST& module, const std::string& path) {
    Transfer result;
    if (!isBankPath(path, result)) return result;
    AEffect record;
    if (!module.readEffectRecord(record)) return Transfer::Ignored;

    VstBankFile bank;
    bank.pluginId = record.uniqueID;
    bank.pluginVersion = record.version;
    try {
        if (record.flags & effFlagsProgramChunks) {
            bank.isChunk = true;
            void* data = nullptr;
            std::intptr_t size = 0;
            // effGetChunk hands the chunk's address back through data and its length as the call's
            // result in size.
            if (!module.callDispatcher(effGetChunk, 0, 0, &data, 0.0f, &size)) {
                UserNotifier::error(saveErrorTitle, "Bank could not be saved!");
                return Transfer::Refused;
            }
            // The file's count is 32-bit and signed.
            if (data && size > 0 && size <= INT_MAX - static_cast<std::intptr_t>(kHeaderBytes + 4)) {
                bank.chunk.resize(static_cast<std::size_t>(size));
                std::string failure;
                // The plug-in's pointer is read only inside callPlugin's guard. A fault while
                // copying becomes a logged failure text instead of taking down the program.
                if (!callPlugin([&] { std::memcpy(bank.chunk.data(), data, bank.chunk.size()); }, &failure)) {
                    logLine("VST: " + module.getNamePrefix() + " gave a bank chunk that cannot be read: " + failure);
                    UserNotifier::error(saveErrorTitle, "Bank could not be saved!");
                    return Transfer::Refused;
                }
            }
            if (bank.chunk.empty()) {
                UserNotifier::error(saveErrorTitle, "Bank saver could not allocate memory!");
                return Transfer::Refused;
            }
        } else {
            // Negative counts from the plug-in are taken as 0.
            const std::int64_t programs = std::max(0, record.numPrograms);
            const std::int64_t values = std::max(0, record.numParams);
            // The file's sizes are 32-bit.
            if (static_cast<std::int64_t>(kHeaderBytes) +
                    programs * (static_cast<std::int64_t>(kProgramHeaderBytes) + 4 * values) > INT_MAX) {
                UserNotifier::error(saveErrorTitle, "Bank saver could not allocate memory!");
                return Transfer::Refused;
            }
            std::intptr_t current = 0;
            // ok chains through every call, and each loop stops at the first failing plug-in call.
            bool ok = module.callDispatcher(effGetProgram, 0, 0, nullptr, 0.0f, &current);
            for (std::int64_t i = 0; ok && i < programs; ++i) {
                Program program;
                // The buffer is larger than a record's name, leaving room for a plug-in that
                // writes more. The next line forces a terminating zero, and then the name is cut
                // to 27 characters.
                char name[256] = {};
                ok = module.callDispatcher(effSetProgram, 0, static_cast<std::intptr_t>(i), nullptr, 0.0f) &&
                     module.callDispatcher(effGetProgramName, 0, 0, name, 0.0f);
                name[sizeof name - 1] = 0;
                program.name.assign(name, strnlen(name, kProgramNameBytes - 1));
                program.values.resize(static_cast<std::size_t>(values));
                for (std::int64_t j = 0; ok && j < values; ++j) {
                    float value = 0.0f;
                    ok = module.callGetParameter(static_cast<std::int32_t>(j), value);
                    // value starts at 0, so a failed read also stores 0 before the loop stops.
                    program.values[static_cast<std::size_t>(j)] = clampedValue(value);
                }
                bank.programs.push_back(std::move(program));
            }
            if (!ok || !module.callDispatcher(effSetProgram, 0, current, nullptr, 0.0f)) {
                UserNotifier::error(saveErrorTitle, "Bank could not be saved!");
                return Transfer::Refused;
            }
        }
        // bad_alloc from the vectors and FileWriteError from writing both end in the handlers
        // below with their boxes.
        bank.writeFile(path);
    } catch (const FileWriteError& failure) {
        logLine(failure.what());
        UserNotifier::error(saveErrorTitle, "Bank could not be saved!");
        return Transfer::Refused;
    } catch (const std::bad_alloc&) {
        UserNotifier::error(saveErrorTitle, "Bank saver could not allocate memory!");
        return Transfer::Refused;
    }
    return Transfer::Done;
}

}  // namespace sarnox
