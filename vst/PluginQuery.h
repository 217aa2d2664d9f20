// Looking at one plug-in library: in this process (the query program) or in a child query program with a time limit.
#pragma once

#include <cstddef>
#include <string>

namespace sarnox {

/// What looking at one library found.
struct PluginQueryResult {
    enum class Kind {
        NotPlugin,  ///< no library, no entry point, null effect, wrong magic or identify answer
        Plugin,     ///< a VST 2 effect; the fields below hold its answers
        Failure,    ///< the library faulted, threw, exited, hung or gave no readable answer
    };
    Kind kind = Kind::NotPlugin;
    std::string uniqueId;     ///< four characters (unprintable bytes as "_")
    std::string effectName;   ///< effGetEffectName
    std::string productName;  ///< effGetProductString
    std::string vendor;       ///< effGetVendorString
    bool isSynth = false;
    /// The query log row, starting with "," (id in hexadecimal, id text,
    /// vendor, names, counts and the six yes/no answers).
    std::string logRow;
    /// Kind::Failure: the failure's text, without the path.
    std::string failure;
};

/// Loads the library at path in this process and asks it for its identity
/// and names; every plug-in call runs guarded. Used by the query program
/// only: the program itself never loads an unknown library while scanning.
/// Any thread; takes no lock.
PluginQueryResult queryLibraryHere(const std::string& path);

/// The result as the query program prints it: "GIZMOL-QUERY 1" then one
/// "<name> <length>" line per field followed by that many bytes and a line
/// break, so that names holding line breaks travel intact.
std::string formatQueryResult(const PluginQueryResult& result);

/// Reads what formatQueryResult wrote (outside input: anything else, a
/// missing field or a length past the end, answers false).
bool parseQueryResult(const std::string& text, PluginQueryResult* result);

/// The descriptor the query program writes its answer on (the third argument
/// it is given), apart from the standard output the plug-in shares.
constexpr int kQueryAnswerFd = 3;
/// Largest answer the scan accepts, in bytes.
constexpr std::size_t kMaxAnswerBytes = 1u << 20;

/// An answer as the query program sends it: its length in decimal, a line
/// break, then formatQueryResult's text.
std::string frameQueryAnswer(const std::string& text);

/// Where reading an answer stands.
enum class QueryAnswerState { Partial, Complete, Broken };
/// Looks at what arrived so far (outside input): Complete with the answer's
/// text once all of it is there (bytes after it are ignored), Broken for a
/// length line that is no number or a length above kMaxAnswerBytes.
QueryAnswerState takeQueryAnswer(const std::string& received, std::string* answer);

/// Runs the query program on path with a time limit, in a process group of
/// its own, its standard output and error going nowhere. A fault, a signal,
/// a non-zero exit, a time-out or an unreadable answer becomes Kind::Failure
/// with its text. Once the answer is in (or the time is up) the program's
/// whole group is killed, helpers the plug-in started included, and the
/// program is reaped. GUI thread; blocks up to timeoutMs.
PluginQueryResult runQueryProgram(const std::string& program, const std::string& path, int timeoutMs);

/// The query program next to the running executable ("gizmol_plugin_query"),
/// unless "GIZMOL_PLUGIN_QUERY" in the environment names another.
std::string defaultQueryProgram();

}  // namespace sarnox
