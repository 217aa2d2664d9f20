// FactoryListener: what the palette, the group manager and the patchbay implement to follow catalog changes.
#pragma once

#include <vector>

#include "factory/CatalogRecord.h"

namespace sarnox {

/// Follows the Factory's catalog. The Factory calls it synchronously on the
/// GUI thread in the middle of a change: the maps already hold an added record
/// and no longer hold a removed one. Every call carries exactly one record.
class FactoryListener {
public:
    virtual ~FactoryListener() = default;

    /// Records that became creatable.
    virtual void entriesAdded(const std::vector<CatalogRecord>& records) = 0;

    /// Records that were taken out of the catalog.
    virtual void entriesRemoved(const std::vector<CatalogRecord>& records) = 0;
};

}  // namespace sarnox
