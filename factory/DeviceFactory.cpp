// The record map the device factories share.
#include "factory/DeviceFactory.h"

namespace sarnox {

std::vector<CatalogRecord> DeviceFactory::catalog() {
    std::vector<CatalogRecord> out;
    out.reserve(records_.size());
    // Map order is CatalogRecord order, so the vector comes out sorted by type id plus display
    // path.
    for (const auto& entry : records_) out.push_back(entry.first);
    return out;
}

void DeviceFactory::release() { records_.clear(); }

// An equal record only changes the row; the map keeps the key filed first, with its display name
// and other fields.
void DeviceFactory::addRecord(const CatalogRecord& record, int row) { records_[record] = row; }

// A linear scan; among records of one type id it returns the one whose display path orders first.
int DeviceFactory::findRow(const std::string& typeId, CatalogRecord* record) const {
    for (const auto& entry : records_) {
        if (entry.first.typeId != typeId) continue;
        if (record) *record = entry.first;
        return entry.second;
    }
    return -1;
}

const char* DeviceFactory::kindWord(DeviceKind kind) {
    switch (kind) {
        case DeviceKind::Input:
            return "Input";
        case DeviceKind::Output:
            return "Output";
        case DeviceKind::Duplex:
            return "Duplex";
    }
    // Reached only for a value outside the three kinds.
    return "Input";
}

}  // namespace sarnox
