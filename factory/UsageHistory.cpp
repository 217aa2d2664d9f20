// The use counts of module types in the configuration.
#include "factory/UsageHistory.h"

#include <climits>

#include "platform/AppConfig.h"

namespace sarnox {

namespace {

// The bytes that escape() copies unchanged and unescape() accepts bare. Every other byte, '%'
// included, is written as '%' and two hex digits.
bool keptAsIs(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// Only upper-case hex decodes, so an entry such as "%2f" is rejected rather than read.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // escape() writes upper case only
}

}  // namespace

// Each byte is mapped on its own, so "a/b" becomes "a%2Fb" ('/' is 0x2F, giving digits[2] then
// digits[15]). A multi-byte character becomes one %XX per byte.
std::string UsageHistory::escape(const std::string& typeId) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(typeId.size());
    for (char ch : typeId) {
        const auto c = static_cast<unsigned char>(ch);
        if (keptAsIs(c)) {
            out += ch;
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

bool UsageHistory::unescape(const std::string& entryName, std::string& typeId) {
    if (entryName.empty()) return false;
    std::string out;
    out.reserve(entryName.size());
    for (std::size_t i = 0; i < entryName.size(); ++i) {
        const char ch = entryName[i];
        if (ch != '%') {
            if (!keptAsIs(static_cast<unsigned char>(ch))) return false;
            out += ch;
            continue;
        }
        // A '%' needs two more characters after it, so a trailing "%" or "%2" fails the whole
        // name.
        if (i + 2 >= entryName.size()) return false;
        const int high = hexValue(entryName[i + 1]);
        const int low = hexValue(entryName[i + 2]);
        if (high < 0 || low < 0) return false;
        const auto c = static_cast<unsigned char>(high * 16 + low);
        if (keptAsIs(c)) return false;  // escape() never writes this: not one of ours
        out += static_cast<char>(c);
        i += 2;
    }
    // typeId is written only once the whole name has decoded.
    typeId = std::move(out);
    return true;
}

std::string UsageHistory::key(const std::string& typeId) { return std::string(group) + "/" + escape(typeId); }

long UsageHistory::count(const std::string& typeId) { return AppConfig::instance().readLong(key(typeId), 0); }

long UsageHistory::countUse(const std::string& typeId) {
    AppConfig& config = AppConfig::instance();
    const long used = config.readLong(key(typeId), 0);
    // A negative stored count starts over at 1 and LONG_MAX stays where it is instead of
    // overflowing; otherwise 41 becomes 42.
    const long next = used < 0 ? 1 : used == LONG_MAX ? used : used + 1;
    config.writeLong(key(typeId), next);
    return next;
}

std::vector<std::pair<std::string, long>> UsageHistory::all() {
    const AppConfig& config = AppConfig::instance();
    std::vector<std::pair<std::string, long>> counts;
    for (const std::string& name : config.entryNames(group)) {
        std::string typeId;
        if (!unescape(name, typeId)) continue;
        // Read with the raw entry name rather than key(typeId). Because unescape accepts only
        // names that escape() writes, both name the same entry.
        counts.emplace_back(typeId, config.readLong(std::string(group) + "/" + name, 0));
    }
    return counts;
}

// Removes the whole group, including entries that do not decode.
void UsageHistory::reset() { AppConfig::instance().deleteGroup(group); }

}  // namespace sarnox
