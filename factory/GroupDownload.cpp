// Group files downloaded into the groups folder: a safe name, a checked body, a save that replaces no other group.
//
// Implementation notes: the groups folder holds the user's own files, and links
// to files elsewhere. A download is checked whole before anything is written,
// and written to a hidden file of the folder that is then given its name: a new
// group with a rename that refuses to replace (or a hard link where the file
// system cannot rename so), an upgrade with a rename over the upgraded group's
// own file. Neither ever opens a name that may be a link, so no write leaves
// the folder through one.
#include "factory/GroupDownload.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "factory/Factory.h"
#include "factory/GroupFactory.h"
#include "factory/GroupFolder.h"
#include "factory/GroupsCache.h"
#include "factory/XmlDom.h"
#include "factory/XmlParser.h"
#include "platform/Translation.h"

namespace sarnox {
namespace {

/// The scheme of an address ("http" for "http://host/"), in lower case;
/// empty when the address has none.
std::string schemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return std::string();
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        const bool letter = std::isalpha(c) != 0;
        if (!letter && (i == 0 || !(std::isdigit(c) || c == '+' || c == '-' || c == '.'))) return std::string();
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

/// True when a factory other than the library offers the type id.
bool offeredByAnotherFactory(GroupFactory& library, const std::string& typeId) {
    const Factory* factory = library.attachedFactory();
    if (!factory) return false;
    const GizmolFactory* own = &library;
    for (const CatalogRecord& record : factory->allRecords()) {
        if (record.typeId == typeId && factory->ownerOf(record) != own) return true;
    }
    return false;
}

/// How many names "<name>.ggrp", "<name>-2.ggrp", ... a new group tries.
constexpr int maxNameAttempts = 100;

std::string errnoText(int errorNumber) {
    char buffer[256];
    return ::strerror_r(errorNumber, buffer, sizeof buffer);
}

std::string folderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

/// The file name numbered: "Drums.ggrp" as 1, "Drums-2.ggrp" as 2, ...
std::string numberedGroupFileName(const std::string& name, int number) {
    if (number == 1) return name;
    const size_t extension = name.size() - 5;  // ".ggrp" in any case
    return name.substr(0, extension) + "-" + std::to_string(number) + name.substr(extension);
}

std::string typeMismatch(const std::string& read, const std::string& expected) {
    return tr("The downloaded group has the type") + " \"" + read + "\" " + tr("instead of") + " \"" + expected + "\"";
}

std::string typeTaken(const std::string& typeId) {
    return tr("Another module already has the type") + " \"" + typeId + "\"";
}

/// The entry of the downloaded bytes as a group file at the path. Throws
/// GroupDownloadError when they are no group file.
CatalogEntry downloadedGroupEntry(const std::string& bytes, const std::string& path, const std::string& url,
                                  const std::string& dtdFolder) {
    std::optional<CatalogEntry> read;
    try {
        read = readGroupTextEntry(bytes, path, url, dtdFolder);
    } catch (const XmlParseError& error) {
        throw GroupDownloadError(tr("The document is not a group file") + "\n" + error.what());
    }
    if (!read) throw GroupDownloadError(tr("The document holds no group"));
    return *read;
}

/// Throws GroupDownloadError unless the installed group file at the path may
/// be replaced: a plain file, not a link, in the groups folder or a folder
/// below it (its real place, links in the way resolved). True when the file
/// is there, false when it is missing.
bool checkReplaceable(const std::string& path, const std::string& groupsFolder) {
    auto failure = [&path](int errorNumber) {
        return GroupDownloadError(tr("Unable to write") + " \"" + path + "\": " + errnoText(errorNumber));
    };
    struct stat own;
    bool exists = true;
    if (::lstat(path.c_str(), &own) != 0) {
        const int error = errno;
        if (error != ENOENT) throw failure(error);
        exists = false;
    } else if (!S_ISREG(own.st_mode)) {
        throw GroupDownloadError(tr("The group file") + " \"" + path + "\" " +
                                 tr("is a symbolic link or not a plain file; it is not replaced"));
    }
    char folder[PATH_MAX];
    char groups[PATH_MAX];
    if (!::realpath(folderOfPath(path).c_str(), folder) || !::realpath(groupsFolder.c_str(), groups)) {
        throw failure(errno);
    }
    const std::string inside = std::string(groups) + "/";
    if (std::string(folder) != groups && std::string(folder).compare(0, inside.size(), inside) != 0) {
        throw GroupDownloadError(tr("The group file") + " \"" + path + "\" " +
                                 tr("lies outside the groups folder; it is not replaced"));
    }
    return exists;
}

/// Offers the stored group file; an empty text when the library took it, else why not.
std::string offerStoredGroup(GroupFactory& library, const std::string& path, CatalogEntry& entry) {
    if (!library.addGroupFile(path, entry)) {
        return tr("Unable to read the downloaded group file") + " \"" + path + "\"";
    }
    const auto& entries = library.catalogEntries();
    const bool offered =
        std::any_of(entries.begin(), entries.end(), [&](const CatalogEntry& each) { return each.url() == path; });
    return offered ? std::string() : tr("The groups library did not take the file") + " \"" + path + "\"";
}

/// Downloaded bytes in a fresh hidden file of a folder, flushed to disk, until
/// they are given their name; removed when they never are.
class StagedGroupFile {
public:
    /// Throws GroupDownloadError when the file cannot be made or written.
    StagedGroupFile(const std::string& folder, const std::string& bytes) {
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            path_ = folder + "/.download-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + ".tmp";
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) fail(folder, errno);
        const char* data = bytes.data();
        size_t left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(fd_, data, left);
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) fail(path_, errno);
            data += written;
            left -= static_cast<size_t>(written);
        }
        if (::fsync(fd_) != 0) fail(path_, errno);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) fail(path_, errno);
    }
    ~StagedGroupFile() { discard(); }
    StagedGroupFile(const StagedGroupFile&) = delete;
    StagedGroupFile& operator=(const StagedGroupFile&) = delete;

    /// Gives the file the path unless something (a file, a folder, a link) is
    /// there already: false then, and the file waits for another name.
    bool placeAsNew(const std::string& path) {
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return placed();
        if (errno == EEXIST) return false;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) fail(path, errno);
        // A file system without renaming that refuses to replace: a new link never replaces either.
        if (::link(path_.c_str(), path.c_str()) != 0) {
            if (errno == EEXIST) return false;
            fail(path, errno);
        }
        ::unlink(path_.c_str());
        return placed();
    }

    /// Puts the file in the place of the one at the path: the name itself is
    /// replaced, never what a link of that name points to.
    void replace(const std::string& path) {
        if (::rename(path_.c_str(), path.c_str()) != 0) fail(path, errno);
        placed();
    }

