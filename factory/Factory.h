// Factory: the one place where modules are made from a type id, and the catalog of every creatable type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Singleton.h"
#include "factory/CatalogRecord.h"
#include "factory/FactoryListener.h"
#include "factory/GizmolFactory.h"

namespace sarnox {

class Gizmol;

/// Which factories a new Factory registers.
enum class FactorySet {
    Startup,  ///< the program's factories, in their fixed order (registerStartupFactories)
    Empty     ///< none; tests register their own with registerFactory
};

/// Owns the module factories and the catalog built from their records.
///
/// The catalog is two maps: the record map, every CatalogRecord in record
/// order with the factory that offered it, and the id map, from a type id to
/// the record createGizmol and recordFor go by. When several records carry one
/// type id, the one entered last is in the id map: a later factory, or a group
/// file added later, takes a type id over.
///
/// A type id that no record offers yields an UnknownGizmol placeholder that
/// keeps the id, never an error. Naming a new module is each factory's work.
///
/// Listeners hear every catalog change, one record per call, synchronously
/// and in the middle of the change (the maps already hold an added record and
/// no longer hold a removed one).
///
/// GUI thread only; no lock. The program's instance is Factory::instance(),
/// made at start-up right after the XML parser is initialised; at exit the
/// application calls clear(), after which only placeholders are made.
class Factory : public Singleton<Factory> {
public:
    /// The program's factory: registers the start-up factories.
    Factory();

    /// A factory with the chosen set of factories.
    explicit Factory(FactorySet set);

    /// Releases and destroys the factories still held.
    ~Factory() override;

    // ---------------------------------------------------------------------
    // Making modules

    /// A new module of typeId, not initialised, or null when the owning
    /// factory makes none. uniqueId empty: the module keeps the id its
    /// constructor gave it; free: the module takes it; in use: the module takes
    /// a fresh "UID_<n>" instead (the caller compares ids to learn of it).
    /// A typeId no record offers gives an UnknownGizmol keeping the id, except
    /// that an id containing "AudioOutput_" (how older layouts name the audio
    /// output device) gives what "AudioDuplex_0" gives, with its own new id.
    /// An InstantiationException of the owning factory passes to the caller.
    std::unique_ptr<Gizmol> createGizmol(const std::string& typeId, const std::string& uniqueId);

    // ---------------------------------------------------------------------
    // Reading the catalog

    /// Every record, in record order. Two calls with no catalog change in
    /// between list the same records in the same order (menus number entries by position).
    std::vector<CatalogRecord> allRecords() const;

    /// Copies the record createGizmol would use for typeId into out; false,
    /// out untouched, when no record offers the id.
    bool recordFor(const std::string& typeId, CatalogRecord& out) const;

    // ---------------------------------------------------------------------
    // Changing the catalog

    /// Appends a factory (owned from now on) and enters its records in list
    /// order; nobody is notified. Records it shares with earlier factories
    /// become its own. The start-up factories come in through here, and tests
    /// add theirs after them.
    void registerFactory(std::unique_ptr<GizmolFactory> factory);

    /// Enters one record owned by factory (replacing an equal record) and
    /// tells every listener (entriesAdded). The groups library calls it when a
    /// group file is added.
    void addEntry(GizmolFactory* factory, const CatalogRecord& record);

    /// Takes one record out of the catalog, then tells every listener
    /// (entriesRemoved), whether or not the record was there. When the id map
    /// went by this record and another record still offers its type id, the
    /// most recently entered of those takes its place; otherwise the type id
    /// is gone and createGizmol makes placeholders for it.
    void removeEntry(const CatalogRecord& record);

    /// Applies a factory's refresh: records only in before are removed
    /// (removeEntry) unless another factory owns them now, records only in
    /// after are entered and announced. Records in both are left alone, even
    /// when their display name changed.
    void applyCatalogChanges(GizmolFactory* factory, const std::vector<CatalogRecord>& before,
                             const std::vector<CatalogRecord>& after);

    /// For each factory in order: catalog, GizmolFactory::rescan, catalog
    /// again, applyCatalogChanges.
    void rescanAll();

    /// As rescanAll, with GizmolFactory::rebuildCatalog (after the plug-in sort options changed).
    void rebuildAllCatalogs();

    /// Empties both maps, then releases and destroys every factory in order.
    /// The listeners stay registered.
    virtual void clear();

    // ---------------------------------------------------------------------
    // Listeners and factories

    /// Appends a listener (not owned) unless it is registered already.
    void addListener(FactoryListener* listener);

    /// Removes the listener's first registration.
    void removeListener(FactoryListener* listener);

    /// The factories in registration order.
    std::size_t factoryCount() const { return factories_.size(); }
    GizmolFactory* factoryAt(std::size_t index) const { return factories_[index].get(); }

    /// The factory owning the record, or null when it is not in the catalog.
    GizmolFactory* ownerOf(const CatalogRecord& record) const;

private:
    /// What the record map keeps for a record.
    struct RecordEntry {
        GizmolFactory* owner = nullptr;
        std::uint64_t entered = 0;  // when the record was last entered; the latest wins a type id back
    };

    void enterRecord(GizmolFactory* owner, const CatalogRecord& record);
    void repairIdEntry(const std::string& typeId);
    void notifyAdded(const CatalogRecord& record);
    void notifyRemoved(const CatalogRecord& record);

    std::map<CatalogRecord, RecordEntry> recordMap_;
    std::map<std::string, CatalogRecord> idMap_;
    std::vector<std::unique_ptr<GizmolFactory>> factories_;
    std::vector<FactoryListener*> listeners_;
    std::uint64_t entryCount_ = 0;
};

/// Registers the program's factories in their fixed order: the built-in
/// modules, the plug-ins, the audio, MIDI, ReWire and slave devices, and the
/// groups library. Each subsystem adds its line here when it joins.
void registerStartupFactories(Factory& factory);

}  // namespace sarnox
