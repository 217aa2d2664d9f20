// Walking the groups folder for group files.
#include "factory/GroupFolder.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace sarnox {
namespace {

/// Deeper than any folder tree a user files groups in; a guard, not a limit anyone meets.
constexpr int maxFolderDepth = 64;

using FolderId = std::pair<dev_t, ino_t>;

/// The walk's state: folders walked, folders reached through a link (walked
/// after every folder reachable without one, so a folder is listed under its
/// own path when it has one), and the files found.
struct Walk {
    std::set<FolderId> walked;
    std::vector<std::pair<std::string, int>> linkedFolders;
    std::vector<std::string> files;
};

void walkFolder(const std::string& folder, int depth, Walk& walk) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return;
    std::vector<std::string> names;
    while (const dirent* item = ::readdir(directory)) {
        const std::string name = item->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(directory);
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat info;
        if (::stat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            if (depth >= maxFolderDepth) continue;
            struct stat own;
            if (::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) {
                walk.linkedFolders.emplace_back(path, depth + 1);
            } else if (walk.walked.insert({info.st_dev, info.st_ino}).second) {
                walkFolder(path, depth + 1, walk);
            }
        } else if (S_ISREG(info.st_mode) && hasGroupFileExtension(name)) {
            walk.files.push_back(path);
        }
    }
}

}  // namespace

bool hasGroupFileExtension(const std::string& name) {
    static const char extension[] = ".ggrp";
    const size_t length = sizeof(extension) - 1;
    if (name.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(name[name.size() - length + i])) != extension[i]) return false;
    }
    return true;
}

std::string groupFileBaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::vector<std::string> listGroupFiles(const std::string& folder) {
    struct stat info;
    if (folder.empty() || ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    Walk walk;
    walk.walked.insert({info.st_dev, info.st_ino});
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    walkFolder(root, 0, walk);
    for (size_t i = 0; i < walk.linkedFolders.size(); ++i) {
        const auto [path, depth] = walk.linkedFolders[i];
        struct stat target;
        if (::stat(path.c_str(), &target) == 0 && walk.walked.insert({target.st_dev, target.st_ino}).second) {
            walkFolder(path, depth, walk);
        }
    }
    std::vector<std::string> files = std::move(walk.files);
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace sarnox
