// One group of a catalog of groups: the local groups library's or the remote catalog's.
#include "factory/CatalogEntry.h"

namespace sarnox {

// Parameters come as name, type, description, e-mail, author, url, display path, then the four
// numbers, while the members are set in their declaration order, so callers must follow this
// parameter order, not the field order.
CatalogEntry::CatalogEntry(std::string name, std::string type, std::string description, std::string email,
                           std::string author, std::string url, std::string displayPath, unsigned versionMajor,
                           unsigned versionMinor, unsigned applicationVersionMajor, unsigned applicationVersionMinor)
    : name_(std::move(name)),
      description_(std::move(description)),
      email_(std::move(email)),
      url_(std::move(url)),
      author_(std::move(author)),
      displayPath_(std::move(displayPath)),
      type_(std::move(type)),
      versionMajor_(versionMajor),
      versionMinor_(versionMinor),
      applicationVersionMajor_(applicationVersionMajor),
      applicationVersionMinor_(applicationVersionMinor) {}

bool CatalogEntry::hasLowerVersionThan(const CatalogEntry& other) const {
    // Differing majors decide alone: this at 1.9 against other at 2.0 gives true because 2 > 1,
    // without looking at the minors.
    if (other.versionMajor_ != versionMajor_) return other.versionMajor_ > versionMajor_;
    // Equal majors fall to the minors, strictly compared, so two equal versions give false both
    // ways.
    return other.versionMinor_ > versionMinor_;
}

bool CatalogEntry::operator==(const CatalogEntry& other) const {
    // Every field counts, application version included, so two entries of one type that differ
    // only in description are unequal.
    return name_ == other.name_ && description_ == other.description_ && email_ == other.email_ &&
           url_ == other.url_ && author_ == other.author_ && displayPath_ == other.displayPath_ &&
           type_ == other.type_ && versionMajor_ == other.versionMajor_ && versionMinor_ == other.versionMinor_ &&
           applicationVersionMajor_ == other.applicationVersionMajor_ &&
           applicationVersionMinor_ == other.applicationVersionMinor_;
}

}  // namespace sarnox
