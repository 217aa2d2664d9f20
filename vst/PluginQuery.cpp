// Looking at one plug-in library: in this process (the query program) or in a child query program with a time limit.
//
// Implementation notes: the query program shares its process with an unknown
// library, which may print on standard output, start helper processes that
// keep every inherited descriptor open, or never return. The answer therefore
// travels on a descriptor of its own, leads with its length (so the end of
// the pipe is never waited for), and the program runs in a process group of
// its own that is killed whole once the answer is in or the time is up.
#include "vst/PluginQuery.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "platform/VstAbi.h"
#include "vst/GizmolVST.h"
#include "vst/HostCallback.h"
#include "vst/PluginCall.h"

namespace sarnox {

namespace {

constexpr const char* kHeader = "GIZMOL-QUERY 1\n";

std::string bufferText(const char* buffer, std::size_t size) {
    return std::string(buffer, strnlen(buffer, size));
}

const char* kindName(PluginQueryResult::Kind kind) {
    switch (kind) {
    case PluginQueryResult::Kind::Plugin: return "plugin";
    case PluginQueryResult::Kind::Failure: return "failure";
    default: return "none";
    }
}

}  // namespace

PluginQueryResult queryLibraryHere(const std::string& path) {
    PluginQueryResult result;
    resetShellGlobals();
    DynamicLibrary library;
    if (!library.open(path)) return result;
    void* entrySymbol = library.symbol("VSTPluginMain");
    if (!entrySymbol) entrySymbol = library.symbol("main");
    if (!entrySymbol) return result;
    auto entry = reinterpret_cast<VstEntryProc>(entrySymbol);

    AEffect* effect = nullptr;
    std::intptr_t identity = 0;
    std::string failure;
    const bool called = callPlugin(
        [&] {
            effect = entry(hostCallback);
            if (effect && effect->magic == kEffectMagic)
                identity = effect->dispatcher(effect, effIdentify, 0, 0, nullptr, 0.0f);
        },
        &failure);
    if (!called) {
        library.abandon();
        result.kind = PluginQueryResult::Kind::Failure;
        result.failure = failure;
        return result;
    }
    if (!effect || effect->magic != kEffectMagic || (identity != kEffectIdentifyAnswer && identity != 0)) return result;

    char effectName[512] = {0};
    char product[512] = {0};
    char vendor[512] = {0};
    bool canDo[4] = {false, false, false, false};
    const bool answered = callPlugin([&] {
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        const char* texts[4] = {"receiveVstMidiEvent", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstTimeInfo"};
        for (int i = 0; i < 4; ++i)
            canDo[i] = effect->dispatcher(effect, effCanDo, 0, 0, const_cast<char*>(texts[i]), 0.0f) > 0;
        // Plug-ins write past 64 bytes often enough: the buffers are larger than the ABI asks.
        effect->dispatcher(effect, effGetEffectName, 0, 0, effectName, 0.0f);
        effect->dispatcher(effect, effGetProductString, 0, 0, product, 0.0f);
        effect->dispatcher(effect, effGetVendorString, 0, 0, vendor, 0.0f);
    });
    if (!answered) {
        library.abandon();
        result.kind = PluginQueryResult::Kind::Failure;
        result.failure = "caused an error while trying to access its infos ";
        return result;
    }
    result.kind = PluginQueryResult::Kind::Plugin;
    result.effectName = bufferText(effectName, sizeof effectName);
    result.productName = bufferText(product, sizeof product);
    result.vendor = bufferText(vendor, sizeof vendor);
    result.uniqueId = GizmolVST::idText(effect->uniqueID);
    result.isSynth = (effect->flags & effFlagsIsSynth) != 0;
    const bool canReplace = (effect->flags & effFlagsCanReplacing) != 0;
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "%d,%d,%d,%d,%d,%d,%d,%d,%d", effect->numParams, effect->numInputs,
                  effect->numOutputs, result.isSynth ? 1 : 0, canDo[0] ? 1 : 0, canDo[1] ? 1 : 0, canDo[2] ? 1 : 0,
                  canDo[3] ? 1 : 0, canReplace ? 1 : 0);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(effect->uniqueID));
    result.logRow = std::string(",") + hex + "," + result.uniqueId + "," + result.vendor + "," + result.effectName +
                    "," + result.productName + "," + numbers;
    effect->user = nullptr;

    const bool closed = callPlugin([&] {
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        library.close();
    });
    if (!closed) {
        library.abandon();
        result = PluginQueryResult();
        result.kind = PluginQueryResult::Kind::Failure;
        result.failure = "caused an error while unloading ";
    }
    return result;
}

std::string formatQueryResult(const PluginQueryResult& result) {
    std::string text = kHeader;
    auto field = [&text](const char* name, const std::string& value) {
        text += name;
        text += ' ';
        text += std::to_string(value.size());
        text += '\n';
        text += value;
        text += '\n';
    };
    field("kind", kindName(result.kind));
    field("uniqueId", result.uniqueId);
    field("effectName", result.effectName);
    field("productName", result.productName);
    field("vendor", result.vendor);
    field("isSynth", result.isSynth ? "1" : "0");
    field("logRow", result.logRow);
    field("failure", result.failure);
    return text;
}

