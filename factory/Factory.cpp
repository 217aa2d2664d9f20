// The module factory: catalog maps, creation by type id, catalog changes and their notifications.
//
// Implementation notes: listeners are called in the middle of a change and
// may change the listener list or the catalog from inside the call, so lists
// are walked by position, reading their length again after every call, and no
// map iterator is held across a call out.
#include "factory/Factory.h"

#include <set>
#include <utility>

#include "engine/Gizmol.h"
#include "engine/UnknownGizmol.h"

namespace sarnox {

Factory::Factory() : Factory(FactorySet::Startup) {}

Factory::Factory(FactorySet set) {
    if (set == FactorySet::Startup) registerStartupFactories(*this);
}

Factory::~Factory() { clear(); }

// ---------------------------------------------------------------------------
// Making modules

std::unique_ptr<Gizmol> Factory::createGizmol(const std::string& typeId, const std::string& uniqueId) {
    std::string id = uniqueId;
    if (!id.empty() && findGizmolById(id)) id = generateUniqueId();

    std::unique_ptr<Gizmol> module;
    auto known = idMap_.find(typeId);
    if (known == idMap_.end()) {
        // Older layouts name the audio output device "AudioOutput_<n>"; it is the
        // first duplex device now. The module keeps its own id: the layout reader
        // sees the change and keeps the links through its map of renewed ids.
        if (typeId.find("AudioOutput_") != std::string::npos) return createGizmol("AudioDuplex_0", std::string());
        module = std::make_unique<UnknownGizmol>(typeId);
    } else {
        auto owner = recordMap_.find(known->second);
        if (owner == recordMap_.end() || !owner->second.owner) {
            module = std::make_unique<UnknownGizmol>(typeId);
        } else {
            module = owner->second.owner->create(typeId);
            if (!module) return nullptr;
        }
    }

    if (!id.empty()) {
        // A constructor that makes modules of its own may have taken the id meanwhile.
        Gizmol* holder = findGizmolById(id);
        if (holder && holder != module.get()) id = generateUniqueId();
        module->setId(id);
    }
    return module;
}

// ---------------------------------------------------------------------------
// Reading the catalog

std::vector<CatalogRecord> Factory::allRecords() const {
    std::vector<CatalogRecord> records;
    records.reserve(recordMap_.size());
    for (const auto& entry : recordMap_) records.push_back(entry.first);
    return records;
}

bool Factory::recordFor(const std::string& typeId, CatalogRecord& out) const {
    auto found = idMap_.find(typeId);
    if (found == idMap_.end()) return false;
    out = found->second;
    return true;
}

GizmolFactory* Factory::ownerOf(const CatalogRecord& record) const {
    auto found = recordMap_.find(record);
    return found == recordMap_.end() ? nullptr : found->second.owner;
}

// ---------------------------------------------------------------------------
// Changing the catalog

void Factory::enterRecord(GizmolFactory* owner, const CatalogRecord& record) {
    idMap_[record.typeId] = record;
    // An equal record already there gives way to this one, fields and owner.
    recordMap_.erase(record);
    recordMap_.emplace(record, RecordEntry{owner, ++entryCount_});
}

void Factory::registerFactory(std::unique_ptr<GizmolFactory> factory) {
    GizmolFactory* owner = factory.get();
    factories_.push_back(std::move(factory));
    for (const CatalogRecord& record : owner->catalog()) enterRecord(owner, record);
}

void Factory::addEntry(GizmolFactory* factory, const CatalogRecord& record) {
    enterRecord(factory, record);
    notifyAdded(record);
}

void Factory::removeEntry(const CatalogRecord& record) {
    recordMap_.erase(record);
    repairIdEntry(record.typeId);
    notifyRemoved(record);
}

void Factory::repairIdEntry(const std::string& typeId) {
    auto idEntry = idMap_.find(typeId);
    if (idEntry == idMap_.end()) return;
    if (recordMap_.count(idEntry->second) != 0) return;  // it goes by a record still offered

    // The record it went by is gone: fall back on the latest record entered
    // with the same type id, so that a type still offered stays creatable.
    const CatalogRecord* latest = nullptr;
    std::uint64_t latestEntered = 0;
    for (const auto& entry : recordMap_) {
        if (entry.first.typeId != typeId) continue;
        if (!latest || entry.second.entered > latestEntered) {
            latest = &entry.first;
            latestEntered = entry.second.entered;
        }
    }
    if (latest) {
        idEntry->second = *latest;
    } else {
        idMap_.erase(idEntry);
    }
}

void Factory::applyCatalogChanges(GizmolFactory* factory, const std::vector<CatalogRecord>& before,
                                  const std::vector<CatalogRecord>& after) {
    const std::set<CatalogRecord> oldRecords(before.begin(), before.end());
    const std::set<CatalogRecord> newRecords(after.begin(), after.end());

    for (const CatalogRecord& record : oldRecords) {
        if (newRecords.count(record) != 0) continue;
        // A later factory offering the same record owns it now; this factory
        // dropping it takes nothing from the catalog.
        GizmolFactory* owner = ownerOf(record);
        if (owner && owner != factory) continue;
        removeEntry(record);
    }
    for (const CatalogRecord& record : newRecords) {
        if (oldRecords.count(record) == 0) addEntry(factory, record);
    }
}

void Factory::rescanAll() {
    for (std::size_t i = 0; i < factories_.size(); ++i) {
        GizmolFactory* factory = factories_[i].get();
        const std::vector<CatalogRecord> before = factory->catalog();
        factory->rescan();
        applyCatalogChanges(factory, before, factory->catalog());
    }
}

void Factory::rebuildAllCatalogs() {
    for (std::size_t i = 0; i < factories_.size(); ++i) {
        GizmolFactory* factory = factories_[i].get();
        const std::vector<CatalogRecord> before = factory->catalog();
        factory->rebuildCatalog();
        applyCatalogChanges(factory, before, factory->catalog());
    }
}

void Factory::clear() {
    idMap_.clear();
    recordMap_.clear();
    // Taken out of the list first, so that a factory releasing its tables
    // finds an empty factory, as it will stay.
    std::vector<std::unique_ptr<GizmolFactory>> factories;
    factories.swap(factories_);
    for (std::unique_ptr<GizmolFactory>& factory : factories) {
        factory->release();
        factory.reset();
    }
}

// ---------------------------------------------------------------------------
// Listeners

void Factory::addListener(FactoryListener* listener) {
    for (FactoryListener* known : listeners_) {
        if (known == listener) return;
    }
    listeners_.push_back(listener);
}

void Factory::removeListener(FactoryListener* listener) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if (*it == listener) {
            listeners_.erase(it);
            return;
        }
    }
}

void Factory::notifyAdded(const CatalogRecord& record) {
    const std::vector<CatalogRecord> records{record};
    for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->entriesAdded(records);
}

void Factory::notifyRemoved(const CatalogRecord& record) {
    const std::vector<CatalogRecord> records{record};
    for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->entriesRemoved(records);
}

}  // namespace sarnox
