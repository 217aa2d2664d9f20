// Group files downloaded into the groups folder: a safe name, a checked body, an atomic save.
#include "factory/GroupDownload.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "factory/Factory.h"
#include "factory/GroupFactory.h"
#include "factory/GroupFolder.h"
#include "factory/GroupsCache.h"
#include "factory/XmlDom.h"
#include "factory/XmlParser.h"
#include "platform/AtomicFileWriter.h"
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

std::string downloadGroupFile(const std::string& url, const std::string& groupsFolder, const std::string& dtdFolder,
                              const FetchOptions& options) {
    const std::string name = groupDownloadFileName(url);
    if (name.empty()) throw GroupDownloadError(tr("The address does not name a group file (.ggrp)"));

    const std::string bytes = fetchUrl(url, options);

    // The body must be a group file before it may replace one.
    try {
        const XmlDocument document = parseXmlText(bytes, url, XmlParseOptions::layoutFile(dtdFolder));
        if (!findElement(*document.root(), "GizmolGroup")) throw GroupDownloadError(tr("The document holds no group"));
    } catch (const XmlParseError& error) {
        throw GroupDownloadError(tr("The document is not a group file") + "\n" + error.what());
    }

    std::string folder = groupsFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string path = folder + "/" + name;
    try {
        AtomicFileWriter::writeFile(path, bytes);
    } catch (const FileWriteError& error) {
        throw GroupDownloadError(error.what());
    }
    return path;
}

void downloadIntoLibrary(GroupFactory& library, const std::string& url, CatalogEntry& entry,
                         const FetchOptions& options, const std::string& expectedTypeId) {
    if (library.groupsFolder().empty()) throw GroupDownloadError(tr("There is no groups folder"));
    // What the download may replace, to put back should the library refuse the new file.
    std::string folder = library.groupsFolder();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string name = groupDownloadFileName(url);
    const std::string target = name.empty() ? std::string() : folder + "/" + name;
    struct stat info;
    const bool existed = !target.empty() && ::stat(target.c_str(), &info) == 0;
    std::string previous;
    std::string readError;
    const bool kept = existed && readFileBytes(target, previous, readError, XmlParseOptions::kLayoutMaxBytes);
    // A file that could not be put back is not replaced at all.
    if (existed && !kept) throw GroupDownloadError(readError);

    const std::string path = downloadGroupFile(url, library.groupsFolder(), library.dtdFolder(), options);

    // The group must be one the library may offer under its type id.
    std::string refusal;
    std::optional<CatalogEntry> read;
    try {
        read = readGroupFileEntry(path, library.dtdFolder());
    } catch (const XmlParseError&) {
        // Refused below.
    }
    if (!read) {
        refusal = tr("Unable to read the downloaded group file") + " \"" + path + "\"";
    } else if (!expectedTypeId.empty() && read->typeId() != expectedTypeId) {
        refusal = tr("The downloaded group has the type") + " \"" + read->typeId() + "\" " + tr("instead of") + " \"" +
                  expectedTypeId + "\"";
    } else if (offeredByAnotherFactory(library, read->typeId())) {
        refusal = tr("Another module already has the type") + " \"" + read->typeId() + "\"";
    } else if (!library.addGroupFile(path, entry)) {
        refusal = tr("Unable to read the downloaded group file") + " \"" + path + "\"";
    } else {
        const auto& entries = library.catalogEntries();
        const bool offered = std::any_of(entries.begin(), entries.end(),
                                         [&](const CatalogEntry& each) { return each.url() == path; });
        if (!offered) refusal = tr("The groups library did not take the file") + " \"" + path + "\"";
    }
    if (refusal.empty()) return;

    // Nothing the library does not offer stays in its folder.
    try {
        if (kept) {
            AtomicFileWriter::writeFile(path, previous);
        } else if (!existed) {
            ::unlink(path.c_str());
        }
    } catch (const FileWriteError&) {
        // The message below says the file could not be taken; the folder keeps the new bytes.
    }
    throw GroupDownloadError(refusal);
}

}  // namespace sarnox
