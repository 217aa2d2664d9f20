// Group files downloaded into the groups folder: a safe name, a checked body, an atomic save.
#include "factory/GroupDownload.h"

#include <sys/stat.h>
#include <unistd.h>

#include "factory/GroupFactory.h"
#include "factory/GroupFolder.h"
#include "factory/XmlDom.h"
#include "factory/XmlParser.h"
#include "platform/AtomicFileWriter.h"
#include "platform/Translation.h"

namespace sarnox {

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
                         const FetchOptions& options) {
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

    const std::string path = downloadGroupFile(url, library.groupsFolder(), library.dtdFolder(), options);
    if (!library.addGroupFile(path, entry)) {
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
        throw GroupDownloadError(tr("Unable to read the downloaded group file") + " \"" + path + "\"");
    }
}

}  // namespace sarnox
