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

/// Stores the bytes of a group file downloaded from the url in the library's
/// groups folder and offers it (GroupFactory::addGroupFile, which fills
/// entry). The bytes must parse and validate as a layout (against the
/// library's "Gizmol.dtd") holding a group, whose type id no factory other
/// than the library offers.
///
/// An upgrade is a download whose expectedTypeId names a group the library
/// offers: the bytes must be a group of that type id, and they replace the
/// file of that group (the library's first entry of the type) and no other.
/// A group file that is a symbolic link, or that a link in its folder path
/// takes outside the groups folder, is not replaced. Any other download is a new group: its type id must
/// be expectedTypeId when that is not empty, and one the library does not
/// offer yet; it never replaces a file, but takes the name of the url
/// (groupDownloadFileName) or, when a file, folder or link holds that name,
/// the first free one of "<name>-2.ggrp", "<name>-3.ggrp", ... beside it.
/// Files are written to a temporary name in their folder and renamed, so a
/// write never goes through a link.
///
/// Throws GroupDownloadError for a bad name, a document that is not a group
/// file, a group refused as above and a file that cannot be written; on any
/// failure the groups folder and the library are as they were. GUI thread.
void installDownloadedGroup(GroupFactory& library, const std::string& url, const std::string& bytes,
                            CatalogEntry& entry, const std::string& expectedTypeId = std::string());

/// Downloads the group file at the http or https address (fetchUrl) and
/// stores it in the library as installDownloadedGroup does. Throws FetchError
/// when the transfer fails (an error status included) and GroupDownloadError
/// as installDownloadedGroup, also when the library has no folder. GUI
/// thread; blocks until the transfer ends.
void downloadIntoLibrary(GroupFactory& library, const std::string& url, CatalogEntry& entry,
                         const FetchOptions& options = FetchOptions(),
                         const std::string& expectedTypeId = std::string());

}  // namespace sarnox
