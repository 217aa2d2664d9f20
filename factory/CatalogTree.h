// CatalogTree: the catalog's records as a tree of folders taken from their TAB-separated display paths.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "factory/CatalogRecord.h"

namespace sarnox {

/// What the palette shows of the catalog, without any window: a root,
/// folders from the display paths (each TAB ends a folder name) and one leaf
/// per record. Leaves are keyed by the record (type id and display path), not
/// by their text: two records under one path or with one name are two leaves,
/// and removing one leaves the other. A folder lives as long as something
/// stands in it; removing the last leaf of a folder removes the folders it
/// empties, up to the root. Plain value; GUI thread.
class CatalogTree {
public:
    /// The root's text.
    static constexpr const char* rootText = "Available Gizmols";

    /// One item as shown: a folder (typeId empty) or a leaf.
    struct Item {
        std::string text;
        /// The type a leaf stands for, dragged as it is; empty for folders and the root.
        std::string typeId;
        /// The folder's path ("A<TAB>B"); empty for leaves and the root.
        std::string path;
        /// Shown in italics: leaves of group records, and folders below the
        /// first level made for a group record. Nothing directly under the root.
        bool italic = false;
        /// Folders and leaves mixed, by text (then type id).
        std::vector<Item> children;

        bool isLeaf() const { return !typeId.empty(); }
    };

    /// Enters a record (again: no change). False when it was there.
    bool add(const CatalogRecord& record);
    /// Takes a record out with the folders it empties. False when it was not there.
    bool remove(const CatalogRecord& record);
    /// Empties the tree.
    void clear();

    /// The tree as shown, from the root.
    Item snapshot() const;
    /// Number of leaves.
    std::size_t leafCount() const { return leaves_.size(); }

private:
    using RecordKey = std::pair<std::string, std::string>;  // type id, display path
    struct Folder {
        std::string text;
        bool italic = false;
        std::set<std::string> folders;  // child folder paths
        std::set<RecordKey> leaves;
    };
    struct Leaf {
        std::string text;
        std::string parent;  // folder path, "" = root
        bool italic = false;
    };

    /// The folder of a path, made with its parents when missing.
    Folder& folder(const std::string& path, bool italic);
    void fill(const std::string& path, Item& item) const;

    std::map<std::string, Folder> folders_;  // "" is the root
    std::map<RecordKey, Leaf> leaves_;
};

}  // namespace sarnox