bool parseQueryResult(const std::string& text, PluginQueryResult* out) {
    const std::string header = kHeader;
    if (text.compare(0, header.size(), header) != 0) return false;
    std::size_t at = header.size();
    const char* names[] = {"kind", "uniqueId", "effectName", "productName", "vendor", "isSynth", "logRow", "failure"};
    std::string values[8];
    for (int i = 0; i < 8; ++i) {
        const std::string name = names[i];
        if (text.compare(at, name.size() + 1, name + " ") != 0) return false;
        at += name.size() + 1;
        const std::size_t lineEnd = text.find('\n', at);
        if (lineEnd == std::string::npos || lineEnd == at || lineEnd - at > 9) return false;
        std::size_t length = 0;
        for (std::size_t k = at; k < lineEnd; ++k) {
            if (text[k] < '0' || text[k] > '9') return false;
            length = length * 10 + static_cast<std::size_t>(text[k] - '0');
        }
        at = lineEnd + 1;
        if (length > text.size() - at || text.size() - at - length < 1 || text[at + length] != '\n') return false;
        values[i] = text.substr(at, length);
        at += length + 1;
    }
    if (at != text.size()) return false;
    PluginQueryResult result;
    if (values[0] == "plugin")
        result.kind = PluginQueryResult::Kind::Plugin;
    else if (values[0] == "failure")
        result.kind = PluginQueryResult::Kind::Failure;
    else if (values[0] == "none")
        result.kind = PluginQueryResult::Kind::NotPlugin;
    else
        return false;
    if (values[5] != "0" && values[5] != "1") return false;
    if (result.kind == PluginQueryResult::Kind::Plugin && values[1].size() != 4) return false;
    result.uniqueId = values[1];
    result.effectName = values[2];
    result.productName = values[3];
    result.vendor = values[4];
    result.isSynth = values[5] == "1";
    result.logRow = values[6];
    result.failure = values[7];
    *out = result;
    return true;
}

namespace {

PluginQueryResult failed(const std::string& text) {
    PluginQueryResult result;
    result.kind = PluginQueryResult::Kind::Failure;
    result.failure = text;
    return result;
}

}  // namespace

std::string frameQueryAnswer(const std::string& text) { return std::to_string(text.size()) + "\n" + text; }

QueryAnswerState takeQueryAnswer(const std::string& received, std::string* answer) {
    const std::size_t lineEnd = received.find('\n');
    if (lineEnd == std::string::npos) return received.size() > 9 ? QueryAnswerState::Broken : QueryAnswerState::Partial;
    if (lineEnd == 0 || lineEnd > 9) return QueryAnswerState::Broken;
    std::size_t length = 0;
    for (std::size_t k = 0; k < lineEnd; ++k) {
        if (received[k] < '0' || received[k] > '9') return QueryAnswerState::Broken;
        length = length * 10 + static_cast<std::size_t>(received[k] - '0');
    }
    if (length > kMaxAnswerBytes) return QueryAnswerState::Broken;
    if (received.size() - lineEnd - 1 < length) return QueryAnswerState::Partial;
    *answer = received.substr(lineEnd + 1, length);
    return QueryAnswerState::Complete;
}

namespace {

/// True once the child has ended; it stays a zombie (its id, which names its
/// process group, is not reused) until reaped.
bool childEnded(pid_t child) {
    siginfo_t info{};
    info.si_pid = 0;
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
    return info.si_pid == child;
}

}  // namespace

PluginQueryResult runQueryProgram(const std::string& program, const std::string& path, int timeoutMs) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return failed("could not start the plug-in query");
    // Everything the child needs is prepared before fork: it only calls async-signal-safe functions.
    const std::string answerFd = std::to_string(kQueryAnswerFd);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                               const_cast<char*>(answerFd.c_str()), nullptr};
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return failed("could not start the plug-in query");
    }
    if (child == 0) {
        // A process group of its own: whatever the plug-in starts ends with it.
        setpgid(0, 0);
        // The answer travels on a descriptor of its own; what the plug-in
        // prints on standard output or error goes nowhere.
        if (fds[1] == kQueryAnswerFd) {
            fcntl(fds[1], F_SETFD, 0);
        } else {
            dup2(fds[1], kQueryAnswerFd);
        }
        int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    setpgid(child, child);  // again here: whichever runs first, the group exists before the plug-in loads
    close(fds[1]);

    // Read until the answer is complete (its length leads it), the child has
    // ended and left nothing more, or the time is up. A helper the plug-in
    // started may hold the pipe open: the end of the pipe is not waited for.
    std::string received;
    std::string answer;
    QueryAnswerState state = QueryAnswerState::Partial;
    bool timedOut = false;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (state == QueryAnswerState::Partial) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, 50)));
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0) {
            char buffer[4096];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
            state = takeQueryAnswer(received, &answer);
            continue;
        }
        // Nothing to read: once the child has ended, nothing more will come from it
        if (ended) break;
        ended = childEnded(child);
    }
    close(fds[0]);

    // The child has had its time to leave after answering; then its whole group goes
    while (!timedOut && !childEnded(child)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut = state != QueryAnswerState::Complete;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) return failed("did not answer within " + std::to_string(timeoutMs / 1000) + " seconds");
    const bool exitedPlainly = WIFEXITED(status);
    if (state == QueryAnswerState::Complete) {
        PluginQueryResult result;
        if (parseQueryResult(answer, &result)) return result;
    }
    if (WIFSIGNALED(status))
        return failed(std::string("stopped by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                      strsignal(WTERMSIG(status)) + ")");
    if (exitedPlainly && WEXITSTATUS(status) == 127 && received.empty())
        return failed("could not start the plug-in query " + program);
    if (exitedPlainly && WEXITSTATUS(status) != 0)
        return failed("exited with status " + std::to_string(WEXITSTATUS(status)));
    return failed("gave no readable answer");
}

std::string defaultQueryProgram() {
    if (const char* named = std::getenv("GIZMOL_PLUGIN_QUERY"); named && *named) return named;
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "gizmol_plugin_query";
    std::string exe(self, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/gizmol_plugin_query";
}

}  // namespace sarnox
