// Downloading a group file of the remote catalog into the groups folder.
#pragma once

#include <stdexcept>
#include <string>

#include "factory/CatalogEntry.h"
#include "factory/UrlFetcher.h"

namespace sarnox {

class GroupFactory;

/// A downloaded document that cannot become a group file (a name that is not
/// a plain group-file name, a body that is not a group file). The message is
/// for the user.
class GroupDownloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The name a downloaded group file is stored under: the part of the address
/// after its last "/", with any query ("?...") or fragment ("#...") cut off.
/// Empty when that is no plain group-file name: empty, starting with ".",
/// without the ".ggrp" ending (any case), or holding a backslash or a control
/// character. The name never leads out of the groups folder.
std::string groupDownloadFileName(const std::string& url);

/// The folder of the remote catalog of a program version: the server's
/// address, given a "/" at its end when it lacks one, then
/// "catalog/<major>.<minor>/". An empty server gives "catalog/<major>.<minor>/"
/// alone, which no transfer accepts.
std::string catalogFolderUrl(const std::string& server, unsigned versionMajor, unsigned versionMinor);

/// Where a catalog entry's group file is downloaded from. An address whose
/// scheme (letters, digits, "+", "-" or "." before the first ":", starting
/// with a letter) is http or https, in any case, followed by "://", is taken
/// as it stands; an address without a scheme is relative to the catalog
/// folder and appended to it. Throws GroupDownloadError for any other scheme
/// (ftp, file, ...), an http address without "://" and an address starting
/// with "//", so that nothing else is ever fetched.
std::string resolveGroupUrl(const std::string& entryUrl, const std::string& catalogFolder);

/// Downloads the group file at the http or https address into the groups
/// folder under groupDownloadFileName(url) and returns its path. The document
/// is checked before it is stored: it must parse and validate as a layout
/// (against "Gizmol.dtd" from dtdFolder, empty: the base directory's "layouts")
/// and hold a group. Only then does it replace the file of that name, whole.
/// Throws FetchError when the transfer fails (an error status included) and
/// GroupDownloadError for a bad name or a document that is not a group file,
/// leaving the folder as it was. GUI thread; blocks until the transfer ends.
std::string downloadGroupFile(const std::string& url, const std::string& groupsFolder,
                              const std::string& dtdFolder = std::string(), const FetchOptions& options = FetchOptions());

/// Downloads the group file into the library's groups folder and offers it
/// (GroupFactory::addGroupFile, which fills entry). The group is refused when
/// its type id differs from expectedTypeId (when that is not empty), and when
/// a factory other than the library offers its type id (a built-in module or
/// a plug-in keeps its id). Throws as downloadGroupFile, and
/// GroupDownloadError when the library has no folder, refuses the group or
/// does not offer it afterwards. On any failure the groups folder and the
/// library are as they were: a file of the same name keeps its bytes. GUI
/// thread; blocks until the transfer ends.
void downloadIntoLibrary(GroupFactory& library, const std::string& url, CatalogEntry& entry,
                         const FetchOptions& options = FetchOptions(),
                         const std::string& expectedTypeId = std::string());

}  // namespace sarnox