private:
    bool placed() {
        path_.clear();
        return true;
    }
    [[noreturn]] void fail(const std::string& what, int errorNumber) {
        discard();
        throw GroupDownloadError(tr("Unable to write") + " \"" + what + "\": " + errnoText(errorNumber));
    }
    void discard() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!path_.empty()) ::unlink(path_.c_str());
        path_.clear();
    }

    static inline unsigned counter_ = 0;
    std::string path_;
    int fd_ = -1;
};

}  // namespace

std::string catalogFolderUrl(const std::string& server, unsigned versionMajor, unsigned versionMinor) {
    std::string folder = server;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "catalog/" + std::to_string(versionMajor) + "." + std::to_string(versionMinor) + "/";
}

std::string resolveGroupUrl(const std::string& entryUrl, const std::string& catalogFolder) {
    const std::string scheme = schemeOf(entryUrl);
    if ((scheme == "http" || scheme == "https") && entryUrl.compare(scheme.size(), 3, "://") == 0) return entryUrl;
    if (!scheme.empty() || entryUrl.compare(0, 2, "//") == 0) {
        throw GroupDownloadError(tr("Only http and https addresses can be fetched"));
    }
    return catalogFolder + entryUrl;
}

std::string groupDownloadFileName(const std::string& url) {
    std::string address = url.substr(0, url.find_first_of("?#"));
    const size_t slash = address.rfind('/');
    std::string name = slash == std::string::npos ? address : address.substr(slash + 1);
    if (name.empty() || name.front() == '.' || !hasGroupFileExtension(name)) return std::string();
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '\\') return std::string();
    }
    return name;
}

