// The palette's tree of catalog records.
#include "factory/CatalogTree.h"

#include <algorithm>

namespace sarnox {

// Missing parents are made first by recursion: "A\tB" on an empty tree makes the root, then "A",
// then "A\tB", each path entered in its parent's folder set.
CatalogTree::Folder& CatalogTree::folder(const std::string& path, bool italic) {
    auto found = folders_.find(path);
    if (found != folders_.end()) return found->second;
    // The root keeps empty text and no italic flag; snapshot sets its text.
    if (path.empty()) return folders_[path];
    const std::size_t tab = path.rfind('\t');
    const std::string parentPath = tab == std::string::npos ? std::string() : path.substr(0, tab);
    Folder& parent = folder(parentPath, italic);
    parent.folders.insert(path);
    Folder& made = folders_[path];
    made.text = tab == std::string::npos ? path : path.substr(tab + 1);
    // Italic is fixed when the folder is first made and never for a first-level folder; a later
    // record does not restyle an existing folder.
    made.italic = italic && !parentPath.empty();
    return made;
}

bool CatalogTree::add(const CatalogRecord& record) {
    if (record.typeId.empty()) return false;  // nothing a drag could carry
    RecordKey key(record.typeId, record.displayPath);
    if (leaves_.count(key)) return false;
    const std::size_t tab = record.displayPath.rfind('\t');
    Leaf leaf;
    leaf.parent = tab == std::string::npos ? std::string() : record.displayPath.substr(0, tab);
    leaf.text = tab == std::string::npos ? record.displayPath : record.displayPath.substr(tab + 1);
    // An empty display path, or one ending in TAB, leaves no last part; the display name, else the
    // type id, is shown.
    if (leaf.text.empty()) leaf.text = record.displayName.empty() ? record.typeId : record.displayName;
    leaf.italic = record.isGroup && !leaf.parent.empty();
    // Builds the parent chain, its new folders styled by whether this record is a group.
    folder(leaf.parent, record.isGroup).leaves.insert(key);
    leaves_.emplace(std::move(key), std::move(leaf));
    return true;
}

bool CatalogTree::remove(const CatalogRecord& record) {
    auto found = leaves_.find(RecordKey(record.typeId, record.displayPath));
    if (found == leaves_.end()) return false;
    std::string path = found->second.parent;
    // The key is taken from the leaf before that leaf is erased.
    folders_[path].leaves.erase(found->first);
    leaves_.erase(found);
    // Emptied folders go, up to the root
    while (!path.empty()) {
        auto here = folders_.find(path);
        if (here == folders_.end() || !here->second.leaves.empty() || !here->second.folders.empty()) break;
        folders_.erase(here);
        const std::size_t tab = path.rfind('\t');
        const std::string parentPath = tab == std::string::npos ? std::string() : path.substr(0, tab);
        folders_[parentPath].folders.erase(path);
        path = parentPath;
    }
    return true;
}

void CatalogTree::clear() {
    folders_.clear();
    leaves_.clear();
}

void CatalogTree::fill(const std::string& path, Item& item) const {
    auto found = folders_.find(path);
    if (found == folders_.end()) return;
    for (const std::string& childPath : found->second.folders) {
        const Folder& child = folders_.at(childPath);
        Item folderItem;
        folderItem.text = child.text;
        folderItem.path = childPath;
        folderItem.italic = child.italic;
        // Depth first: each folder item is filled before it joins its parent's children.
        fill(childPath, folderItem);
        item.children.push_back(std::move(folderItem));
    }
    for (const RecordKey& key : found->second.leaves) {
        const Leaf& leaf = leaves_.at(key);
        Item leafItem;
        leafItem.text = leaf.text;
        leafItem.typeId = key.first;
        leafItem.italic = leaf.italic;
        item.children.push_back(std::move(leafItem));
    }
    // Folders carry an empty type id, so with equal text a folder sorts before a leaf; stability
    // keeps the set order for full ties.
    std::stable_sort(item.children.begin(), item.children.end(), [](const Item& a, const Item& b) {
        if (a.text != b.text) return a.text < b.text;
        return a.typeId < b.typeId;
    });
}

CatalogTree::Item CatalogTree::snapshot() const {
    Item root;
    root.text = rootText;
    fill(std::string(), root);
    return root;
}

}  // namespace sarnox
