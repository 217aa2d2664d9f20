// How often the user placed each module type: the "/History/<type id>" counts of the configuration.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sarnox {

/// The use counts of module types, kept under the configuration group
/// "/History", one long per type. A type id may hold any byte (plug-in and
/// device ids hold "/"), so it is escaped into the entry name: every byte
/// other than a letter, a digit, '.', '_' and '-' becomes '%' and two
/// upper-case hex digits. GUI thread.
class UsageHistory {
public:
    /// The configuration group of the counts.
    static constexpr const char* group = "/History";

    /// The entry name a type id is stored under.
    static std::string escape(const std::string& typeId);

    /// The type id of an entry name; false, typeId untouched, when the name
    /// is no escaped type id (a stray or hand-edited entry).
    static bool unescape(const std::string& entryName, std::string& typeId);

    /// "/History/" + escape(typeId).
    static std::string key(const std::string& typeId);

    /// The stored count of a type (0 when none).
    static long count(const std::string& typeId);

    /// Adds one to the type's count and answers the new count.
    static long countUse(const std::string& typeId);

    /// Every stored count with its type id, in the configuration's order;
    /// entries whose names do not decode are left out.
    static std::vector<std::pair<std::string, long>> all();

    /// Deletes every count.
    static void reset();
};

}  // namespace sarnox
