// The built-in module factory: catalog from the table, creation by type id, per-type naming.
#include "factory/BasicGizmolsFactory.h"

#include <utility>

#include "engine/Gizmol.h"

namespace sarnox {

BasicGizmolsFactory::BasicGizmolsFactory() : BasicGizmolsFactory(builtinModuleTable()) {}

BasicGizmolsFactory::BasicGizmolsFactory(std::vector<BuiltinModuleRow> rows) : rows_(std::move(rows)) {
    // The first row of an id wins, as a scan of the table in order would find it.
    for (const BuiltinModuleRow& row : rows_) {
        if (row.make) rowsById_.emplace(row.typeId, &row);
    }
}

BasicGizmolsFactory::~BasicGizmolsFactory() { nameCounters_.clear(); }

std::vector<CatalogRecord> BasicGizmolsFactory::catalog() {
    std::vector<CatalogRecord> records;
    records.reserve(rows_.size());
    for (const BuiltinModuleRow& row : rows_) {
        if (!row.make) continue;
        records.emplace_back(row.typeId, row.displayName, std::string(row.folders) + row.displayName);
    }
    return records;
}

std::unique_ptr<Gizmol> BasicGizmolsFactory::create(const std::string& typeId) {
    const std::uint64_t n = nameCounters_[typeId]++;

    auto found = rowsById_.find(typeId);
    if (found == rowsById_.end()) return nullptr;
    std::unique_ptr<Gizmol> module = found->second->make();
    if (!module) return nullptr;

    module->setName(module->getNamePrefix() + "_" + std::to_string(n));
    return module;
}

void BasicGizmolsFactory::release() { nameCounters_.clear(); }

std::uint64_t BasicGizmolsFactory::counterOf(const std::string& typeId) const {
    auto found = nameCounters_.find(typeId);
    return found == nameCounters_.end() ? 0 : found->second;
}

}  // namespace sarnox
