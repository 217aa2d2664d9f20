// Finding the group files (".ggrp") under the groups folder.
#pragma once

#include <string>
#include <vector>

namespace sarnox {

/// Every group file under the folder: regular files whose name ends in
/// ".ggrp" in any case, in the folder and all folders below it, hidden ones
/// included. Symbolic links are followed, but each folder is walked once, so a
/// link back up the tree makes no loop. Folders that cannot be read are passed
/// over. The paths are the folder's path joined with "/" to the names below
/// it, sorted byte-wise. GUI thread.
std::vector<std::string> listGroupFiles(const std::string& folder);

/// True when the file name ends in ".ggrp" in any case.
bool hasGroupFileExtension(const std::string& name);

/// The file's name without its folders and without its last extension:
/// "/base/groups/Pads/Warm.pad.ggrp" gives "Warm.pad".
std::string groupFileBaseName(const std::string& path);

}  // namespace sarnox
