// VstBankFile: a bank of plug-in programs in the published "fxb" form, read, written and moved to and from a plug-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnox {

class GizmolVST;

/// A bank file as it reads and writes: either programs ('FxBk': a name and
/// parameter values each) or one opaque chunk of the plug-in's ('FBCh').
/// Every number in the file is big-endian; the header is 156 bytes, a program
/// record 56 bytes and 4 per value, a chunk bank 160 bytes and the chunk.
///
/// The editor window's Load and Save buttons call load and save with the path
/// the user chose; every refusal is shown as a box through UserNotifier.
class VstBankFile {
public:
    /// The header's size; a chunk bank's chunk starts 4 bytes after it.
    static constexpr std::size_t kHeaderBytes = 156;
    /// A program record without its values.
    static constexpr std::size_t kProgramHeaderBytes = 56;
    /// Room for a program name in a record, its terminating zero included.
    static constexpr std::size_t kProgramNameBytes = 28;

    /// What load or save did.
    enum class Transfer {
        Ignored,  ///< not a bank's extension (".fxb"), or no plug-in: nothing happened, nothing shown
        Refused,  ///< a box told the user why, or the plug-in failed in a call (reported as its failures are)
        Done,     ///< the bank went into the plug-in (the program choice is to be filled again) or to the file
    };

    struct Program {
        std::string name;           ///< at most 27 characters when written
        std::vector<float> values;  ///< parameter values, 0 to 1
    };

    /// True for a chunk bank ('FBCh'), false for a bank of programs ('FxBk').
    bool isChunk = false;
    /// The plug-in's unique id and version the bank was made with.
    std::int32_t pluginId = 0;
    std::int32_t pluginVersion = 0;
    /// The programs of a bank of programs.
    std::vector<Program> programs;
    /// The chunk of a chunk bank.
    std::vector<std::uint8_t> chunk;

    /// Reads a bank from a file's bytes; nothing when they are no bank: too
    /// short, a wrong magic, a version above 1, a negative count, or a program
    /// or chunk that would end past the last byte (every bound is computed in
    /// 64 bits before a byte is read). Bytes after the bank are ignored.
    /// Any thread; lock-free.
    static std::optional<VstBankFile> parse(const std::uint8_t* data, std::size_t size);

    /// The bank as file bytes (version 1, byte sizes and reserved bytes 0,
    /// each program with its own value count). Any thread; lock-free.
    std::string bytes() const;

    /// Largest bank file read, in bytes.
    static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 28;

    /// Reads and parses the file at path; nothing when it cannot be read, is
    /// not a regular file (a named pipe, a link to a device), is larger than
    /// kMaxFileBytes or is no bank. Nothing is shown. GUI thread; takes no lock.
    static std::optional<VstBankFile> readFile(const std::string& path);

    /// Writes the bank through a temporary file renamed over path, so a failed
    /// write leaves an old file as it was. Throws FileWriteError.
    /// GUI thread; takes no lock.
    void writeFile(const std::string& path) const;

    /// The three characters after the last "." of path (fewer at its end;
    /// empty without a "."), as the bank buttons compare them: case-sensitive.
    /// Any thread; lock-free.
    static std::string extensionOf(const std::string& path);

    /// The Load button: reads the bank at path into the module's plug-in.
    /// ".fxp" is refused ("not yet supported!", "fxp loader"); other
    /// extensions but ".fxb" are ignored. A bank that does not read, was made
    /// for another plug-in, or is a chunk bank for a plug-in without chunks is
    /// refused with its box. A bank of programs sets each program's name and
    /// values (as many programs and values as the plug-in has; values missing
    /// in a record are 0) and returns the plug-in to the program it was on; a
    /// chunk bank is handed over whole. On Done the caller fills its program
    /// choice again from the plug-in. GUI thread; takes no lock.
    static Transfer load(GizmolVST& module, const std::string& path);

    /// The Save button: writes the module's plug-in to a bank at path: its
    /// chunk for a plug-in that keeps its state in chunks, else every program
    /// with its name and values (clamped to 0..1), the plug-in left on its
    /// program. Extensions as for load; an empty chunk gives "Bank saver
    /// could not allocate memory!", a failed write "Bank could not be saved!"
    /// (both titled "fxb save error"). GUI thread; takes no lock.
    static Transfer save(GizmolVST& module, const std::string& path);
};

}  // namespace sarnox
