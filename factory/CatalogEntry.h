// One group of a catalog of groups: the local groups library's or the remote catalog's.
#pragma once

#include <string>

namespace sarnox {

/// Describes one group file: its name, type id, description, author and
/// contact, where the file is (the download address in a remote catalog, the
/// file's path for a local group), the folders it is filed under and its
/// version. The display path keeps the stored form, folders joined by the two
/// characters backslash and "t"; the groups library turns it into
/// TAB-separated folders when it makes palette records. Copied and assigned
/// field by field.
class CatalogEntry {
public:
    /// A blank entry: empty texts, versions 0.
    CatalogEntry() = default;
    CatalogEntry(std::string name, std::string type, std::string description, std::string email, std::string author,
                 std::string url, std::string displayPath, unsigned versionMajor, unsigned versionMinor,
                 unsigned applicationVersionMajor, unsigned applicationVersionMinor);
    virtual ~CatalogEntry() = default;
    CatalogEntry(const CatalogEntry&) = default;
    CatalogEntry& operator=(const CatalogEntry&) = default;
    CatalogEntry(CatalogEntry&&) = default;
    CatalogEntry& operator=(CatalogEntry&&) = default;

    const std::string& name() const { return name_; }
    const std::string& description() const { return description_; }
    const std::string& displayPath() const { return displayPath_; }
    const std::string& typeId() const { return type_; }
    const std::string& email() const { return email_; }
    const std::string& author() const { return author_; }
    const std::string& url() const { return url_; }

    /// The group's version.
    void version(unsigned& major, unsigned& minor) const {
        major = versionMajor_;
        minor = versionMinor_;
    }
    /// The version of the application the group was made with.
    void applicationVersion(unsigned& major, unsigned& minor) const {
        major = applicationVersionMajor_;
        minor = applicationVersionMinor_;
    }

    /// True when `other`'s version is higher: a greater major number, or the
    /// same major and a greater minor number (1.10 is higher than 1.2).
    bool hasLowerVersionThan(const CatalogEntry& other) const;

    bool operator==(const CatalogEntry& other) const;
    bool operator!=(const CatalogEntry& other) const { return !(*this == other); }

private:
    std::string name_;
    std::string description_;
    std::string email_;
    std::string url_;
    std::string author_;
    std::string displayPath_;
    std::string type_;
    unsigned versionMajor_ = 0;
    unsigned versionMinor_ = 0;
    unsigned applicationVersionMajor_ = 0;
    unsigned applicationVersionMinor_ = 0;
};

}  // namespace sarnox
