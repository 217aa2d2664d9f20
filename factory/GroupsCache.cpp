// Group-file headers as catalog entries, and catalog entries as palette records.
#include "factory/GroupsCache.h"

#include <limits>

#include "factory/GroupFolder.h"
#include "factory/XmlDom.h"
#include "factory/XmlParser.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {
namespace {

/// The leading decimal digits of a text as a number ("12abc" 12, "x" 0),
/// held at the largest 32-bit value.
unsigned leadingNumber(const std::string& text) {
    // Each step starts from at most the 32-bit maximum, so value * 10 + 9 always fits in 64 bits;
    // "4294967296" reaches the cap on its last digit.
    unsigned long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > std::numeric_limits<unsigned>::max()) return std::numeric_limits<unsigned>::max();
    }
    return static_cast<unsigned>(value);
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so text that the replacement itself contains is
    // never replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

/// The entry of a parsed group file stored at the path.
std::optional<CatalogEntry> groupEntryOf(const XmlDocument& document, const std::string& path) {
    // With no GizmolGroup element the file gives no entry, and rebuildGroupsCache leaves it out
    // without any message.
    const XmlElement* group = findElement(*document.root(), "GizmolGroup");
    if (!group) return std::nullopt;

    const std::string fileName = groupFileBaseName(path);
    std::string type = attributeOr(*group, "type");
    if (type.empty()) type = "com.sarnox.groups." + fileName;
    std::string name = attributeOr(*group, "displayName");
    if (name.empty()) name = fileName;
    unsigned major = 1;
    unsigned minor = 0;
    // "2.13b" gives 2 and 13, "3" gives 3.0, "x.y" gives 0.0, and a missing attribute keeps 1.0.
    if (const auto version = attributeValue(*group, "version")) {
        const size_t dot = version->find('.');
        major = leadingNumber(version->substr(0, dot));
        minor = dot == std::string::npos ? 0 : leadingNumber(version->substr(dot + 1));
    }
    return CatalogEntry(name, type, std::string(), std::string(), attributeOr(*group, "author"), path,
                        attributeOr(*group, "displayPath"), major, minor, 1, 0);
}

}  // namespace

std::optional<CatalogEntry> readGroupFileEntry(const std::string& path, const std::string& dtdFolder) {
    // Nothing is caught here; rebuildGroupsCache is where an XmlParseError is reported to the
    // user.
    return groupEntryOf(parseXmlFile(path, XmlParseOptions::layoutFile(dtdFolder)), path);
}

std::optional<CatalogEntry> readGroupTextEntry(const std::string& bytes, const std::string& path,
                                               const std::string& systemId, const std::string& dtdFolder) {
    return groupEntryOf(parseXmlText(bytes, systemId, XmlParseOptions::layoutFile(dtdFolder)), path);
}

std::vector<CatalogEntry> rebuildGroupsCache(const std::vector<std::string>& files, GroupParseMode mode,
                                             const std::string& dtdFolder) {
    const bool interactive = mode == GroupParseMode::Interactive;
    // Only the interactive mode shows progress and the count box; the quiet mode still shows the
    // error box for a file that does not parse.
    std::unique_ptr<ProgressReporter> progress;
    if (interactive) {
        progress = UserNotifier::current().beginProgress(tr("Updating groups cache"), std::string(),
                                                         static_cast<int>(files.size()), false);
    }

    std::vector<CatalogEntry> entries;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& path = files[i];
        // The index is passed before the file is read, so the bar shows how many files are done.
        if (progress) progress->update(static_cast<int>(i), tr("Processing : ") + path);
        try {
            // A failing file does not stop the others, and the entries keep the order of the
            // files.
            if (auto entry = readGroupFileEntry(path, dtdFolder)) entries.push_back(std::move(*entry));
        } catch (const XmlParseError& error) {
            UserNotifier::error(tr("Unable to parse group file"), tr("Unable to parse ") + path + "\n" + error.what());
        }
    }

    if (interactive) {
        // Resetting the reporter closes the progress dialog before the count box appears.
        progress.reset();
        const std::string count = std::to_string(entries.size());
        // The count is of entries, not of files, so files without a group are left out; the
        // translated text may put "%d" anywhere.
        UserNotifier::information(tr("Sarnox Gizmol"), replaceAll(tr("%d groups found"), "%d", count));
    }
    return entries;
}

CatalogRecord groupRecord(const CatalogEntry& entry) {
    CatalogRecord record;
    record.typeId = entry.typeId().empty() ? "group.unknown." + entry.name() : entry.typeId();
    record.displayName = entry.name();
    record.displayPath =
        entry.displayPath().empty() ? "Groups\t" + entry.name() : replaceAll(entry.displayPath(), "\\t", "\t");
    record.isGroup = true;
    return record;
}

}  // namespace sarnox