void installDownloadedGroup(GroupFactory& library, const std::string& url, const std::string& bytes,
                            CatalogEntry& entry, const std::string& expectedTypeId) {
    if (library.groupsFolder().empty()) throw GroupDownloadError(tr("There is no groups folder"));
    const std::string name = groupDownloadFileName(url);
    if (name.empty()) throw GroupDownloadError(tr("The address does not name a group file (.ggrp)"));
    std::string folder = library.groupsFolder();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();

    // An upgrade of an installed group goes to that group's file; anything else is a new group.
    const std::vector<CatalogEntry>& installed = library.catalogEntries();
    auto installedOfType = [&installed](const std::string& typeId) {
        return std::find_if(installed.begin(), installed.end(),
                            [&typeId](const CatalogEntry& each) { return each.typeId() == typeId; });
    };
    const auto upgraded = expectedTypeId.empty() ? installed.end() : installedOfType(expectedTypeId);

    if (upgraded != installed.end()) {
        const std::string target = upgraded->url();
        const bool existed = checkReplaceable(target, folder);
        const CatalogEntry read = downloadedGroupEntry(bytes, target, url, library.dtdFolder());
        if (read.typeId() != expectedTypeId) throw GroupDownloadError(typeMismatch(read.typeId(), expectedTypeId));
        if (offeredByAnotherFactory(library, read.typeId())) throw GroupDownloadError(typeTaken(read.typeId()));

        // What the upgrade replaces, to put back should the library refuse the new file.
        std::string previous;
        std::string readError;
        if (existed && !readFileBytes(target, previous, readError, XmlParseOptions::kLayoutMaxBytes)) {
            throw GroupDownloadError(readError);  // a file that could not be put back is not replaced
        }
        StagedGroupFile(folderOfPath(target), bytes).replace(target);
        const std::string refusal = offerStoredGroup(library, target, entry);
        if (refusal.empty()) return;
        try {
            if (existed) {
                StagedGroupFile(folderOfPath(target), previous).replace(target);
            } else {
                ::unlink(target.c_str());
            }
        } catch (const GroupDownloadError&) {
            // The message below says the file could not be taken; the file keeps the new bytes.
        }
        throw GroupDownloadError(refusal);
    }

    // A new group: the first free name, never a file that is there already.
    StagedGroupFile staged(folder, bytes);
    for (int number = 1; number <= maxNameAttempts; ++number) {
        const std::string path = folder + "/" + numberedGroupFileName(name, number);
        struct stat existing;
        if (::lstat(path.c_str(), &existing) == 0) continue;
        const CatalogEntry read = downloadedGroupEntry(bytes, path, url, library.dtdFolder());
        if (!expectedTypeId.empty() && read.typeId() != expectedTypeId) {
            throw GroupDownloadError(typeMismatch(read.typeId(), expectedTypeId));
        }
        if (offeredByAnotherFactory(library, read.typeId())) throw GroupDownloadError(typeTaken(read.typeId()));
        if (installedOfType(read.typeId()) != installed.end()) {
            throw GroupDownloadError(tr("The groups library already has a group of the type") + " \"" +
                                     read.typeId() + "\"");
        }
        if (!staged.placeAsNew(path)) continue;  // taken in the meantime
        const std::string refusal = offerStoredGroup(library, path, entry);
        if (refusal.empty()) return;
        ::unlink(path.c_str());
        throw GroupDownloadError(refusal);
    }
    throw GroupDownloadError(tr("There is no free name for the group file") + " \"" + name + "\"");
}

void downloadIntoLibrary(GroupFactory& library, const std::string& url, CatalogEntry& entry,
                         const FetchOptions& options, const std::string& expectedTypeId) {
    if (library.groupsFolder().empty()) throw GroupDownloadError(tr("There is no groups folder"));
    if (groupDownloadFileName(url).empty()) {
        throw GroupDownloadError(tr("The address does not name a group file (.ggrp)"));
    }
    installDownloadedGroup(library, url, fetchUrl(url, options), entry, expectedTypeId);
}

}  // namespace sarnox
