// Processor features and the operating-system description written to the log at start-up.
#include "platform/SystemInfo.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sarnox {

// hasSse2, hasSse and hasMmx ask the compiler's processor-feature check only on x86 and x86-64;
// elsewhere they return false without asking.
bool hasSse2() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("sse2");
#else
    return false;
#endif
}

bool hasSse() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("sse");
#else
    return false;
#endif
}

bool hasMmx() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("mmx");
#else
    return false;
#endif
}

std::string osVersionText() {
    struct utsname names;
    if (::uname(&names) != 0) return "Unknown OS";
    std::string text = names.sysname;
    text += ' ';
    text += names.release;
    text += " (build ";
    text += names.version;
    text += ')';
    return text;
}

std::string osDescription() {
    struct utsname names;
    // Unlike osVersionText, a failed uname gives an empty string here, not "Unknown OS".
    if (::uname(&names) != 0) return {};
    return std::string(names.sysname) + ' ' + names.release + ' ' + names.machine;
}

double processorMHz() {
    std::FILE* info = std::fopen("/proc/cpuinfo", "r");
    if (!info) return 0.0;
    char line[512];
    double mhz = 0.0;
    // Only the first line starting with "cpu MHz" is used: the loop breaks after it even when it
    // holds no colon, which leaves 0.
    while (std::fgets(line, sizeof line, info)) {
        if (std::strncmp(line, "cpu MHz", 7) != 0) continue;
        const char* colon = std::strchr(line, ':');
        if (colon) {
            // /proc/cpuinfo always writes a decimal point; parse by hand so that
            // the locale's decimal separator does not matter.
            const char* p = colon + 1;
            while (*p == ' ' || *p == '\t') ++p;
            // Parsing " 2400.125" gives whole 2400, then adds 1×0.1, 2×0.01 and 5×0.001, reaching
            // 2400.125.
            double whole = 0.0;
            while (*p >= '0' && *p <= '9') whole = whole * 10.0 + (*p++ - '0');
            double scale = 0.1;
            if (*p == '.') {
                ++p;
                while (*p >= '0' && *p <= '9') {
                    whole += (*p++ - '0') * scale;
                    scale *= 0.1;
                }
            }
            // Parsing stops at the first character that is not a digit, so a value with no digits
            // gives 0.
            mhz = whole;
        }
        break;
    }
    std::fclose(info);
    return mhz;
}

}  // namespace sarnox
